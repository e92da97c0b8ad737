#pragma once
// ServerCore's state and what its four source files share; included by those files only.
// ServerCore.cpp: connections, the per-client limits, dispatch, Hello and stats. ServerLobby.cpp:
// lobbies, room lists, create and join. ServerRoom.cpp: membership, properties, master client,
// leaving. ServerObjects.cpp: networked objects, RPCs, the state stream and their replay to a late
// joiner.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/NetHashtable.h"
#include "net/NetProtocol.h"
#include "net/NetTypes.h"
#include "net/NetWriter.h"
#include "server/ServerCore.h"

class NetReader;

namespace servercore {

struct Bucket {
    double tokens = 0, rate = 0, burst = 0, last = 0;
    void Init(double r, double b, double now) {
        rate = r;
        burst = b;
        tokens = b;
        last = now;
    }
    bool Take(double n, double now) {
        if (now > last) tokens = std::min(burst, tokens + (now - last) * rate);
        last = now;
        if (tokens < n) return false;
        tokens -= n;
        return true;
    }
};

struct Room;
struct Lobby;
struct Object;

struct Client {
    uint32_t conn = 0;
    bool ready = false;   // said Hello
    bool kicked = false;  // waiting for the transport to drop it
    std::string gameVersion, nick, userId;
    Lobby* lobby = nullptr;
    bool listening = false;  // in the lobby's room list
    Room* room = nullptr;
    int actor = 0;
    // The views this client owns in its room, with their object: the state stream looks here first.
    std::vector<std::pair<int32_t, Object*>> views;
    Bucket reliable, unreliable, bytes;
    // ---- deadlines (ServerConfig::helloTimeout, lobbyIdleTimeout), on the core's clock ----
    double connectedAt = 0;
    double lastHeard = 0;  // the last message from it, whatever its kind
};

struct Member {
    uint32_t conn;
    int actor;
    NetHashtable props;
    // ---- quotas: what this actor keeps in the room (netproto::kMax...PerActor) ----
    size_t bufferedCalls = 0, bufferedBytes = 0;  // calls it sent that are buffered
    size_t objects = 0, objectBytes = 0;          // objects it owns, their Instantiate bodies
    bool bufferRefusalReported = false;           // told once that the room's buffer is full
};

struct Object {
    int owner = 0;
    std::vector<int32_t> viewIds;
    std::vector<uint8_t> body;                 // the Instantiate fields as the owner sent them
    std::vector<std::vector<uint8_t>> latest;  // per view: its last state entry, encoded
};

struct Buffered {
    int sender;
    int viewId;
    std::vector<uint8_t> event;  // the RpcEvent ready to send
};

struct Room {
    std::string name;
    Lobby* lobby = nullptr;
    uint32_t maxPlayers = 0;
    bool open = true, visible = true, publishUserId = false;
    NetHashtable props;
    std::vector<std::string> lobbyKeys;
    std::string secret;
    std::vector<Member> members;  // by actor number
    std::vector<uint32_t> conns;  // same order, for fan-out
    int nextActor = 1;
    int master = 0;
    std::list<Object> objects;  // creation order
    std::unordered_map<int32_t, std::list<Object>::iterator> objectOfView;
    std::map<int32_t, std::vector<uint8_t>> sceneStates;  // scene view id -> last entry
    std::list<Buffered> buffered;
    bool bufferFullReported = false;
    // ---- wrong join secrets: the window's start and the failures in it ----
    double secretWindowStart = -1e9;
    int secretFailures = 0;

