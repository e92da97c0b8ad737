/*
 * Runs a server and its clients inside one test process and turns what each client hears into text
 * lines a test can compare. Helpers open a connection, pump until the expected state is reached
 * and return a reference to the new client. Pumping polls the server first and then each client,
 * so messages move on only while a test pumps. Normal clients log callbacks, RPCs and object
 * events to one list, while raw ENet peers keep the bytes they receive. Clients are torn down
 * before the server they talk to.
 */
#pragma once
// Loopback fixture: a RoomServer on 127.0.0.1 with a free port, polled on the test's thread
// together with every client, so each wait is a bounded loop of polls, never a sleep.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/NetClient.h"
#include "net/NetProtocol.h"
#include "net/NetReader.h"
#include "net/NetWriter.h"
#include "server/RoomServer.h"

// Every callback as one line, in the order the client dispatched them.
struct Recorder : NetCallbacks {
    std::vector<std::string> events;
    std::vector<RoomInfo> rooms;  // every room-list entry received, in order

    void Add(std::string e) { events.push_back(std::move(e)); }
    // Compares whole lines and searches the full history, so once JoinedRoom has been recorded, a
    // later wait for the same line succeeds at once.
    bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }

    void OnConnected() override { Add("Connected"); }
    void OnConnectedToMaster() override { Add("ConnectedToMaster"); }
    void OnDisconnected(DisconnectCause c) override { Add("Disconnected:" + std::to_string(int(c))); }
    void OnJoinedLobby() override { Add("JoinedLobby"); }
    void OnLeftLobby() override { Add("LeftLobby"); }
    // A room "a" with 2 of 4 players and property k=1 that left the list becomes
    // Room:a:2/4:removed:{k=1}; a room still listed has no removed part. An empty list adds no
    // line.
    void OnRoomListUpdate(const std::vector<RoomInfo>& list) override {
        for (const auto& r : list) {
            rooms.push_back(r);
            Add("Room:" + r.Name + ":" + std::to_string(r.PlayerCount) + "/" + std::to_string(r.MaxPlayers) +
                (r.RemovedFromList ? ":removed" : "") + ":" + r.CustomProperties.ToString());
        }
    }
    void OnCreatedRoom() override { Add("CreatedRoom"); }
    void OnCreateRoomFailed(int16_t c, const std::string& m) override {
        Add("CreateFailed:" + std::to_string(c) + ":" + m);
    }
    void OnJoinedRoom() override { Add("JoinedRoom"); }
    void OnJoinRoomFailed(int16_t c, const std::string& m) override {
        Add("JoinFailed:" + std::to_string(c) + ":" + m);
    }
    void OnJoinRandomFailed(int16_t c, const std::string& m) override {
        Add("JoinRandomFailed:" + std::to_string(c) + ":" + m);
    }
    void OnLeftRoom() override { Add("LeftRoom"); }
    void OnPlayerEnteredRoom(const std::shared_ptr<NetPlayer>& p) override {
        Add("Entered:" + std::to_string(p->ActorNumber()));
    }
    void OnPlayerLeftRoom(const std::shared_ptr<NetPlayer>& p) override {
        Add("Left:" + std::to_string(p->ActorNumber()));
    }
    void OnPlayerPropertiesUpdate(const std::shared_ptr<NetPlayer>& p, const NetHashtable& t) override {
        Add("PlayerProps:" + std::to_string(p->ActorNumber()) + ":" + t.ToString());
    }
    void OnRoomPropertiesUpdate(const NetHashtable& t) override { Add("RoomProps:" + t.ToString()); }
    void OnMasterClientSwitched(const std::shared_ptr<NetPlayer>& p) override {
        // A null player is written as actor 0.
        Add("Master:" + std::to_string(p ? p->ActorNumber() : 0));
    }
    void OnErrorInfo(int16_t c, const std::string& m) override { Add("Error:" + std::to_string(c) + ":" + m); }
};

// A client with its recorder; objects and RPCs land in the same event list as the callbacks, so a
// test sees their relative order. Each object's first view answers "Log" RPCs and observes one
// value through `stateOut` / records what it reads.
struct TestPeer {
    NetClient client;
    Recorder rec;
    // The client reads its time from here through SetClock, so that time stands still until a test
    // changes it.
    double clock = 1000;
    NetValue stateOut = NetValue(0);

