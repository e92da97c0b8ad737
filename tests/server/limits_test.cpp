// What a misbehaving or hostile client meets: size and rate limits, malformed bytes, wrong
// credentials, a full server; the join secret never leaves the server; the room logic survives
// random input; the threaded server stops cleanly.
#include <random>

#include "server/ServerCore.h"
#include "server_fixture.h"

namespace {

// Encodes a message as it goes on the wire, kind byte included, so the result can be handed to a
// raw peer or straight to ServerCore. In this file the enum of the same name is always written
// netproto::Msg.
template <class M>
std::vector<uint8_t> Msg(const M& m) {
    NetWriter w;
    netproto::Write(w, m);
    return w.Take();
}

// Puts the kind byte in front of a hand-made body. It serves messages that have no body, and
// bodies that Msg could not produce because they are meant to be malformed. The extra byte counts
// towards the size: 1300 zeros become a message of 1301 bytes.
std::vector<uint8_t> Kind(netproto::Msg k, std::vector<uint8_t> rest = {}) {
    rest.insert(rest.begin(), static_cast<uint8_t>(k));
    return rest;
}

}  // namespace

TEST_F(ServerTest, BrokenLimitsAndMalformedMessagesEndTheConnectionWithTheirCause) {
    struct Case {
        const char* what;
        // Whether Raw says a valid hello first. The cases with false send their own first message,
        // as the fault lies in the hello itself or in its absence.
        bool hello;
        std::vector<std::vector<uint8_t>> send;
        bool reliable;
        DisconnectCause cause;
    };
    std::vector<uint8_t> bigState = Kind(netproto::Msg::State, std::vector<uint8_t>(1300, 0));
    std::vector<uint8_t> bigRpc = Kind(netproto::Msg::Rpc, std::vector<uint8_t>(70 * 1024, 0));
    // Each of these is valid by itself; only their number, sent without a pump in between, breaks
    // the rate.
    std::vector<std::vector<uint8_t>> flood(260, Msg(netproto::SetNickName{"x"}));
    // The expected log lines below follow this order, so a new case needs its line at the same
    // position.
    const std::vector<Case> cases = {
        {"unreliable above one datagram", true, {bigState}, false, DisconnectCause::DisconnectByOperationLimit},
        {"reliable above the cap", true, {bigRpc}, true, DisconnectCause::DisconnectByOperationLimit},
        {"message rate", true, flood, true, DisconnectCause::DisconnectByOperationLimit},
        {"garbage rpc", true, {Kind(netproto::Msg::Rpc, {0xFF, 0xFF})}, true, DisconnectCause::DisconnectByServerLogic},
        {"unknown kind", true, {Kind(static_cast<netproto::Msg>(77))}, true, DisconnectCause::DisconnectByServerLogic},
        {"room before hello",
         false,
         {Msg(netproto::JoinRoom{"r", "", {}})},
         true,
         DisconnectCause::DisconnectByServerLogic},
        {"wrong app id",
         false,
         {Msg(netproto::Hello{netproto::kProtocolVersion, "other-game", "1.0", "", ""})},
         true,
         DisconnectCause::InvalidAuthentication},
        {"wrong protocol",
         false,
         {Msg(netproto::Hello{99, netproto::kDefaultAppId, "1.0", "", ""})},
         true,
         DisconnectCause::InvalidAuthentication},
    };
    for (const auto& c : cases) {
        RawPeer& raw = Raw(c.hello);
        for (const auto& m : c.send) raw.Send(m, c.reliable);
        ASSERT_TRUE(Pump([&] { return raw.disconnected; })) << c.what;
        // The number sent along with the disconnect is the cause itself, which is how a client
        // learns why it was dropped.
        EXPECT_EQ(raw.disconnectData, static_cast<uint32_t>(c.cause)) << c.what;
    }
    // Each connection ended before the next began, so each was connection 0.
    const std::vector<std::string> expected = {
        "[RoomServer] disconnecting client 0 (DisconnectByOperationLimit): unreliable message of 1301 bytes",
        "[RoomServer] disconnecting client 0 (DisconnectByOperationLimit): reliable message of 71681 bytes",
        "[RoomServer] disconnecting client 0 (DisconnectByOperationLimit): message rate",
        "[RoomServer] disconnecting client 0 (DisconnectByServerLogic): malformed rpc",
        "[RoomServer] disconnecting client 0 (DisconnectByServerLogic): unknown message kind 77",
        "[RoomServer] disconnecting client 0 (DisconnectByServerLogic): message before hello",
        "[RoomServer] disconnecting client 0 (InvalidAuthentication): protocol 1, app id \"other-game\"",
        "[RoomServer] disconnecting client 0 (InvalidAuthentication): protocol 99, app id \"brimor\"",
    };
    // The log holds the detail the client is not sent, such as the exact size: 70 * 1024 plus the
    // kind byte is 71681.
    EXPECT_EQ(Matching(serverLog, "[RoomServer] disconnecting"), expected);
}

