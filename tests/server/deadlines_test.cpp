// The connection deadlines, on ServerCore with its time stepped by hand: a connection that never
// says Hello, and one that sits outside any room sending nothing, lose their slot with cause 5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/NetProtocol.h"
#include "net/NetReader.h"
#include "net/NetTypes.h"
#include "net/NetWriter.h"
#include "server/ServerCore.h"

namespace {

struct DropOutput : ServerOutput {
    std::vector<std::pair<uint32_t, uint32_t>> dropped;  // connection, cause
    void Send(uint32_t, bool, const uint8_t*, size_t) override {}
    void SendMany(const uint32_t*, size_t, bool, const uint8_t*, size_t) override {}
    void Disconnect(uint32_t conn, uint32_t cause) override { dropped.emplace_back(conn, cause); }
};

class DeadlineTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    DropOutput out;
    ServerCore core{Config(), out};

    ServerConfig Config() {
        ServerConfig cfg;
        cfg.lobbyUpdateInterval = 0;
        cfg.log = [this](const std::string& line) { log.push_back(line); };
        return cfg;
    }

    template <class M>
    void Send(uint32_t conn, const M& m, double now) {
        NetWriter w;
        netproto::Write(w, m);
        core.OnReceive(conn, true, w.Bytes().data(), w.Size(), now);
    }
    void SendEmpty(uint32_t conn, netproto::Msg kind, double now) {
        NetWriter w;
        netproto::WriteEmpty(w, kind);
        core.OnReceive(conn, true, w.Bytes().data(), w.Size(), now);
    }
    void Hello(uint32_t conn, double now) {
        Send(conn, netproto::Hello{netproto::kProtocolVersion, netproto::kDefaultAppId, "1.0", "n", ""}, now);
    }
    // Ticks as a busy server would, every 10 ms, from `from` to `to`.
    void Run(double from, double to) {
        for (double t = from; t <= to; t += 0.01) core.Tick(t);
        core.Tick(to);
    }
    std::vector<uint32_t> Dropped() const {
        std::vector<uint32_t> conns;
        for (const auto& d : out.dropped) {
            EXPECT_EQ(d.second, static_cast<uint32_t>(DisconnectCause::ServerTimeout));
            conns.push_back(d.first);
        }
        return conns;
    }
};

}  // namespace

