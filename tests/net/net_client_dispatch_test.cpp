// What the client does with messages a server should never send it: malformed ones are dropped with
// a log line and no callback; room messages outside a room, and unknown kinds there, go unnoticed.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "net/NetClient.h"
#include "net/NetEnet.h"
#include "net/NetLog.h"
#include "net/NetProtocol.h"
#include "net/NetWriter.h"

namespace {

using netproto::Msg;

// A stand-in server on loopback that sends the client exactly the bytes a test gives it.
struct ScriptedServer {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    std::vector<std::vector<uint8_t>> received;

    ScriptedServer() {
        NetEnsureEnetInitialized();
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        host = enet_host_create(&a, 1, netproto::kChannelCount, 0, 0);
    }
    ~ScriptedServer() { enet_host_destroy(host); }
    uint16_t Port() const { return host->address.port; }
    void Service() {
        ENetEvent ev;
        while (enet_host_service(host, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) peer = ev.peer;
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                received.emplace_back(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                enet_packet_destroy(ev.packet);
            }
        }
        enet_host_flush(host);
    }
    bool Got(Msg kind) const {
        for (const auto& m : received)
            if (!m.empty() && m[0] == static_cast<uint8_t>(kind)) return true;
        return false;
    }
    void Send(const std::vector<uint8_t>& bytes) {
        enet_peer_send(peer, netproto::kReliableChannel,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
};

template <class M>
std::vector<uint8_t> Encode(const M& m) {
    NetWriter w;
    netproto::Write(w, m);
    return w.Take();
}

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) { return b; }
std::vector<uint8_t> Kind(Msg k, std::vector<uint8_t> rest = {}) {
    rest.insert(rest.begin(), static_cast<uint8_t>(k));
    return rest;
}
std::vector<uint8_t> Trailing(std::vector<uint8_t> m) {
    m.push_back(0);
    return m;
}

struct Recorder : NetCallbacks {
    std::vector<std::string> events;
    void OnConnectedToMaster() override { events.push_back("ConnectedToMaster"); }
    void OnJoinedLobby() override { events.push_back("JoinedLobby"); }
    void OnRoomListUpdate(const std::vector<RoomInfo>&) override { events.push_back("RoomList"); }
    void OnJoinedRoom() override { events.push_back("JoinedRoom"); }
    void OnPlayerEnteredRoom(const std::shared_ptr<NetPlayer>& p) override {
        events.push_back("Entered:" + std::to_string(p->ActorNumber()));
    }
    void OnPlayerLeftRoom(const std::shared_ptr<NetPlayer>& p) override {
        events.push_back("Left:" + std::to_string(p->ActorNumber()));
    }
    void OnErrorInfo(int16_t c, const std::string& m) override {
        events.push_back("Error:" + std::to_string(c) + ":" + m);
    }
};

struct DispatchFixture : ::testing::Test {
    ScriptedServer server;
    NetClient client;
    Recorder rec;
    std::vector<std::string> log;

    void SetUp() override {
        NetLog::SetSink([this](NetLogLevel, const std::string& line) { log.push_back(line); });
        client.AddCallbackTarget(&rec);
        ServerSettings s;
        s.Host = "127.0.0.1";
        s.Port = server.Port();
        s.StartEmbeddedServer = false;
        ASSERT_TRUE(client.ConnectUsingSettings(s));
        ASSERT_TRUE(Pump([&] { return server.Got(Msg::Hello); }));
        server.Send(Encode(netproto::Welcome{"u1"}));
        ASSERT_TRUE(Pump([&] { return client.State() == ClientState::ConnectedToMasterServer; }));
    }
    void TearDown() override { NetLog::SetSink({}); }

    bool Pump(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            server.Service();
            client.Service();
        }
        return true;
    }

    // Sends the messages, then an ErrorInfo behind them on the ordered channel; once that is
    // dispatched, so is everything before it. Returns the log and callbacks they caused.
    void Deliver(const std::vector<std::vector<uint8_t>>& messages) {
        log.clear();
        rec.events.clear();
        for (const auto& m : messages) server.Send(m);
        server.Send(Encode(netproto::ErrorInfo{-99, "end"}));
        ASSERT_TRUE(Pump([&] { return !rec.events.empty() && rec.events.back() == "Error:-99:end"; }));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "[NetClient] the server refused an operation: end (-99)");
        log.pop_back();
        rec.events.pop_back();
    }