TEST_F(ServerTest, AClientOverItsRateIsDisconnectedAndLeavesTheRoom) {
    TestPeer& a = Creator("r");
    TestPeer& b = Joiner("r");
    b.Wire(*b.client.RegisterSceneView(1));
    // All 250 calls are queued before the next pump, so they reach the server as one burst, and
    // the default limits apply here.
    for (int i = 0; i < 250; ++i) b.client.Rpc(1, "Log", RpcTarget::Others, {NetValue(i)});
    // 16 is DisconnectByOperationLimit. The room must see an ordinary leave as well, or the
    // dropped player would stay behind in it.
    ASSERT_TRUE(Pump([&] { return b.rec.Has("Disconnected:16") && a.rec.Has("Left:2"); }));
    EXPECT_FALSE(b.client.IsConnected());
    EXPECT_EQ(b.client.State(), ClientState::Disconnected);
}

class FullServerTest : public ServerTest {
    void Configure(ServerConfig& c) override { c.maxClients = 1; }
};

TEST_F(FullServerTest, ClientsBeyondTheMaximumAreToldTheServerIsFull) {
    TestPeer& first = Connect();
    // Built by hand because this client never becomes ready. The vector may move its pointers when
    // it grows, but the peer itself stays where it is, so the reference below remains valid.
    peers.push_back(std::make_unique<TestPeer>());
    TestPeer& second = *peers.back();
    ASSERT_TRUE(second.client.ConnectUsingSettings(Settings()));
    ASSERT_TRUE(Pump([&] { return second.rec.Has("Disconnected:12"); }));
    // The transport connects first and the refusal follows with 12, MaxCcuReached.
    // ConnectedToMaster must not appear in between.
    EXPECT_EQ(second.rec.events, (std::vector<std::string>{"Connected", "Disconnected:12"}));
    EXPECT_TRUE(first.client.IsConnectedAndReady());
}

TEST_F(ServerTest, TheJoinSecretNeverLeavesTheServer) {
    const std::string secret = "s3cr3t-PIN-7781";
    // Raw peers keep the bytes they receive, so the search covers whole messages and not just the
    // fields a client exposes.
    RawPeer& lobby = Raw();
    lobby.Send(Kind(netproto::Msg::JoinLobby));
    RoomOptions o;
    o.JoinSecret = secret;
    // The published value "private" is a marker: once the lobby peer has seen it, this room's
    // listing has arrived, and the missing secret means something.
    o.CustomRoomProperties = NetHashtable{{"N", "private"}};
    o.CustomRoomPropertiesForLobby = {"N"};
    TestPeer& a = Creator("p", o);
    RawPeer& joiner = Raw();
    joiner.SendMsg(netproto::JoinRoom{"p", secret, {}});
    ASSERT_TRUE(Pump([&] { return joiner.Got(netproto::Msg::JoinBurstEnd) && a.rec.Has("Entered:2"); }));
    // A change after the join adds the property update to the traffic that is searched.
    a.client.SetRoomCustomProperties(NetHashtable{{"MP", 1}});
    ASSERT_TRUE(Pump([&] { return joiner.Got(netproto::Msg::RoomPropsChanged) && lobby.Saw("private"); }));
    EXPECT_FALSE(lobby.Saw(secret));
    EXPECT_FALSE(joiner.Saw(secret));
}

