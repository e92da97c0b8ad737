// The server refuses exactly what a client's reader would: an RPC it relays (and buffers for late
// joiners) is one every receiver can read, and one no receiver could read never leaves the server.
#include "server_fixture.h"

namespace {

NetValue Arrays(int levels) {
    NetValue v(7);
    for (int i = 0; i < levels; ++i) v = NetValue(std::vector<NetValue>{v});
    return v;
}

NetValue Tables(int levels) {
    NetValue v(7);
    for (int i = 0; i < levels; ++i) v = NetValue(NetHashtable{{"k", v}});
    return v;
}

size_t CountKind(const RawPeer& p, netproto::Msg kind) {
    size_t n = 0;
    for (const auto& m : p.received) n += !m.empty() && m[0] == static_cast<uint8_t>(kind);
    return n;
}

// Every RpcEvent `p` received, read as NetClient reads it; a failed read is a test failure.
std::vector<netproto::RpcEvent> Rpcs(const RawPeer& p) {
    std::vector<netproto::RpcEvent> out;
    for (const auto& m : p.received) {
        if (m.empty() || m[0] != static_cast<uint8_t>(netproto::Msg::RpcEvent)) continue;
        NetReader r(m.data() + 1, m.size() - 1);
        netproto::RpcEvent e;
        EXPECT_TRUE(netproto::Read(r, e)) << "a client would drop this RpcEvent";
        out.push_back(e);
    }
    return out;
}

}  // namespace

TEST_F(ServerTest, RpcsAreRefusedExactlyWhereTheReceiversReaderStops) {
    // Arguments sit one level below the argument list, so an argument may nest kMaxDepth - 1 levels.
    const int deepest = NetReader::kMaxDepth - 1;
    const auto maxId = static_cast<int32_t>(netproto::kMaxViewId);
    struct Case {
        const char* what;
        int32_t viewId;
        NetValue arg;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"arrays at the limit", 1, Arrays(deepest), true}, {"arrays one deeper", 1, Arrays(deepest + 1), false},
        {"tables at the limit", 1, Tables(deepest), true}, {"tables one deeper", 1, Tables(deepest + 1), false},
        {"largest view id", maxId, NetValue(1), true},     {"view id one past", maxId + 1, NetValue(1), false},
    };
    EXPECT_EQ(netproto::kMaxViewId, 2000000999u);
    int n = 0;
    for (const auto& c : cases) {
        const std::string room = "r" + std::to_string(++n);
        // What NetClient itself would agree to send.
        if (c.viewId == 1) {
            EXPECT_EQ(netproto::ValueFitsWire(NetValue(std::vector<NetValue>{c.arg})), c.accepted) << c.what;
        }

        RawPeer& sender = Raw();
        sender.SendMsg(netproto::CreateRoom{room, 0, true, true, false, {}, {}, "", {}});
        ASSERT_TRUE(Pump([&] { return sender.Got(netproto::Msg::JoinedRoom); })) << c.what;
        RawPeer& other = Raw();
        other.SendMsg(netproto::JoinRoom{room, "", {}});
        ASSERT_TRUE(Pump([&] { return other.Got(netproto::Msg::JoinBurstEnd); })) << c.what;

        // AllBuffered: relayed to the other player and, on the live scene view 1, kept for late joiners.
        sender.SendMsg(netproto::Rpc{c.viewId, "Log", static_cast<uint8_t>(RpcTarget::AllBuffered), {c.arg}});
        if (c.accepted) {
            ASSERT_TRUE(Pump([&] { return other.Got(netproto::Msg::RpcEvent); })) << c.what;
            const auto got = Rpcs(other);
            ASSERT_EQ(got.size(), 1u) << c.what;
            EXPECT_EQ(got[0].viewId, c.viewId) << c.what;
            EXPECT_EQ(NetValue(got[0].args).ToString(), NetValue(std::vector<NetValue>{c.arg}).ToString()) << c.what;
            EXPECT_FALSE(sender.disconnected) << c.what;
        } else {
            ASSERT_TRUE(Pump([&] { return sender.disconnected; })) << c.what;
            EXPECT_EQ(sender.disconnectData, static_cast<uint32_t>(DisconnectCause::DisconnectByServerLogic)) << c.what;
            // Channel 0 is ordered: a relayed call would have come before the sender's leave.
            ASSERT_TRUE(Pump([&] { return other.Got(netproto::Msg::PlayerLeft); })) << c.what;
            EXPECT_EQ(CountKind(other, netproto::Msg::RpcEvent), 0u) << c.what;
        }

        RawPeer& late = Raw();
        late.SendMsg(netproto::JoinRoom{room, "", {}});
        ASSERT_TRUE(Pump([&] { return late.Got(netproto::Msg::JoinBurstEnd); })) << c.what;
        EXPECT_EQ(Rpcs(late).size(), c.accepted && c.viewId == 1 ? 1u : 0u) << c.what;
    }
    size_t kicks = 0;
    for (const auto& line : Matching(serverLog, "[RoomServer] disconnecting")) {
        EXPECT_NE(line.find(" (DisconnectByServerLogic): malformed rpc"), std::string::npos) << line;
        ++kicks;
    }
    EXPECT_EQ(kicks, 3u);
}

TEST_F(ServerTest, StateEntriesBeyondTheLargestViewIdAreMalformed) {
    RawPeer& sender = Raw();
    sender.SendMsg(netproto::CreateRoom{"s", 0, true, true, false, {}, {}, "", {}});
    ASSERT_TRUE(Pump([&] { return sender.Got(netproto::Msg::JoinedRoom); }));
    NetWriter w;
    w.U8(static_cast<uint8_t>(netproto::Msg::State));
    w.VarU(1);
    w.VarU(netproto::kMaxViewId + 1);
    w.U8(0);
    sender.Send(w.Bytes(), false);
    ASSERT_TRUE(Pump([&] { return sender.disconnected; }));
    EXPECT_EQ(sender.disconnectData, static_cast<uint32_t>(DisconnectCause::DisconnectByServerLogic));
}