    static std::string Dropped(int kind) {
        return "[NetClient] dropped a malformed message of kind " + std::to_string(kind) + ".";
    }
};

netproto::PlayerWire Player(int actor) { return {actor, "p" + std::to_string(actor), "", NetHashtable()}; }

TEST_F(DispatchFixture, OutsideARoomMalformedMessagesAreLoggedAndRoomMessagesIgnored) {
    Deliver({
        Kind(Msg::Welcome),                              // truncated
        Trailing(Kind(Msg::JoinedLobby)),                // no fields allowed
        Kind(Msg::RoomList, Bytes({1, 5})),              // five rooms promised, none there
        Trailing(Encode(netproto::ErrorInfo{-2, "x"})),  // bytes past the end
        Encode(netproto::PlayerJoined{Player(2)}),       // belongs to a room
        Trailing(Kind(Msg::PlayerLeft)),                 // belongs to a room, even malformed
        Kind(static_cast<Msg>(77)),                      // unknown
        Kind(Msg::StatsReply, Bytes({0xFF})),            // never read by the client
        Trailing(Kind(Msg::JoinBurstEnd)),
    });
    EXPECT_EQ(log, (std::vector<std::string>{Dropped(101), Dropped(102), Dropped(104), Dropped(119)}));
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(client.State(), ClientState::ConnectedToMasterServer);
}

TEST_F(DispatchFixture, InARoomEveryUnknownOrMalformedMessageIsLoggedAndTheRoomKeepsGoing) {
    ASSERT_TRUE(client.CreateRoom("r", RoomOptions()));
    ASSERT_TRUE(Pump([&] { return server.Got(Msg::CreateRoom); }));
    netproto::JoinedRoom j;
    j.created = false;
    j.name = "r";
    j.localActor = 1;
    j.masterActor = 1;
    j.players = {Player(1)};
    server.Send(Encode(j));
    ASSERT_TRUE(Pump([&] { return client.InRoom(); }));

    Deliver({
        Kind(static_cast<Msg>(77)),           // unknown
        Kind(Msg::Hello),                     // a client's message
        Kind(Msg::PlayerJoined, Bytes({2})),  // truncated
        Encode(netproto::PlayerJoined{Player(2)}),
        Trailing(Encode(netproto::PlayerLeft{2})),  // bytes past the end: player 2 stays
        Trailing(Kind(Msg::JoinedLobby)),
        Kind(Msg::StateEvent, Bytes({1, 0xE9, 0x07, 17})),   // 17 segments, above the cap
        Encode(netproto::RpcEvent{2, 9999, "Gone", 0, {}}),  // a view this client does not have
    });
    EXPECT_EQ(log,
              (std::vector<std::string>{Dropped(77), Dropped(1), Dropped(109), Dropped(110), Dropped(102), Dropped(118),
                                        "[NetClient] RPC \"Gone\" for view 9999 dropped: no such view."}));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"Entered:2"}));
    EXPECT_TRUE(client.InRoom());
    EXPECT_EQ(client.PlayerList().size(), 2u);
}

}  // namespace

namespace {

// The server drops a connection that is silent outside a room for its idle deadline: a client out of a
// room says something (a stats request, whose answer it ignores) once a minute of silence.
TEST_F(DispatchFixture, OutsideARoomASilentClientSendsAKeepAliveEveryMinute) {
    double t = 1e9;  // far past every real-clock send: the first service is due
    client.SetClock([&] { return t; });
    auto statsRequests = [&] {
        int n = 0;
        for (const auto& m : server.received) n += !m.empty() && m[0] == static_cast<uint8_t>(Msg::StatsRequest);
        return n;
    };
    ASSERT_TRUE(Pump([&] { return statsRequests() == 1; }));
    t += 59.0;
    for (int i = 0; i < 20; ++i) {
        client.Service();
        server.Service();
    }
    EXPECT_EQ(statsRequests(), 1);
    t += 1.0;
    ASSERT_TRUE(Pump([&] { return statsRequests() == 2; }));
}

}  // namespace