namespace {

// Records what the room logic sends, without any transport.
struct FakeOutput : ServerOutput {
    // Counts deliveries, not calls: one message to four connections adds four.
    size_t sends = 0;
    // Connections the core asked to drop, in order. Nothing reports the drop back to the core, so
    // whoever drives it must call OnDisconnect.
    std::vector<uint32_t> dropped;
    // Whatever garbage comes in, what goes out must decode; the first byte names the kind when it
    // does not.
    void Send(uint32_t, bool, const uint8_t* d, size_t n) override {
        ++sends;
        EXPECT_TRUE(netproto::DecodeAny(d, n)) << "the server sent a malformed message of kind " << int(d[0]);
    }
    void SendMany(const uint32_t*, size_t count, bool, const uint8_t* d, size_t n) override {
        sends += count;
        EXPECT_TRUE(netproto::DecodeAny(d, n)) << "the server sent a malformed message of kind " << int(d[0]);
    }
    void Disconnect(uint32_t conn, uint32_t) override { dropped.push_back(conn); }
};

}  // namespace

TEST(ServerCoreFuzz, RandomAndMutatedMessagesNeverBreakTheRoomLogic) {
    ServerConfig cfg;
    cfg.lobbyUpdateInterval = 0;
    cfg.log = [](const std::string&) {};
    // With the rates out of the way, a drop comes from what a message says and not from how many
    // were sent.
    cfg.limits.reliablePerSecond = cfg.limits.unreliablePerSecond = 1e9;
    cfg.limits.reliableBurst = cfg.limits.unreliableBurst = cfg.limits.bytesBurst = 1e12;
    FakeOutput out;
    ServerCore core(cfg, out);
    // A fixed seed makes a failing run repeat exactly.
    std::mt19937 rng(777);

    // View 1001 is the first id of actor 1, so the messages naming it can hit a real object
    // whenever their sender is actor 1 of its room.
    netproto::Instantiate inst{"Cars/Car", {}, {}, 0, {1001}, NetValue(std::vector<NetValue>{"{}"})};
    netproto::ViewState vs{1001, {{4, 2}}};
    RoomOptions none;
    // Valid messages as starting points. Purely random bytes would seldom get past decoding, while
    // these reach the room logic and leave state behind for the mutated ones to run into. Index 0
    // must stay the hello, as the connect branch uses it.
    const std::vector<std::vector<uint8_t>> seeds = {
        Msg(netproto::Hello{netproto::kProtocolVersion, netproto::kDefaultAppId, "1.0", "n", ""}),
        Kind(netproto::Msg::JoinLobby),
        Msg(netproto::CreateRoom{"r", 4, true, true, true, NetHashtable{{"N", "x"}}, {"N"}, "", {}}),
        Msg(netproto::JoinRoom{"r", "", NetHashtable{{"pI", uint8_t(1)}}}),
        Msg(netproto::JoinRandomRoom{}),
        Kind(netproto::Msg::LeaveRoom),
        Msg(netproto::SetPlayerProps{1, NetHashtable{{"pI", uint8_t(0)}}}),
        Msg(netproto::SetRoomProps{NetHashtable{{"N", "y"}}}),
        Msg(netproto::SetRoomFlags{true, false, true, true}),
        Msg(netproto::SetMasterClient{2}),
        Msg(inst),
        Msg(netproto::Destroy{1001}),
        Msg(netproto::Rpc{1001, "Log", 3, {NetValue(1)}}),
        Msg(netproto::Rpc{1, "Log", 5, {}}),
        Msg(netproto::State{{vs}}),
        Kind(netproto::Msg::StatsRequest),
    };
    // Simulated time: 6000 steps of 1 ms are six seconds, however fast the test runs.
    double now = 0;
    // Mirrors which connections the core believes are open, so it never gets a message or a
    // disconnect for one that is closed.
    std::vector<bool> connected(6, false);
    for (int i = 0; i < 6000; ++i) {
        uint32_t conn = rng() % 6;
        now += 0.001;
        // About one step in 50 replaces a live connection. The old one is closed first, because
        // the core must not see two connects in a row for the same number.
        if (!connected[conn] || rng() % 50 == 0) {
            if (connected[conn]) core.OnDisconnect(conn);
            core.OnConnect(conn, now);
            connected[conn] = true;
            auto hello = seeds[0];
            // One connection in ten skips the hello, so its next message tests what happens before
            // one.
            if (rng() % 10) core.OnReceive(conn, true, hello.data(), hello.size(), now);
            continue;
        }
        std::vector<uint8_t> m = seeds[rng() % seeds.size()];
        if (rng() % 3 == 0) {  // mutate a third of them
            // The bound is drawn again at every check, which gives one to three changed bytes: the
            // first always happens, a second follows in two cases of three, and after that a third
            // in one of three.
            for (int e = 0; e < 1 + static_cast<int>(rng() % 3) && !m.empty(); ++e)
                m[rng() % m.size()] = static_cast<uint8_t>(rng());
        }
        // One message in 40 becomes pure noise of 0 to 63 bytes; the empty ones are not delivered.
        if (rng() % 40 == 0) {
            m.resize(rng() % 64);
            for (auto& b : m) b = static_cast<uint8_t>(rng());
        }
        // Taken before delivery so that a drop caused by this very message can be told from
        // earlier ones.
        const size_t kicks = out.dropped.size();
        if (!m.empty()) core.OnReceive(conn, rng() % 4 != 0, m.data(), m.size(), now);
        if (out.dropped.size() > kicks) {  // the transport would now report the drop
            core.OnDisconnect(conn);
            connected[conn] = false;
        }
        if (i % 100 == 0) core.Tick(now);
    }
    for (uint32_t c = 0; c < connected.size(); ++c)
        if (connected[c]) core.OnDisconnect(c);
    // Guards against a run that proves nothing: messages must really have gone out, and some
    // senders must have been dropped.
    EXPECT_GT(out.sends, 1000u);
    EXPECT_FALSE(out.dropped.empty());
    // Nothing outlives its players.
    EXPECT_EQ(core.ClientCount(), 0u);
    // Rooms are checked after every connection has closed, so one that survives here was missed by
    // some path of leaving.
    EXPECT_EQ(core.RoomCount(), 0u);
}