TEST_F(DeadlineTest, AConnectionThatNeverSaysHelloIsDroppedAfterFiveSeconds) {
    core.OnConnect(0, 0);  // stays silent
    core.OnConnect(1, 0);  // says Hello just in time
    Run(0, 3);
    core.OnConnect(2, 3);  // connects later, stays silent
    Run(3, 4.98);
    Hello(1, 4.99);
    core.Tick(4.99);
    EXPECT_TRUE(out.dropped.empty());
    core.Tick(5);
    EXPECT_EQ(Dropped(), std::vector<uint32_t>{0});
    Run(5, 7.99);
    EXPECT_EQ(Dropped(), std::vector<uint32_t>{0});
    core.Tick(8);
    EXPECT_EQ(Dropped(), (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(log, (std::vector<std::string>{
                       "[RoomServer] disconnecting client 0 (ServerTimeout): no hello within 5 s",
                       "[RoomServer] disconnecting client 2 (ServerTimeout): no hello within 5 s",
                   }));
    // The core keeps them until the transport reports the drop; nothing else goes.
    core.OnDisconnect(0);
    core.OnDisconnect(2);
    EXPECT_EQ(core.ClientCount(), 1u);
    Run(8, 9);
    EXPECT_EQ(out.dropped.size(), 2u);
}

TEST_F(DeadlineTest, SilenceOutsideARoomEndsAfterTenMinutesAndAnyMessageRestartsTheClock) {
    for (uint32_t c = 0; c < 4; ++c) {
        core.OnConnect(c, 0);
        Hello(c, 0);
    }
    netproto::CreateRoom room;
    room.name = "s";
    Send(3, room, 1);
    Run(0, 100);
    room.name = "r";
    Send(2, room, 100);  // in a room: never idle, however quiet
    Run(100, 200);
    SendEmpty(3, netproto::Msg::LeaveRoom, 200);  // back outside: the clock runs from its last message
    Run(200, 300);
    SendEmpty(1, netproto::Msg::JoinLobby, 300);  // lobby traffic counts
    Run(300, 599.99);
    EXPECT_TRUE(out.dropped.empty());
    core.Tick(600);
    EXPECT_EQ(Dropped(), std::vector<uint32_t>{0});
    Run(600, 799.99);
    EXPECT_EQ(Dropped(), std::vector<uint32_t>{0});
    core.Tick(800);
    EXPECT_EQ(Dropped(), (std::vector<uint32_t>{0, 3}));
    core.Tick(900);
    EXPECT_EQ(Dropped(), (std::vector<uint32_t>{0, 3, 1}));
    Run(900, 5000);
    EXPECT_EQ(Dropped(), (std::vector<uint32_t>{0, 3, 1}));
    EXPECT_EQ(core.RoomCount(), 1u);
    EXPECT_EQ(log.back(),
              "[RoomServer] disconnecting client 1 (ServerTimeout): nothing heard outside a room for 600 s");
}

TEST_F(DeadlineTest, TheDeadlinesFollowTheConfigurationAndZeroTurnsThemOff) {
    ServerConfig cfg = Config();
    cfg.helloTimeout = 0.2;  // shorter than the sweep interval still holds to the figure
    cfg.lobbyIdleTimeout = 0;
    DropOutput quick;
    ServerCore c(cfg, quick);
    c.OnConnect(0, 0);
    c.OnConnect(1, 0);
    NetWriter w;
    netproto::Write(w, netproto::Hello{netproto::kProtocolVersion, netproto::kDefaultAppId, "1.0", "n", ""});
    c.OnReceive(1, true, w.Bytes().data(), w.Size(), 0.1);
    c.Tick(0.19);
    EXPECT_TRUE(quick.dropped.empty());
    c.Tick(0.2);
    ASSERT_EQ(quick.dropped.size(), 1u);
    EXPECT_EQ(quick.dropped[0], std::make_pair(0u, static_cast<uint32_t>(DisconnectCause::ServerTimeout)));
    c.Tick(1e6);
    EXPECT_EQ(quick.dropped.size(), 1u);
}

// Lobbies are made per game version; one whose last client went and that holds no room is removed, so
// clients naming ever new versions cannot grow the server.
TEST_F(DeadlineTest, ALobbyWithNoClientsAndNoRoomsIsRemoved) {
    const char* versions[] = {"1.0", "1.1", "2.0"};
    for (uint32_t conn = 1; conn <= 3; ++conn) {
        core.OnConnect(conn, 0.0);
        Send(conn, netproto::Hello{netproto::kProtocolVersion, netproto::kDefaultAppId, versions[conn - 1], "n", ""},
             0.0);
    }
    Run(0.0, 0.1);
    EXPECT_EQ(core.LobbyCount(), 3u);
    core.OnDisconnect(1);
    core.OnDisconnect(3);
    Run(0.1, 0.2);
    EXPECT_EQ(core.LobbyCount(), 1u);
    core.OnDisconnect(2);
    Run(0.2, 0.3);
    EXPECT_EQ(core.LobbyCount(), 0u);
}

// Actor numbers are never reused, so a room that saw its last number refuses further joins cleanly
// ("Game full") even with seats free, rather than handing out view ids past the last block.
TEST(ActorNumbers, ARoomPastItsLastActorNumberRefusesJoinsWithGameFull) {
    struct Capture : ServerOutput {
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> sent;
        void Send(uint32_t conn, bool, const uint8_t* d, size_t n) override { sent.push_back({conn, {d, d + n}}); }
        void SendMany(const uint32_t* conns, size_t count, bool, const uint8_t* d, size_t n) override {
            for (size_t i = 0; i < count; ++i) sent.push_back({conns[i], {d, d + n}});
        }
        void Disconnect(uint32_t, uint32_t) override {}
    } out;
    ServerConfig cfg;
    cfg.limits.maxActorNumber = 3;
    ServerCore core(cfg, out);
    auto send = [&](uint32_t conn, auto message) {
        NetWriter w;
        netproto::Write(w, message);
        core.OnReceive(conn, true, w.Bytes().data(), w.Size(), 0.0);
    };
    auto lastFailure = [&](uint32_t conn) -> std::pair<int, std::string> {
        for (auto it = out.sent.rbegin(); it != out.sent.rend(); ++it) {
            if (it->first != conn || it->second.empty() || it->second[0] != uint8_t(netproto::Msg::OpFailed)) continue;
            NetReader r(it->second.data() + 1, it->second.size() - 1);
            netproto::OpFailed f;
            if (netproto::Read(r, f)) return {f.code, f.message};
        }
        return {0, ""};
    };
    for (uint32_t conn = 1; conn <= 4; ++conn) {
        core.OnConnect(conn, 0.0);
        send(conn, netproto::Hello{netproto::kProtocolVersion, netproto::kDefaultAppId, "1.0", "n", ""});
    }
    netproto::CreateRoom create;
    create.name = "R";
    send(1, create);                           // actor 1
    send(2, netproto::JoinRoom{"R", "", {}});  // actor 2
    send(3, netproto::JoinRoom{"R", "", {}});  // actor 3, the last
    EXPECT_EQ(lastFailure(3).first, 0);
    {
        NetWriter w;
        netproto::WriteEmpty(w, netproto::Msg::LeaveRoom);
        core.OnReceive(2, true, w.Bytes().data(), w.Size(), 0.0);
    }
    send(4, netproto::JoinRoom{"R", "", {}});  // a seat is free, but no actor number
    EXPECT_EQ(lastFailure(4), (std::pair<int, std::string>{int(ReturnCode::GameFull), "Game full"}));
}
