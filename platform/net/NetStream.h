#pragma once
// The stream an observed component writes its state into on the owner and reads it back from on
// every other client, value by value in the same order. Reading past what was written gives null
// values (and the typed readers their defaults), so a short or damaged state never crashes a reader.
#include <cstdint>
#include <vector>

#include "net/NetValue.h"
#include "net/NetWriter.h"

class NetStream {
public:
    static NetStream ForWriting();
    static NetStream ForReading(const uint8_t* data, size_t size);

    bool IsWriting() const { return writing; }
    bool IsReading() const { return !writing; }

    void SendNext(const NetValue& value);
    NetValue ReceiveNext();

    bool ReceiveBool();
    int32_t ReceiveInt();
    float ReceiveFloat();
    NetVector3 ReceiveVector3();
    NetQuaternion ReceiveQuaternion();

    // Values written so far, or values not yet read.
    int Count() const { return count; }
    const std::vector<uint8_t>& Bytes() const { return writer.Bytes(); }

private:
    NetStream() = default;

    bool writing = true;
    NetWriter writer;
    const uint8_t* readData = nullptr;
    size_t readSize = 0;
    size_t readPos = 0;
    int count = 0;
};