    // The handlers capture this, so a TestPeer must keep its address while its client lives. The
    // fixture holds each one through a unique_ptr for that reason.
    TestPeer() {
        client.AddCallbackTarget(&rec);
        client.SetClock([this] { return clock; });
        client.SetInstantiateHandler([this](NetInstantiation& o) {
            rec.Add("+" + o.PrefabName + ":" + std::to_string(o.ViewIds[0]) + ":owner" + std::to_string(o.OwnerActor) +
                    ":" + o.Data.ToString());
            // Wired after the "+" line is added, so the creation comes first in the list. The
            // instantiation must carry at least one view.
            Wire(*o.Views[0]);
        });
        client.SetDestroyHandler([this](NetInstantiation& o) { rec.Add("-" + std::to_string(o.ViewIds[0])); });
    }

    void Wire(NetworkView& v) {
        // Copied into the handlers, so they can name the view without touching the NetworkView
        // again.
        const int id = v.ViewId();
        v.RegisterRpc("Log", [this, id](const std::vector<NetValue>& a, const RpcInfo& i) {
            rec.Add("Rpc:" + std::to_string(id) + ":from" + std::to_string(i.SenderActor) + ":" +
                    NetValue(a).ToString());
        });
        // One value is written and one is read; the two lambdas must stay matched if either
        // changes. stateOut is read at the time of sending, so a test can change it between
        // updates.
        v.AddObserved(
            this, [this](NetStream& s) { s.SendNext(stateOut); },
            [this, id](NetStream& s) { rec.Add("State:" + std::to_string(id) + ":" + s.ReceiveNext().ToString()); });
    }

    int Actor() const { return client.LocalPlayer()->ActorNumber(); }
};

// An ENet peer that speaks raw bytes, for what a well-behaved client never sends.
struct RawPeer {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    bool disconnected = false;
    uint32_t disconnectData = 0;
    std::vector<std::vector<uint8_t>> received;

    // Only starts the connection: connected turns true in a later Service call, once the server
    // has answered. The host has room for one outgoing peer and no bandwidth limits.
    explicit RawPeer(uint16_t port) {
        host = enet_host_create(nullptr, 1, netproto::kChannelCount, 0, 0);
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        peer = enet_host_connect(host, &a, netproto::kChannelCount, 0);
    }
    ~RawPeer() {
        // enet_peer_disconnect_now sends its notice at once and raises no local event, so the host
        // can be destroyed right after. After a disconnect event ENet has already reset the peer,
        // so the call is skipped.
        if (peer && connected && !disconnected) enet_peer_disconnect_now(peer, 0);
        enet_host_destroy(host);
    }
    void Service() {
        ENetEvent ev;
        // Timeout 0 returns without waiting, and the loop runs until no event is left or ENet
        // reports an error.
        while (enet_host_service(host, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                // The bytes are copied first because the receiver owns the packet and has to
                // destroy it.
                received.emplace_back(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                enet_packet_destroy(ev.packet);
            }
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnected = true;
                // Carries the number the other side gave with its disconnect, which tests compare
                // with a DisconnectCause.
                disconnectData = ev.data;
            }
        }
        enet_host_flush(host);
    }
    void Send(const std::vector<uint8_t>& bytes, bool reliable = true) {
        // ENet copies the bytes into the packet. The unreliable flag lets a large packet go out as
        // unreliable fragments; without it ENet would send the fragments reliably.
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(),
                                           reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
        enet_peer_send(peer, reliable ? netproto::kReliableChannel : netproto::kStateChannel, p);
        enet_host_flush(host);
    }
    template <class M>
    void SendMsg(const M& m, bool reliable = true) {
        NetWriter w;
        netproto::Write(w, m);
        Send(w.Bytes(), reliable);
    }
    // Looks at the first byte of each message since the peer was created, so a second wait for the
    // same kind returns at once. Count the messages to detect a repeat.
    bool Got(netproto::Msg kind) const {
        for (const auto& m : received)
            if (!m.empty() && m[0] == static_cast<uint8_t>(kind)) return true;
        return false;
    }
    // Whether any byte sequence received contains `needle`.
    bool Saw(const std::string& needle) const {
        // Searches raw bytes without decoding, message by message, so text split over two messages
        // is not found.
        for (const auto& m : received)
            if (std::search(m.begin(), m.end(), needle.begin(), needle.end()) != m.end()) return true;
        return false;
    }
};

class ServerTest : public ::testing::Test {
protected:
    // Declared before the server, so it is destroyed after it and the log callback has a live
    // vector to write to.
    std::vector<std::string> serverLog;
    std::unique_ptr<RoomServer> server;
    std::vector<std::unique_ptr<TestPeer>> peers;
    std::vector<std::unique_ptr<RawPeer>> raws;

    // Override to change the settings; it runs after the defaults are set and before the server is
    // built.
    virtual void Configure(ServerConfig&) {}

