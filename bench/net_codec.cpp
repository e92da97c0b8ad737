// The room service's per-message codec work: what a client pays to write and read a car's state
// each tick, and what decoding one relayed state message costs.
#include <benchmark/benchmark.h>

#include "net/NetProtocol.h"
#include "net/NetReader.h"
#include "net/NetStream.h"
#include "net/NetWriter.h"

namespace {

// The car's stream: can-control, seven inputs, gear, direction, changing gear, position, rotation,
// velocity, drift points.
void WriteCar(NetStream& s) {
    s.SendNext(true);
    for (int i = 0; i < 7; ++i) s.SendNext(0.1f * static_cast<float>(i));
    s.SendNext(3);
    s.SendNext(1);
    s.SendNext(false);
    s.SendNext(NetVector3{100.5f, 2.f, -40.25f});
    s.SendNext(NetQuaternion{0, 0.3826834f, 0, 0.9238795f});
    s.SendNext(NetVector3{12.f, 0.f, 3.5f});
    s.SendNext(1500);
}

std::vector<uint8_t> CarSegment() {
    NetStream s = NetStream::ForWriting();
    WriteCar(s);
    return s.Bytes();
}

void BM_WriteCarState(benchmark::State& state) {
    for (auto _ : state) {
        NetStream s = NetStream::ForWriting();
        WriteCar(s);
        benchmark::DoNotOptimize(s.Bytes().data());
    }
}
BENCHMARK(BM_WriteCarState);

void BM_ReadCarState(benchmark::State& state) {
    const auto bytes = CarSegment();
    for (auto _ : state) {
        NetStream s = NetStream::ForReading(bytes.data(), bytes.size());
        float sum = 0;
        s.ReceiveBool();
        for (int i = 0; i < 7; ++i) sum += s.ReceiveFloat();
        sum += static_cast<float>(s.ReceiveInt() + s.ReceiveInt());
        s.ReceiveBool();
        sum += s.ReceiveVector3().x + s.ReceiveQuaternion().w + s.ReceiveVector3().z;
        sum += static_cast<float>(s.ReceiveInt());
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadCarState);

void BM_DecodeRelayedState(benchmark::State& state) {
    // A car and a character of one player, as the server relays them.
    netproto::StateEvent e;
    e.sender = 3;
    e.views = {{3001, {CarSegment(), {}}}, {3002, {CarSegment()}}};
    NetWriter w;
    netproto::Write(w, e);
    const auto bytes = w.Take();
    for (auto _ : state) {
        NetReader r(bytes.data() + 1, bytes.size() - 1);
        netproto::StateEvent m;
        benchmark::DoNotOptimize(netproto::Read(r, m));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeRelayedState);

}  // namespace