    Member* Find(int actor) {
        for (auto& m : members)
            if (m.actor == actor) return &m;
        return nullptr;
    }
};

struct Lobby {
    std::string version;
    std::map<std::string, std::unique_ptr<Room>> rooms;
    std::vector<uint32_t> listeners;
    std::vector<std::string> dirty;  // room names whose listing changed
    int peers = 0;
    bool statsDirty = false;
};

inline std::string Hex(uint64_t v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llx", digits, static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace servercore

// The message handlers are Handle<Msg>, named after the message they receive, as NetClient's are.
struct ServerCore::Impl {
    using Bucket = servercore::Bucket;
    using Client = servercore::Client;
    using Member = servercore::Member;
    using Object = servercore::Object;
    using Buffered = servercore::Buffered;
    using Room = servercore::Room;
    using Lobby = servercore::Lobby;

    ServerConfig config;
    ServerOutput& out;
    ServerCounters counters;
    std::vector<std::unique_ptr<Client>> clients;  // by connection id
    size_t clientCount = 0;
    size_t readyCount = 0;
    size_t roomCount = 0;
    std::map<std::string, std::unique_ptr<Lobby>> lobbies;
    std::vector<uint32_t> scratch;
    NetWriter w;
    double nextLobbyFlush = 0;
    uint64_t idCounter = 0;
    std::mt19937_64 rng{std::random_device{}()};
    std::function<double()> cpuSeconds, wallSeconds;

    Impl(const ServerConfig& c, ServerOutput& o) : config(c), out(o) {}

    Client* Get(uint32_t conn) { return conn < clients.size() ? clients[conn].get() : nullptr; }

    // ---- sending ----
    void SendTo(Client& c, const NetWriter& msg) {
        if (msg.Size() > netproto::kMaxServerMessageSize)  // as in SendMany
            return Log("[RoomServer] not sending a message of " + std::to_string(msg.Size()) + " bytes to client " +
                       std::to_string(c.conn) + ": above " + std::to_string(netproto::kMaxServerMessageSize));
        out.Send(c.conn, true, msg.Bytes().data(), msg.Size());
        ++counters.deliveries;
    }
    void SendMany(const std::vector<uint32_t>& to, const NetWriter& msg, bool reliable = true) {
        SendMany(to, msg.Bytes().data(), msg.Size(), reliable);
    }
    void SendMany(const std::vector<uint32_t>& to, const uint8_t* d, size_t n, bool reliable) {
        if (to.empty()) return;
        // ENet would refuse it without a word; within the property caps nothing gets here.
        if (n > netproto::kMaxServerMessageSize)
            return Log("[RoomServer] not sending a message of " + std::to_string(n) + " bytes to " +
                       std::to_string(to.size()) + " clients: above " +
                       std::to_string(netproto::kMaxServerMessageSize));
        out.SendMany(to.data(), to.size(), reliable, d, n);
        counters.deliveries += to.size();
    }
    const std::vector<uint32_t>& Others(Room& r, uint32_t except) {
        scratch.clear();
        for (uint32_t c : r.conns)
            if (c != except) scratch.push_back(c);
        return scratch;
    }
    void ToRoom(Room& r, const NetWriter& msg) { SendMany(r.conns, msg); }

    // ---- size checks: ENet refuses what is above netproto::kMaxServerMessageSize ----
    // False (logged) when the message is too big to send; the caller answers for it.
    bool Fits(const NetWriter& msg, const char* what, uint32_t conn);
    bool SendChecked(Client& c, const NetWriter& msg, const char* what);
    // Encoded size of a properties table on the wire.
    size_t TableBytes(const NetHashtable& t);
    size_t ListingBytes(const NetHashtable& props, const std::vector<std::string>& lobbyKeys);
    // The time of the message being handled (its limit buckets were just stamped with it).
    static double Now(const Client& c) { return c.bytes.last; }
    void ToOthers(Room& r, uint32_t except, const NetWriter& msg) { SendMany(Others(r, except), msg); }

    // ---- ServerCore.cpp: connections ----
    void Log(const std::string& line);
    // The per-connection limits (message sizes and rates), set up on connect and checked before any
    // parsing: a new per-connection limit belongs with them.
    void StartLimits(Client& c, double now);
    bool WithinLimits(Client& c, bool reliable, size_t size, double now);
    void Receive(Client& c, bool reliable, const uint8_t* data, size_t size, double now);
    void Kick(Client& c, DisconnectCause cause, const std::string& why);
    void Refuse(Client& c, int16_t code, const std::string& message);
    void OpFailed(Client& c, netproto::Op op, int16_t code, const std::string& message);
    void Drop(Client& c);
    void HandleHello(Client& c, NetReader& r);
    // ---- deadlines: no Hello in time, or silence outside a room; swept from Tick ----
    double nextDeadlineCheck = 0;
    void CheckDeadlines(double now);
    void HandleStatsRequest(Client& c);

    // ---- ServerLobby.cpp ----
    Lobby& LobbyFor(const std::string& version);
    void MarkDirty(Room& r);
    netproto::RoomInfoWire Listing(const Room& r);
    void SendLobbyStats(Lobby& l, const std::vector<uint32_t>& to);
    void StopListening(Client& c);
    void FlushLobbies();
    // ---- size caps: room lists cut to fit, properties refused above their caps ----
    void SendRoomList(const std::vector<netproto::RoomInfoWire>& rooms, bool full, const std::vector<uint32_t>& to);
    const char* PropertiesTooBig(const NetHashtable& room, const std::vector<std::string>& lobbyKeys,
                                 const NetHashtable& player);
    int16_t CannotJoin(const Room& r, const std::string& secret, std::string& message);
    void HandleJoinLobby(Client& c);
    void HandleLeaveLobby(Client& c);
    void HandleCreateRoom(Client& c, NetReader& r);
    void HandleJoinRoom(Client& c, NetReader& r);
    void HandleJoinRandomRoom(Client& c, NetReader& r);

    // ---- ServerRoom.cpp ----
    netproto::PlayerWire Wire(const Room& r, const Member& m, bool forSelf);
    // False: the joiner got OpFailed and is not in the room (a new room is removed again).
    bool Join(Client& c, Room& r, netproto::Op op, const NetHashtable& playerProps);
    void LeaveRoom(Client& c);
    void HandleLeaveRoom(Client& c);
    void HandleSetPlayerProps(Client& c, NetReader& r);
    void HandleSetRoomProps(Client& c, NetReader& r);
    void HandleSetNickName(Client& c, NetReader& r);
    void HandleSetRoomFlags(Client& c, NetReader& r);
    void HandleSetMasterClient(Client& c, NetReader& r);

    // ---- ServerObjects.cpp ----
    void SendObjectsTo(Client& c, Room& r);
    void RemoveObject(Room& r, std::list<Object>::iterator it);
    void RemoveObjectsOf(Room& r, int actor);
    // Erases buffered calls and gives their senders' quota back.
    void EraseBuffered(Room& r, const std::function<bool(const Buffered&)>& which);
    void HandleInstantiate(Client& c, NetReader& r);
    void HandleDestroy(Client& c, NetReader& r);
    void HandleRpc(Client& c, NetReader& r);
    void HandleState(Client& c, const uint8_t* data, size_t size, NetReader& r);
};
