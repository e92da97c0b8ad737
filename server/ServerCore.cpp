// ServerCore's connections: the public entry points, the per-client limits and deadlines, the dispatch
// of each message to its handler, Hello, kicks and refusals, and the stats reply. The handlers live in
// ServerLobby.cpp, ServerRoom.cpp and ServerObjects.cpp; their shared state is internal/ServerCoreImpl.h.
#include "server/ServerCore.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "net/NetReader.h"
#include "server/internal/ServerCoreImpl.h"

using netproto::Msg;
using servercore::Hex;

void ServerCore::Impl::Log(const std::string& line) {
    if (config.log)
        config.log(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// ---- per-client limits ----
void ServerCore::Impl::StartLimits(Client& c, double now) {
    const ServerLimits& l = config.limits;
    // Messages are metered by kind, but one byte bucket covers both kinds, so a client can stay
    // under each message rate and still be stopped for volume.
    c.reliable.Init(l.reliablePerSecond, l.reliableBurst, now);
    c.unreliable.Init(l.unreliablePerSecond, l.unreliableBurst, now);
    c.bytes.Init(l.bytesPerSecond, l.bytesBurst, now);
}

// False: the message broke a limit and the client is being disconnected.
bool ServerCore::Impl::WithinLimits(Client& c, bool reliable, size_t size, double now) {
    const ServerLimits& lim = config.limits;
    // Size is tested before any bucket is touched, so an oversized message is reported as such and
    // takes no tokens.
    if (reliable && size > lim.maxReliableSize) {
        Kick(c, DisconnectCause::DisconnectByOperationLimit, "reliable message of " + std::to_string(size) + " bytes");
        return false;
    }
    if (!reliable && size > lim.maxUnreliableSize) {
        Kick(c, DisconnectCause::DisconnectByOperationLimit,
             "unreliable message of " + std::to_string(size) + " bytes");
        return false;
    }
    // A message costs one token from its kind's bucket and its size from the byte bucket; when the
    // first is empty, the second is not charged. With the default rates, 2048-byte messages could
    // run at 262144 / 2048 = 128 a second by volume, so a client sending only reliable ones meets
    // the limit of 60 messages a second first.
    if (!(reliable ? c.reliable : c.unreliable).Take(1, now) || !c.bytes.Take(static_cast<double>(size), now)) {
        Kick(c, DisconnectCause::DisconnectByOperationLimit, "message rate");
        return false;
    }
    return true;
}

// ---- dispatch ----
void ServerCore::Impl::Receive(Client& c, bool reliable, const uint8_t* data, size_t size, double now) {
    // Counted before any check, so the total includes messages that are then ignored or rejected.
    ++counters.messagesIn;
    // A kicked client keeps its slot until OnDisconnect, so messages can still reach this point.
    // They must stop here, because Drop has already cleared the lobby pointer that the handlers
    // use.
    if (c.kicked) return;
    c.lastHeard = now;
    if (!WithinLimits(c, reliable, size, now)) return;

    NetReader r(data, size);
    const auto kind = static_cast<Msg>(r.U8());
    if (!r.Ok()) return Kick(c, DisconnectCause::DisconnectByServerLogic, "empty message");
    // HandleHello sets c.lobby together with c.ready, and the lobby handlers dereference it
    // unchecked. This gate is what makes that valid.
    if (!c.ready && kind != Msg::Hello)
        return Kick(c, DisconnectCause::DisconnectByServerLogic, "message before hello");
    // For kinds that have no body: the handler runs only when nothing follows the kind byte.
    auto empty = [&](void (Impl::*handler)(Client&)) {
        if (!r.AtEnd()) return Kick(c, DisconnectCause::DisconnectByServerLogic, "trailing bytes");
        (this->*handler)(c);
    };
    // The reader now stands just past the kind byte, so each handler parses from the start of the
    // body. HandleState gets the raw bytes as well.
    switch (kind) {
        case Msg::Hello: return HandleHello(c, r);
        case Msg::JoinLobby: return empty(&Impl::HandleJoinLobby);
        case Msg::LeaveLobby: return empty(&Impl::HandleLeaveLobby);
        case Msg::CreateRoom: return HandleCreateRoom(c, r);
        case Msg::JoinRoom: return HandleJoinRoom(c, r);
        case Msg::JoinRandomRoom: return HandleJoinRandomRoom(c, r);
        case Msg::LeaveRoom: return empty(&Impl::HandleLeaveRoom);
        case Msg::SetPlayerProps: return HandleSetPlayerProps(c, r);
        case Msg::SetRoomProps: return HandleSetRoomProps(c, r);
        case Msg::SetNickName: return HandleSetNickName(c, r);
        case Msg::Instantiate: return HandleInstantiate(c, r);
        case Msg::Destroy: return HandleDestroy(c, r);
        case Msg::Rpc: return HandleRpc(c, r);
        case Msg::State: return HandleState(c, data, size, r);
        case Msg::SetRoomFlags: return HandleSetRoomFlags(c, r);
        case Msg::SetMasterClient: return HandleSetMasterClient(c, r);
        case Msg::StatsRequest: return empty(&Impl::HandleStatsRequest);
        default:
            return Kick(c, DisconnectCause::DisconnectByServerLogic, "unknown message kind " + std::to_string(data[0]));
    }
}

// ---- kicks and refusals ----
void ServerCore::Impl::Kick(Client& c, DisconnectCause cause, const std::string& why) {
    // A second kick does nothing, so a client is counted and disconnected once, with the first
    // cause.
    if (c.kicked) return;
    Log("[RoomServer] disconnecting client " + std::to_string(c.conn) + " (" + DisconnectCauseName(cause) +
        "): " + why);
    ++counters.kicked;
    // Gives back the client's room, listener entry and counts at once, without waiting for the
    // transport to report the disconnect. The Client object itself survives, since callers such as
    // Receive and CheckDeadlines still hold a reference to it.
    Drop(c);
    c.kicked = true;
    out.Disconnect(c.conn, static_cast<uint32_t>(cause));
}

// Unlike Kick, this leaves the connection and the client's state as they were. The writer w is
// shared by the handlers, so it has to be cleared before each message is built.
void ServerCore::Impl::Refuse(Client& c, int16_t code, const std::string& message) {
    ++counters.refused;
    w.Clear();
    netproto::Write(w, netproto::ErrorInfo{code, message});
    SendTo(c, w);
}

// Like Refuse, but the reply names the operation that failed, so it can be matched to its request.
void ServerCore::Impl::OpFailed(Client& c, netproto::Op op, int16_t code, const std::string& message) {
    ++counters.refused;
    w.Clear();
    netproto::Write(w, netproto::OpFailed{static_cast<uint8_t>(op), code, message});
    SendTo(c, w);
}

// Everything a leaving or kicked client held.
void ServerCore::Impl::Drop(Client& c) {
    LeaveRoom(c);
    // Must come before c.lobby is cleared below: StopListening finds the listener list through
    // that pointer and returns early without it.
    StopListening(c);
    // Drop runs twice for a kicked client, in Kick and again in OnDisconnect. Clearing ready and
    // lobby at the end keeps the second run from lowering the counts again.
    if (c.ready) --readyCount;
    if (c.ready && c.lobby) {
        --c.lobby->peers;
        c.lobby->statsDirty = true;
    }
    c.ready = false;
    c.lobby = nullptr;
}

// ---- connection-wide messages ----
void ServerCore::Impl::HandleHello(Client& c, NetReader& r) {
    netproto::Hello m;
    if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed hello");
    if (c.ready) return Kick(c, DisconnectCause::DisconnectByServerLogic, "second hello");
    if (m.protocolVersion != netproto::kProtocolVersion || m.appId != config.appId)
        return Kick(c, DisconnectCause::InvalidAuthentication,
                    "protocol " + std::to_string(m.protocolVersion) + ", app id \"" + m.appId + "\"");
    // Only clients past Hello count towards maxClients; connections that have not said Hello yet
    // are not in readyCount.
    if (readyCount >= static_cast<size_t>(config.maxClients))
        return Kick(c, DisconnectCause::MaxCcuReached, "the server is full");
    c.ready = true;
    ++readyCount;
    c.gameVersion = m.gameVersion;
    c.nick = m.nickName;
    // A client that names no user id gets one made of a random part and a counter that advances
    // with each generated id.
    c.userId = m.userId.empty() ? Hex(rng(), 8) + Hex(++idCounter, 8) : m.userId;
    // The lobby is created here if this is the version's first client. Raising peers in the same
    // step keeps FlushLobbies from erasing a lobby that c.lobby points at.
    c.lobby = &LobbyFor(m.gameVersion);
    ++c.lobby->peers;
    c.lobby->statsDirty = true;
    w.Clear();
    netproto::Write(w, netproto::Welcome{c.userId});
    SendTo(c, w);
}

// ---- deadlines ----
namespace {
std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", s);
    return buf;
}
}  // namespace

// A sweep of every connection, at most once a second or at the earliest deadline due sooner, so a
// round with nothing due costs one comparison. Connections in a room have no deadline.
void ServerCore::Impl::CheckDeadlines(double now) {
    if (now < nextDeadlineCheck) return;
    const double hello = config.helloTimeout, idle = config.lobbyIdleTimeout;
    // At most one second ahead, and pulled closer by a deadline due sooner. At now = 100 with a 5
    // s Hello limit, a client connected at 95.4 is due at 100.4, so the next sweep is at 100.4 and
    // not 101.
    double next = now + 1;
    for (auto& slot : clients) {
        if (!slot || slot->kicked || slot->room) continue;
        Client& c = *slot;
        const double limit = c.ready ? idle : hello;
        if (limit <= 0) continue;
        // Before Hello the time runs from the connection and traffic does not extend it; after
        // Hello it runs from the last message received.
        const double due = (c.ready ? c.lastHeard : c.connectedAt) + limit;
        if (now < due) {
            next = std::min(next, due);
        } else if (c.ready) {
            // Kicking inside the loop is possible because Kick leaves the slot in the clients
            // vector; OnDisconnect is what empties it.
            Kick(c, DisconnectCause::ServerTimeout, "nothing heard outside a room for " + Seconds(idle));
        } else {
            Kick(c, DisconnectCause::ServerTimeout, "no hello within " + Seconds(hello));
        }
    }
    nextDeadlineCheck = next;
}

void ServerCore::Impl::HandleStatsRequest(Client& c) {
    netproto::StatsReply s;
    // The sources are optional: without SetStatsSource both times are reported as 0.
    s.cpuSeconds = cpuSeconds ? cpuSeconds() : 0;
    s.wallSeconds = wallSeconds ? wallSeconds() : 0;
    s.messagesIn = counters.messagesIn;
    s.deliveries = counters.deliveries;
    s.clients = static_cast<uint32_t>(clientCount);
    s.rooms = static_cast<uint32_t>(roomCount);
    w.Clear();
    netproto::Write(w, s);
    SendTo(c, w);
}

// ---- ServerCore ----
ServerCore::ServerCore(const ServerConfig& config, ServerOutput& out) : impl(std::make_unique<Impl>(config, out)) {}
// Defined here, where Impl is a complete type, because the unique_ptr in the header cannot delete
// an incomplete one.
ServerCore::~ServerCore() = default;

void ServerCore::OnConnect(uint32_t conn, double now) {
    auto& cs = impl->clients;
    // The connection number is the index into clients, so the vector grows to the highest number
    // seen and keeps empty slots.
    if (conn >= cs.size()) cs.resize(conn + 1);
    auto c = std::make_unique<Impl::Client>();
    c->conn = conn;
    impl->StartLimits(*c, now);
    c->connectedAt = c->lastHeard = now;
    // The sweep may be a second away; a Hello deadline shorter than that still holds.
    if (impl->config.helloTimeout > 0)
        impl->nextDeadlineCheck = std::min(impl->nextDeadlineCheck, now + impl->config.helloTimeout);
    if (!cs[conn]) ++impl->clientCount;
    cs[conn] = std::move(c);
}

void ServerCore::OnDisconnect(uint32_t conn) {
    Impl::Client* c = impl->Get(conn);
    if (!c) return;
    // The client has to be taken out of its room and lobby while the object still exists;
    // resetting the slot destroys it.
    impl->Drop(*c);
    impl->clients[conn].reset();
    --impl->clientCount;
}

void ServerCore::OnReceive(uint32_t conn, bool reliable, const uint8_t* data, size_t size, double now) {
    Impl::Client* c = impl->Get(conn);
    if (c) impl->Receive(*c, reliable, data, size, now);
}

void ServerCore::Tick(double now) {
    impl->CheckDeadlines(now);
    if (now < impl->nextLobbyFlush) return;
    // Counted from now and not from the missed time, so a long pause is followed by one flush, not
    // a burst of them.
    impl->nextLobbyFlush = now + impl->config.lobbyUpdateInterval;
    impl->FlushLobbies();
}

// Counts occupied slots, including connections that have not said Hello and kicked ones not yet
// reported as disconnected.
size_t ServerCore::ClientCount() const { return impl->clientCount; }
size_t ServerCore::RoomCount() const { return impl->roomCount; }
size_t ServerCore::LobbyCount() const { return impl->lobbies.size(); }
const ServerCounters& ServerCore::Counters() const { return impl->counters; }

void ServerCore::SetStatsSource(std::function<double()> cpu, std::function<double()> wall) {
    impl->cpuSeconds = std::move(cpu);
    impl->wallSeconds = std::move(wall);
}