TEST(RoomServerThread, ServesOnItsOwnThreadAndTellsClientsWhenItStops) {
    ServerConfig cfg;
    cfg.host = "127.0.0.1";
    cfg.port = 0;
    std::vector<std::string> log;
    cfg.log = [&log](const std::string& l) { log.push_back(l); };  // written before Start returns, read after Stop
    RoomServer server(cfg);
    ASSERT_TRUE(server.Start());
    // Port 0 lets the system choose a free port; the client below needs the number that was
    // actually bound.
    ASSERT_NE(server.Port(), 0);

    NetClient client;
    Recorder rec;
    client.AddCallbackTarget(&rec);
    ServerSettings s;
    s.Port = server.Port();
    // Otherwise the client could look for an embedded server instead of the one started above.
    s.StartEmbeddedServer = false;
    ASSERT_TRUE(client.ConnectUsingSettings(s));
    // Services only the client, as the server runs on its own thread. It gives up after five
    // seconds and asks once more at the end, so a condition met at the deadline still counts.
    auto pump = [&](const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < until) {
            client.Service();
            std::this_thread::yield();
        }
        return done();
    };
    ASSERT_TRUE(pump([&] { return rec.Has("ConnectedToMaster"); }));
    client.CreateRoom("t", RoomOptions());
    ASSERT_TRUE(pump([&] { return client.InRoom(); }));
    // Polled, because the server thread's figures may trail what the client already knows.
    ASSERT_TRUE(pump([&] { return server.Stats().rooms == 1; }));
    EXPECT_EQ(server.Stats().clients, 1u);

    server.Stop();
    // 8 is DisconnectByServerReasonUnknown: the client is told of the stop and need not run into a
    // timeout.
    ASSERT_TRUE(pump([&] { return rec.Has("Disconnected:8"); }));
    EXPECT_FALSE(client.InRoom());
    EXPECT_EQ(log.front(), "[RoomServer] listening on 127.0.0.1:" + std::to_string(s.Port) + " (1 socket)");
}

