// libFuzzer entry: every message kind of both directions, and a bare value, from arbitrary bytes.
// Build with clang and -DBRIMOR_NET_FUZZ=ON; run ./net_decoder_fuzz -max_len=4096.
#include <cstddef>
#include <cstdint>

#include "net/NetProtocol.h"
#include "net/NetReader.h"
#include "net/NetStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    netproto::DecodeAny(data, size);
    NetReader r(data, size);
    NetValue v;
    r.Value(v);
    NetStream s = NetStream::ForReading(data, size);
    while (s.Count() > 0) s.ReceiveNext();
    return 0;
}
