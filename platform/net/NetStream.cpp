/*
 * Moves a sequence of values through a stream that is fixed as writing or reading when it is made.
 * Reading works on borrowed bytes, so the buffer must outlive the stream.
 */
#include "net/NetStream.h"

#include "net/NetReader.h"

NetStream NetStream::ForWriting() { return NetStream(); }

NetStream NetStream::ForReading(const uint8_t* data, size_t size) {
    NetStream s;
    s.writing = false;
    s.readData = data;
    s.readSize = size;
    // Count the values up front so Count() tells a reader what is there.
    NetReader r(data, size);
    while (r.Ok() && !r.AtEnd() && r.SkipValue()) ++s.count;
    return s;
}

void NetStream::SendNext(const NetValue& value) {
    if (!writing) return;
    writer.Value(value);
    ++count;
}

NetValue NetStream::ReceiveNext() {
    if (writing || count <= 0) return NetValue();
    // The new reader starts at readPos, so its Position() afterwards is the length of this one
    // value.
    NetReader r(readData + readPos, readSize - readPos);
    NetValue v;
    if (!r.Value(v)) {
        // Zeroing the count makes later reads return null without decoding again.
        count = 0;
        return NetValue();
    }
    readPos += r.Position();
    --count;
    return v;
}

bool NetStream::ReceiveBool() { return ReceiveNext().AsBool(); }
int32_t NetStream::ReceiveInt() { return ReceiveNext().AsInt(); }
float NetStream::ReceiveFloat() { return ReceiveNext().AsFloat(); }
NetVector3 NetStream::ReceiveVector3() { return ReceiveNext().AsVector3(); }
NetQuaternion NetStream::ReceiveQuaternion() { return ReceiveNext().AsQuaternion(); }