TEST(NetClientCauses, TransportEventsMapToTheNumberedCauses) {
    struct Case {
        uint32_t data;
        bool wasConnected, byClient;
        DisconnectCause expected;
    };
    // A data value of 0 carries no cause, so the two flags decide: never connected, connection
    // lost, or closed by the client itself. Known numbers map to their cause, and an unknown one
    // such as 99 counts as a timeout.
    const std::vector<Case> cases = {
        {0, false, false, DisconnectCause::ExceptionOnConnect},
        {0, true, false, DisconnectCause::ClientTimeout},
        {0, true, true, DisconnectCause::DisconnectByClientLogic},
        {8, true, false, DisconnectCause::DisconnectByServerReasonUnknown},
        {12, true, false, DisconnectCause::MaxCcuReached},
        {16, true, false, DisconnectCause::DisconnectByOperationLimit},
        {99, true, false, DisconnectCause::ClientTimeout},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetClient::CauseFromTransport(c.data, c.wasConnected, c.byClient), c.expected) << c.data;
}

TEST(NetClientCauses, BadAddressesFailWithTheirCause) {
    NetClient client;
    Recorder rec;
    client.AddCallbackTarget(&rec);
    ServerSettings s;
    s.Port = 0;
    s.StartEmbeddedServer = false;
    // With port 0 and no embedded server there is nowhere to connect. The caller gets false, and
    // the callback with its cause must have come by the time Service has run.
    EXPECT_FALSE(client.ConnectUsingSettings(s));
    client.Service();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"Disconnected:3"}));
}

TEST(EmbeddedServer, ConnectingStartsTheProcesssServerOnceAndUsesItsPort) {
    // The starter is static and shared by every client in the process, so it is set before the
    // first connect and taken out again after the second.
    NetClient::SetEmbeddedServerStarter([](ServerSettings& s) { return RoomServer::EnsureEmbedded(s, "127.0.0.1"); });
    NetClient first, second;
    Recorder a, b;
    first.AddCallbackTarget(&a);
    second.AddCallbackTarget(&b);
    ServerSettings s;
    s.Port = 0;  // any free port, filled in by the starter
    ASSERT_TRUE(first.ConnectUsingSettings(s));
    ASSERT_TRUE(second.ConnectUsingSettings(s));
    NetClient::SetEmbeddedServerStarter(nullptr);
    // Both clients need servicing here, since each wait depends on what the other one does.
    auto pump = [&](const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < until) {
            first.Service();
            second.Service();
            std::this_thread::yield();
        }
        return done();
    };
    ASSERT_TRUE(pump([&] { return a.Has("ConnectedToMaster") && b.Has("ConnectedToMaster"); }));
    // Both reached the one embedded server: a room made by one is joined by the other.
    first.CreateRoom("home", RoomOptions());
    ASSERT_TRUE(pump([&] { return first.InRoom(); }));
    second.JoinRoom("home");
    // The second client being inside is not enough: the first must also hear of it, which shows
    // that both are in the same room.
    ASSERT_TRUE(pump([&] { return second.InRoom() && a.Has("Entered:2"); }));
}