    void SetUp() override {
        ServerConfig cfg;
        cfg.host = "127.0.0.1";
        // Port 0 lets the system pick a free port; the real number is read from the server after
        // Open.
        cfg.port = 0;
        cfg.maxClients = 64;
        cfg.lobbyUpdateInterval = 0;
        cfg.log = [this](const std::string& line) { serverLog.push_back(line); };
        Configure(cfg);
        server = std::make_unique<RoomServer>(cfg);
        ASSERT_TRUE(server->Open());
        ASSERT_NE(server->Port(), 0);
    }

    void TearDown() override {
        peers.clear();
        raws.clear();
        server.reset();
    }

    void PollAll() {
        // What a client sends during its Service call is handled by the server in the next round
        // at the earliest.
        server->Poll(1);
        for (auto& p : peers) p->client.Service();
        for (auto& r : raws) r->Service();
    }

    // Polls until `done` holds; false after the bound.
    bool Pump(const std::function<bool()>& done, double seconds = 5) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the clock, so one that already holds costs no poll, and
        // one met by the last poll still counts after the time is up.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            PollAll();
        }
        return true;
    }

    ServerSettings Settings() const {
        ServerSettings s;
        s.Host = "127.0.0.1";
        s.Port = server->Port();
        s.StartEmbeddedServer = false;
        return s;
    }

    TestPeer& Connect(const std::string& version = "1.0", const std::string& nick = "") {
        peers.push_back(std::make_unique<TestPeer>());
        TestPeer& p = *peers.back();
        p.client.SetGameVersion(version);
        p.client.SetNickName(nick);
        // EXPECT is used because ASSERT needs a function returning void. After a failure the test
        // goes on with a client that may not be connected. The returned reference stays valid when
        // peers grows, since the vector holds pointers.
        EXPECT_TRUE(p.client.ConnectUsingSettings(Settings()));
        EXPECT_TRUE(Pump([&] { return p.rec.Has("ConnectedToMaster"); })) << "no connection";
        return p;
    }

    TestPeer& InLobby(const std::string& version = "1.0") {
        TestPeer& p = Connect(version);
        p.client.JoinLobby();
        EXPECT_TRUE(Pump([&] { return p.rec.Has("JoinedLobby"); }));
        return p;
    }

    TestPeer& Creator(const std::string& room, RoomOptions options = RoomOptions(), const std::string& nick = "") {
        TestPeer& p = Connect("1.0", nick);
        EXPECT_TRUE(p.client.CreateRoom(room, options));
        EXPECT_TRUE(Pump([&] { return p.client.InRoom(); })) << "could not create " << room;
        return p;
    }

    TestPeer& Joiner(const std::string& room, const std::string& nick = "", const std::string& secret = "") {
        TestPeer& p = Connect("1.0", nick);
        EXPECT_TRUE(p.client.JoinRoom(room, secret));
        EXPECT_TRUE(Pump([&] { return p.client.InRoom(); })) << "could not join " << room;
        return p;
    }

    RawPeer& Raw(bool hello = true, const std::string& version = "1.0") {
        raws.push_back(std::make_unique<RawPeer>(server->Port()));
        RawPeer& r = *raws.back();
        EXPECT_TRUE(Pump([&] { return r.connected; }));
        // With hello false the peer is connected at ENet level only, so a test can choose the
        // first message itself.
        if (hello) {
            r.SendMsg(netproto::Hello{netproto::kProtocolVersion, netproto::kDefaultAppId, version, "raw", ""});
            EXPECT_TRUE(Pump([&] { return r.Got(netproto::Msg::Welcome); }));
        }
        return r;
    }

    // A round trip through the server: once `from`'s marker property is back at `at`, everything
    // `from` sent before it has been handled and relayed.
    void Barrier(TestPeer& from, TestPeer& at) {
        // The counter runs across calls and tests, so each barrier has its own key and cannot be
        // satisfied by a line from an earlier one.
        static int n = 0;
        const std::string key = "barrier" + std::to_string(++n);
        from.client.SetLocalPlayerCustomProperties(NetHashtable{{key, 1}});
        // For actor 1 and the first barrier this is PlayerProps:1:{barrier1=1}, the exact text
        // Recorder writes.
        const std::string line = "PlayerProps:" + std::to_string(from.Actor()) + ":{" + key + "=1}";
        ASSERT_TRUE(Pump([&] { return at.rec.Has(line); })) << "barrier " << key;
    }

    static std::vector<std::string> Matching(const std::vector<std::string>& events, const std::string& prefix) {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
};
