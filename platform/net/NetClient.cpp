/*
 * Runs the client side of a room service over ENet, with an offline mode that answers the same
 * calls locally. `Service` drives it: `Pump` turns transport events into queue entries, `Dispatch`
 * works through the queue and raises the callbacks, and then pending view state is applied and the
 * client's own state sent. Online, operations mostly send a request and perhaps move `state`; the
 * handler of the server's answer changes the room and raises the result. `epoch` numbers the
 * connections, so entries queued by an earlier one are told apart from current ones.
 */
#include "net/NetClient.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <exception>

#include "net/NetEnet.h"
#include "net/NetLog.h"
#include "net/NetProtocol.h"
#include "net/NetReader.h"
#include "net/NetWriter.h"

namespace {

// A static inside a function is built on first use, so the starter can be set from another file's
// static initialiser. All clients in the process share it.
NetClient::EmbeddedServerStarter& Starter() {
    static NetClient::EmbeddedServerStarter starter;
    return starter;
}

// Gives `PlayerList` something lasting to return a reference to while there is no room.
const std::vector<std::shared_ptr<NetPlayer>>& NoPlayers() {
    static const std::vector<std::shared_ptr<NetPlayer>> none;
    return none;
}

constexpr int kOfflineActor = 1;
constexpr int kMaxSerializationRate = 60;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// Actor 0 stands for "in no room". This one object serves as the local player for the client's
// whole life: rooms list the same pointer, and its properties carry over from room to room.
NetClient::NetClient() : localPlayer(std::make_shared<NetPlayer>(0, true)) {}

NetClient::~NetClient() {
    // Game code may hold views longer than the client lives, so their way back to it is cut first.
    // The peer is told at once, without waiting for an answer, and no callback is raised.
    for (auto& entry : views) entry.second->client = nullptr;
    if (peer) enet_peer_disconnect_now(peer, 0);
    CloseTransport();
}

NetClient& NetClient::Default() {
    static NetClient client;
    return client;
}

void NetClient::SetEmbeddedServerStarter(EmbeddedServerStarter starter) { Starter() = std::move(starter); }

// The number sent along with a disconnect names the cause when it lies in 1 to 17. ENet reports 0
// for a timeout: after a connection stood that becomes `ClientTimeout`, before it
// `ExceptionOnConnect`. A close by the client outranks both.
DisconnectCause NetClient::CauseFromTransport(uint32_t serverData, bool wasConnected, bool closedByClient) {
    if (closedByClient) return DisconnectCause::DisconnectByClientLogic;
    if (serverData >= 1 && serverData <= 17) return static_cast<DisconnectCause>(serverData);
    return wasConnected ? DisconnectCause::ClientTimeout : DisconnectCause::ExceptionOnConnect;
}

// ---- connection ------------------------------------------------------------------------------

bool NetClient::ConnectUsingSettings(const ServerSettings& given) {
    if (offline) {
        NetLog::Error("[NetClient] ConnectUsingSettings refused: offline mode is on.");
        return false;
    }
    if (state != ClientState::PeerCreated && state != ClientState::Disconnected) {
        NetLog::Warning(std::string("[NetClient] ConnectUsingSettings ignored in state ") + StateName() + ".");
        return false;
    }
    settings = given;
    ServerSettings& s = settings;
    // From here on entries of the previous connection count as stale. The failures below queue
    // their notice under the new number, so a false return from them is followed by
    // `OnDisconnected` at a later `Service`.
    ++epoch;
    state = ClientState::Disconnected;
    // The starter runs before the host and port are checked. Its false is not an error, and the
    // connection attempt goes ahead.
    if (s.StartEmbeddedServer && Starter() && !Starter()(s))
        NetLog::Info("[NetClient] no embedded server here; another process is expected to serve port " +
                     std::to_string(s.Port) + ".");
    if (s.Host.empty() || s.Port == 0) {
        QueueDisconnected(DisconnectCause::ServerAddressInvalid);
        return false;
    }
    if (!NetEnsureEnetInitialized()) {
        QueueDisconnected(DisconnectCause::Exception);
        return false;
    }
    ENetAddress address{};
    // Resolving a host name can block the calling thread until the lookup ends.
    if (enet_address_set_host(&address, s.Host.c_str()) != 0) {
        QueueDisconnected(DisconnectCause::DnsExceptionOnConnect);
        return false;
    }
    address.port = s.Port;
    // No address to bind makes this a client-only host; it has one peer, and the two zeros leave
    // bandwidth unlimited.
    host = enet_host_create(nullptr, 1, netproto::kChannelCount, 0, 0);
    if (!host) {
        QueueDisconnected(DisconnectCause::Exception);
        return false;
    }
    // This only starts the handshake; `Pump` sees it finish. The protocol version travels as the
    // connect data, so the server can read it before any message arrives.
    peer = enet_host_connect(host, &address, netproto::kChannelCount, netproto::kProtocolVersion);
    if (!peer) {
        CloseTransport();
        QueueDisconnected(DisconnectCause::Exception);
        return false;
    }
    // The same value as lower and upper bound makes a failed attempt end after about
    // `ConnectTimeoutMs`. `Pump` puts the defaults back once connected.
    enet_peer_timeout(peer, 0, s.ConnectTimeoutMs, s.ConnectTimeoutMs);
    transportConnected = false;
    lobbyMember = false;
    state = ClientState::ConnectingToMasterServer;
    return true;
}

void NetClient::Disconnect() {
    if (offline) {
        if (room) LeaveRoomLocally();
        offline = false;
        state = ClientState::Disconnected;
        QueueDisconnected(DisconnectCause::DisconnectByClientLogic);
        return;
    }
    // Without a connection there is nothing to close, so a repeated call raises no second
    // `OnDisconnected`.
    if (state == ClientState::PeerCreated || state == ClientState::Disconnected) return;
    if (peer) enet_peer_disconnect_now(peer, 0);
    CloseTransport();
    // What the old connection still had queued no longer matters; its notice comes last.
    std::erase_if(incoming, [this](const Incoming& in) { return in.kind != Incoming::Local && in.epoch == epoch; });
    if (room) LeaveRoomLocally();
    state = ClientState::Disconnected;
    lobbyMember = false;
    // The notice is queued under the old epoch and the epoch raised after it. `Dispatch` then
    // finds them different and only raises `OnDisconnected`; the room is already gone here. In the
    // other order the notice would run `HandleDisconnected`, which would also reset a new
    // connection begun before the next `Service`.
    QueueDisconnected(DisconnectCause::DisconnectByClientLogic);
    ++epoch;
}

void NetClient::CloseTransport() {
    // Destroying the host frees its peers as well, so `peer` must be dropped with it. Calling this
    // again does nothing.
    if (host) enet_host_destroy(host);
    host = nullptr;
    peer = nullptr;
    transportConnected = false;
}

// Queued rather than raised, so receivers hear of it from `Service` and not in the middle of the
// call that failed.
void NetClient::QueueDisconnected(DisconnectCause cause) {
    Incoming in(Incoming::Disconnected);
    in.epoch = epoch;
    in.cause = cause;
    incoming.push_back(std::move(in));
}

// For results that need no server. `Dispatch` runs a local entry whatever its epoch, and
// `Disconnect` leaves it in the queue, so the callback still comes after the connection has ended.
void NetClient::QueueLocal(std::function<void()> fn) {
    Incoming in(Incoming::Local);
    in.epoch = epoch;
    in.local = std::move(fn);
    incoming.push_back(std::move(in));
}

// True means ENet took the packet, not that it arrived. Reliable messages and view state use
// separate channels, so a lost reliable packet that is being resent does not hold up newer state.
bool NetClient::Send(const NetWriter& w, bool reliable) {
    if (!peer || !transportConnected) return false;
    ENetPacket* p = enet_packet_create(w.Bytes().data(), w.Size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!p) return false;
    // ENet owns the packet once the send succeeds; after a failure it still belongs to this code
    // and must be destroyed.
    if (enet_peer_send(peer, reliable ? netproto::kReliableChannel : netproto::kStateChannel, p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    lastSendTime = Now();
    return true;
}

// Covers idle time on the master server or in the lobby. Any successful `Send` restarts the wait
// through `lastSendTime`; a failed one does not, so the next `Service` tries again.
void NetClient::KeepAlive() {
    if (offline || (state != ClientState::ConnectedToMasterServer && state != ClientState::JoinedLobby)) return;
    if (Now() - lastSendTime < kKeepAliveSeconds) return;
    NetWriter w;
    netproto::WriteEmpty(w, netproto::Msg::StatsRequest);  // its answer is ignored
    Send(w, true);
}

void NetClient::Pump() {
    ENetEvent ev;
    // A timeout of 0 means the call does not wait; the loop takes what has already arrived and
    // ends.
    while (host && enet_host_service(host, &ev, 0) > 0) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                // Must be set before the hello below, as `Send` refuses to send without it.
                transportConnected = true;
                // Zeros restore ENet's default timeouts in place of the connect timeout.
                enet_peer_timeout(peer, 0, 0, 0);
                netproto::Hello hello;
                // Name and id are read at this moment, so values set while still connecting are
                // included.
                hello.appId = settings.AppId;
                hello.gameVersion = gameVersion;
                hello.nickName = nickName;
                hello.userId = userId;
                NetWriter w;
                netproto::Write(w, hello);
                Send(w, true);
                Incoming in(Incoming::Connected);
                in.epoch = epoch;
                incoming.push_back(std::move(in));
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                Incoming in(Incoming::Message);
                in.epoch = epoch;
                // The bytes are copied because ENet's packet is destroyed here, while the entry
                // may wait in the queue for as long as `queueRunning` is false.
                in.bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                enet_packet_destroy(ev.packet);
                incoming.push_back(std::move(in));
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                // The cause depends on `transportConnected`, so it is worked out before
                // `CloseTransport` clears that flag. The room and `state` stay as they are until
                // `Dispatch` reaches the notice; messages received before it are still handled in
                // order.
                DisconnectCause cause = CauseFromTransport(ev.data, transportConnected, false);
                peer = nullptr;
                CloseTransport();
                QueueDisconnected(cause);
                // The host is gone, and `ev` came from it; there is nothing left to service.
                return;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
}

void NetClient::Service() {
    if (dispatching) return;  // called again from inside a callback
    Pump();
    Dispatch();
    ApplyPendingStates();
    // With the queue stopped the client's own state is not sent either, although the transport is
    // still pumped above.
    if (InRoom() && !offline && queueRunning) SendState();
    KeepAlive();
    // Sends what this round queued now; otherwise it would wait for ENet to be serviced in the
    // next `Pump`.
    if (host) enet_host_flush(host);
}

void NetClient::Dispatch() {
    dispatching = true;
    // `queueRunning` is tested before each entry, so a callback that stops the queue leaves the
    // rest for later.
    while (queueRunning && !incoming.empty()) {
        // The entry leaves the queue before it runs. A callback may then add entries or call
        // `Disconnect`, which erases some, and an entry whose callback throws is not run again.
        Incoming in = std::move(incoming.front());
        incoming.pop_front();
        // An exception ends this one entry: receivers after the one that threw miss the call, and
        // the loop goes on with the next entry.
        try {
            switch (in.kind) {
                case Incoming::Connected:
                    // `Disconnect` or a new connection attempt has moved the epoch on since this
                    // was queued.
                    if (in.epoch != epoch) break;
                    if (state == ClientState::ConnectingToMasterServer) state = ClientState::Authenticating;
                    Raise([](NetCallbacks& t) { t.OnConnected(); });
                    break;
                case Incoming::Disconnected:
                    if (in.epoch == epoch)
                        HandleDisconnected(in.cause);
                    else
                        Raise([&](NetCallbacks& t) { t.OnDisconnected(in.cause); });
                    break;
                case Incoming::Message:
                    if (in.epoch == epoch) HandleMessage(in.bytes);
                    break;
                case Incoming::Local: in.local(); break;
            }
        } catch (const std::exception& e) {
            NetLog::Error(std::string("[NetClient] a callback threw: ") + e.what());
        }
    }
    dispatching = false;
}

// Everything is reset before receivers are told, so one of them may call `ConnectUsingSettings`
// right from `OnDisconnected`. The raised epoch turns what is left of this connection into stale
// entries. Losing the connection in a room raises no `OnLeftRoom`.
void NetClient::HandleDisconnected(DisconnectCause cause) {
    if (room) LeaveRoomLocally();
    state = ClientState::Disconnected;
    lobbyMember = false;
    ++epoch;
    NetLog::Info(std::string("[NetClient] disconnected: ") + DisconnectCauseName(cause) + " (" +
                 std::to_string(static_cast<int>(cause)) + ")");
    Raise([&](NetCallbacks& t) { t.OnDisconnected(cause); });
}

void NetClient::Raise(const std::function<void(NetCallbacks&)>& fn) {
    // Receivers may register or remove others while being called, so the loop runs over a copy.
    // One added during the round is first called at the next `Raise`.
    std::vector<NetCallbacks*> snapshot = targets;
    for (NetCallbacks* t : snapshot) {
        // A receiver removed by an earlier one in this round is not called.
        if (std::find(targets.begin(), targets.end(), t) == targets.end()) continue;
        fn(*t);
    }
}

// Null and repeated registrations are ignored. The list holds plain pointers, so a receiver must
// be removed before it is destroyed.
void NetClient::AddCallbackTarget(NetCallbacks* target) {
    if (target && std::find(targets.begin(), targets.end(), target) == targets.end()) targets.push_back(target);
}

void NetClient::RemoveCallbackTarget(NetCallbacks* target) { std::erase(targets, target); }

// True from `Authenticating` on, that is, before the server has accepted the client; use
// `IsConnectedAndReady` to learn whether operations can be sent.
bool NetClient::IsConnected() const {
    if (offline) return true;
    switch (state) {
        case ClientState::PeerCreated:
        case ClientState::ConnectingToMasterServer:
        case ClientState::Disconnected: return false;
        default: return true;
    }
}

// The states in between, such as `JoiningLobby`, `Joining` and `Leaving`, are waiting for an
// answer and count as not ready.
bool NetClient::IsConnectedAndReady() const {
    if (offline) return true;
    return state == ClientState::ConnectedToMasterServer || state == ClientState::JoinedLobby ||
           state == ClientState::Joined;
}

void NetClient::SetOfflineMode(bool on) {
    if (on == offline) return;
    if (on) {
        if (state != ClientState::PeerCreated && state != ClientState::Disconnected) {
            NetLog::Error("[NetClient] Can't start offline mode while connected.");
            return;
        }
        offline = true;
        // Offline mode starts as if already on the master server, so the usual order of callbacks
        // and calls works without a connection.
        state = ClientState::ConnectedToMasterServer;
        QueueLocal([this] { Raise([](NetCallbacks& t) { t.OnConnectedToMaster(); }); });
    } else {
        // Noted first because `LeaveRoomLocally` resets `room`. Switching offline mode off raises
        // `OnLeftRoom` when there was a room, but no `OnDisconnected`.
        bool wasInRoom = room != nullptr;
        if (room) LeaveRoomLocally();
        offline = false;
        state = ClientState::PeerCreated;
        if (wasInRoom) QueueLocal([this] { Raise([](NetCallbacks& t) { t.OnLeftRoom(); }); });
    }
}

void NetClient::SetSerializationRate(int perSecond) {
    // The lower bound of 1 also keeps the division in `SendState` away from zero.
    serializationRate = std::clamp(perSecond, 1, kMaxSerializationRate);
}

int NetClient::RoundTripTimeMs() const { return peer ? static_cast<int>(peer->roundTripTime) : 0; }

void NetClient::SetClock(std::function<double()> c) { clock = std::move(c); }

double NetClient::Now() const {
    if (clock) return clock();
    // A steady clock does not jump when the system time is changed. Its start is arbitrary, so
    // only differences between two readings mean something.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int NetClient::LocalActor() const { return localPlayer->actorNumber; }

// A join that fails leads back to where it began: `lobbyMember` remembers whether that was the
// lobby while `state` is `Joining`.
ClientState NetClient::OutOfRoomState() const {
    return lobbyMember ? ClientState::JoinedLobby : ClientState::ConnectedToMasterServer;
}

// ---- identity --------------------------------------------------------------------------------

void NetClient::SetNickName(const std::string& nick) {
    // The length is counted in bytes, and a longer name is cut, not refused. The local copy
    // changes at once. Before the connection stands the name is merely stored, and the hello
    // carries it; offline the callback is raised only in a room.
    nickName = nick.size() > netproto::kMaxNameLength ? nick.substr(0, netproto::kMaxNameLength) : nick;
    localPlayer->nickName = nickName;
    if (offline) {
        if (room) {
            auto me = localPlayer;
            QueueLocal([this, me] { Raise([&](NetCallbacks& t) { t.OnPlayerPropertiesUpdate(me, NetHashtable()); }); });
        }
        return;
    }
    if (transportConnected) {
        NetWriter w;
        netproto::Write(w, netproto::SetNickName{nickName});
        Send(w, true);
    }
}

const std::string& NetClient::NickName() const { return nickName; }

// No message is sent: the id goes out with the next hello, and the server's welcome then replaces
// it with the id it settled on.
void NetClient::SetUserId(const std::string& id) {
    userId = id;
    localPlayer->userId = id;
}

const std::string& NetClient::UserId() const { return userId; }

// ---- lobby and rooms -------------------------------------------------------------------------

bool NetClient::JoinLobby() {
    if (offline) {
        if (room) return false;
        state = ClientState::JoinedLobby;
        lobbyMember = true;
        QueueLocal([this] { Raise([](NetCallbacks& t) { t.OnJoinedLobby(); }); });
        return true;
    }
    if (state != ClientState::ConnectedToMasterServer) {
        NetLog::Warning(std::string("[NetClient] JoinLobby refused in state ") + StateName() + ".");
        return false;
    }
    NetWriter w;
    netproto::WriteEmpty(w, netproto::Msg::JoinLobby);
    // The state moves only after the send succeeded, so a failed call leaves the client free to
    // try again.
    if (!Send(w, true)) return false;
    state = ClientState::JoiningLobby;
    return true;
}

bool NetClient::LeaveLobby() {
    if (state != ClientState::JoinedLobby) return false;
    if (offline) {
        state = ClientState::ConnectedToMasterServer;
        lobbyMember = false;
        QueueLocal([this] { Raise([](NetCallbacks& t) { t.OnLeftLobby(); }); });
        return true;
    }
    NetWriter w;
    netproto::WriteEmpty(w, netproto::Msg::LeaveLobby);
    // The state stays `JoinedLobby` until the server's answer arrives in `HandleLeftLobby`.
    return Send(w, true);
}

bool NetClient::CreateRoom(const std::string& name, const RoomOptions& o) {
    // These limits apply offline too, so options that work offline are not turned down later for
    // their range. The check for a negative player count also makes the cast to unsigned below
    // hold.
    if (name.size() > netproto::kMaxNameLength || o.JoinSecret.size() > netproto::kMaxSecretLength ||
        o.MaxPlayers < 0 || o.MaxPlayers > 0xFFFF || !netproto::TableFitsWire(o.CustomRoomProperties) ||
        o.CustomRoomPropertiesForLobby.size() > netproto::kMaxLobbyKeys) {
        NetLog::Error("[NetClient] CreateRoom(" + Quoted(name) + ") refused: options out of range.");
        return false;
    }
    if (offline) {
        if (room) return false;
        EnterOfflineRoom(name, o, true);
        return true;
    }
    if (state != ClientState::ConnectedToMasterServer && state != ClientState::JoinedLobby) {
        NetLog::Error(std::string("[NetClient] CreateRoom refused in state ") + StateName() + ".");
        return false;
    }
    netproto::CreateRoom m;
    m.name = name;
    m.maxPlayers = static_cast<uint32_t>(o.MaxPlayers);
    m.isVisible = o.IsVisible;
    m.isOpen = o.IsOpen;
    m.publishUserId = o.PublishUserId;
    m.properties = o.CustomRoomProperties;
    m.lobbyKeys = o.CustomRoomPropertiesForLobby;
    m.joinSecret = o.JoinSecret;
    m.playerProperties = localPlayer->properties;
    NetWriter w;
    netproto::Write(w, m);
    if (w.Size() > netproto::kMaxReliableSize || !Send(w, true)) return false;
    // Must be read before `state` is overwritten; `OutOfRoomState` needs it if the server refuses.
    lobbyMember = state == ClientState::JoinedLobby;
    state = ClientState::Joining;
    return true;
}

bool NetClient::JoinRoom(const std::string& name, const std::string& joinSecret) {
    if (offline) {
        if (room) return false;
        // Offline a join succeeds under any name and ignores the secret. The room gets default
        // options and counts as joined, not created, so `OnCreatedRoom` is not raised.
        RoomOptions o;
        EnterOfflineRoom(name, o, false);
        return true;
    }
    if (state != ClientState::ConnectedToMasterServer && state != ClientState::JoinedLobby) {
        NetLog::Error(std::string("[NetClient] JoinRoom refused in state ") + StateName() + ".");
        return false;
    }
    netproto::JoinRoom m{name, joinSecret, localPlayer->properties};
    NetWriter w;
    netproto::Write(w, m);
    if (!Send(w, true)) return false;
    lobbyMember = state == ClientState::JoinedLobby;
    state = ClientState::Joining;
    return true;
}

bool NetClient::JoinRandomRoom() {
    if (offline) {
        if (room) return false;
        // Offline there is nothing to pick from, so a room is created, and both `OnCreatedRoom`
        // and `OnJoinedRoom` follow.
        EnterOfflineRoom("", RoomOptions(), true);
        return true;
    }
    if (state != ClientState::ConnectedToMasterServer && state != ClientState::JoinedLobby) return false;
    NetWriter w;
    netproto::Write(w, netproto::JoinRandomRoom{localPlayer->properties});
    if (!Send(w, true)) return false;
    lobbyMember = state == ClientState::JoinedLobby;
    state = ClientState::Joining;
    return true;
}

bool NetClient::LeaveRoom() {
    if (offline) {
        if (!room) return false;
        LeaveRoomLocally();
        state = ClientState::ConnectedToMasterServer;
        // The same two callbacks in the same order as `HandleLeftRoom` raises online.
        QueueLocal([this] {
            Raise([](NetCallbacks& t) { t.OnLeftRoom(); });
            Raise([](NetCallbacks& t) { t.OnConnectedToMaster(); });
        });
        return true;
    }
    if (state != ClientState::Joined) return false;
    NetWriter w;
    netproto::WriteEmpty(w, netproto::Msg::LeaveRoom);
    if (!Send(w, true)) return false;
    // The room and its objects stay until the server confirms. Meanwhile `HandleMessage` drops
    // room messages, as the state is no longer `Joined`.
    state = ClientState::Leaving;
    return true;
}

void NetClient::EnterRoom(bool, const std::string& name, int maxPlayers, bool open, bool visible, bool publishUserId,
                          const NetHashtable& props, const std::vector<std::string>& lobbyKeys, int localActor,
                          int master) {
    // A new room starts with the local player alone; the caller adds the others and must call
    // `UpdateMasterFlags` afterwards, since the local player's `isMaster` is not set here.
    room = std::make_unique<NetRoom>();
    room->name = name;
    room->maxPlayers = maxPlayers;
    room->isOpen = open;
    room->isVisible = visible;
    room->publishUserId = publishUserId;
    room->properties = props;
    room->lobbyKeys = lobbyKeys;
    room->masterActor = master;
    localPlayer->actorNumber = localActor;
    localPlayer->inRoom = true;
    localPlayer->nickName = nickName;
    room->players.push_back(localPlayer);
    // Scene states still waiting belong to an earlier room. Zero in `nextSerialize` makes the
    // first `SendState` go out at once.
    sceneStatesWaiting.clear();
    nextSerialize = 0;
    state = ClientState::Joined;
    lobbyMember = false;
}

void NetClient::EnterOfflineRoom(const std::string& name, const RoomOptions& o, bool created) {
    EnterRoom(created, name.empty() ? "OfflineRoom" : name, o.MaxPlayers, o.IsOpen, o.IsVisible, o.PublishUserId,
              o.CustomRoomProperties, o.CustomRoomPropertiesForLobby, kOfflineActor, kOfflineActor);
    UpdateMasterFlags();
    QueueLocal([this, created] {
        if (created) Raise([](NetCallbacks& t) { t.OnCreatedRoom(); });
        Raise([](NetCallbacks& t) { t.OnJoinedRoom(); });
    });
}

std::shared_ptr<NetPlayer> NetClient::AddRoomPlayer(int actor, const std::string& nick, const std::string& uid,
                                                    const NetHashtable& props) {
    auto p = std::make_shared<NetPlayer>(actor, false);
    p->nickName = nick;
    p->userId = uid;
    p->properties = props;
    p->inRoom = true;
    auto& list = room->players;
    // Keeps the list sorted by actor number: with 1 and 4 present, 3 goes in before 4, and 5 at
    // the end. Duplicates are not looked for, so the caller must rule them out.
    auto at = std::find_if(list.begin(), list.end(), [&](const auto& q) { return q->ActorNumber() > actor; });
    list.insert(at, p);
    p->isMaster = actor == room->masterActor;
    return p;
}

void NetClient::UpdateMasterFlags() {
    if (!room) return;
    // Going over the whole list also takes the flag away from the previous master.
    for (auto& p : room->players) p->isMaster = p->ActorNumber() == room->masterActor;
}

void NetClient::LeaveRoomLocally() {
    // `DestroyObjectLocally` erases from `objects`, which would break a loop over the map itself,
    // so the objects are copied out first. The room and the actor number are still in place while
    // `onDestroy` runs.
    std::vector<std::shared_ptr<NetInstantiation>> all;
    for (auto& entry : objects) all.push_back(entry.second);
    for (auto& obj : all) DestroyObjectLocally(obj);
    // What is left now are scene views. They stay registered for the next room but must not apply
    // state from this one.
    for (auto& entry : views) {
        entry.second->pending.clear();
        entry.second->pendingSet.clear();
    }
    sceneStatesWaiting.clear();
    // Game code may keep player pointers after the room is gone; the flag tells them so.
    if (room)
        for (auto& p : room->players) p->inRoom = false;
    room.reset();
    localPlayer->actorNumber = 0;
    localPlayer->isMaster = false;
    localPlayer->inRoom = false;
}

const std::vector<std::shared_ptr<NetPlayer>>& NetClient::PlayerList() const {
    return room ? room->players : NoPlayers();
}

std::shared_ptr<NetPlayer> NetClient::GetPlayer(int actorNumber) const {
    return room ? room->GetPlayer(actorNumber) : nullptr;
}

std::shared_ptr<NetPlayer> NetClient::MasterClient() const {
    return room ? room->GetPlayer(room->masterActor) : nullptr;
}

bool NetClient::IsMasterClient() const {
    // Offline the client is master even without a room.
    if (offline) return true;
    return room && room->masterActor == LocalActor();
}

// ---- properties ------------------------------------------------------------------------------

bool NetClient::SetPlayerCustomProperties(int actorNumber, const NetHashtable& props) {
    if (!netproto::TableFitsWire(props)) {
        NetLog::Error("[NetClient] SetCustomProperties refused: the table is too big or too deep.");
        return false;
    }
    // Outside a room the table is merged into the local player and travels with the next create or
    // join request. Actor 0 is accepted here because it is the local number while in no room.
    if (offline || !InRoom()) {
        if (actorNumber != 0 && actorNumber != LocalActor()) {
            NetLog::Error("[NetClient] SetCustomProperties of actor " + std::to_string(actorNumber) +
                          " refused: not in a room.");
            return false;
        }
        localPlayer->properties.Merge(props);
        if (offline && room) {
            auto me = localPlayer;
            QueueLocal([this, me, props] { Raise([&](NetCallbacks& t) { t.OnPlayerPropertiesUpdate(me, props); }); });
        }
        return true;
    }
    // Nothing changes locally yet, not even for the client's own player: the merge and the
    // callback happen in `HandlePlayerPropsChanged`.
    NetWriter w;
    netproto::Write(w, netproto::SetPlayerProps{actorNumber, props});
    if (w.Size() > netproto::kMaxReliableSize) return false;
    return Send(w, true);
}

bool NetClient::SetLocalPlayerCustomProperties(const NetHashtable& props) {
    return SetPlayerCustomProperties(LocalActor(), props);
}

// Raises no callback and sends nothing. The values still reach the server with the next create or
// join, which send the player's whole table.
void NetClient::SetLocalPlayerPropertiesWithoutSending(const NetHashtable& props) {
    localPlayer->properties.Merge(props);
}

bool NetClient::SetRoomCustomProperties(const NetHashtable& props) {
    if (!room) {
        NetLog::Error("[NetClient] SetRoomCustomProperties refused: not in a room.");
        return false;
    }
    if (!netproto::TableFitsWire(props)) return false;
    if (offline) {
        // Only offline is the table merged right here; online the local copy waits for the
        // server's `RoomPropsChanged`.
        room->properties.Merge(props);
        QueueLocal([this, props] { Raise([&](NetCallbacks& t) { t.OnRoomPropertiesUpdate(props); }); });
        return true;
    }
    if (!InRoom()) return false;
    NetWriter w;
    netproto::Write(w, netproto::SetRoomProps{props});
    if (w.Size() > netproto::kMaxReliableSize) return false;
    return Send(w, true);
}

bool NetClient::SetRoomOpen(bool open) {
    if (!room) return false;
    if (offline) {
        room->isOpen = open;
        return true;
    }
    netproto::SetRoomFlags m;
    // `setOpen` marks which of the two flags this message is meant to change. Online the local
    // room follows with `RoomFlagsChanged`; offline it changes here without a callback.
    m.setOpen = true;
    m.isOpen = open;
    NetWriter w;
    netproto::Write(w, m);
    return InRoom() && Send(w, true);
}

bool NetClient::SetRoomVisible(bool visible) {
    if (!room) return false;
    if (offline) {
        room->isVisible = visible;
        return true;
    }
    netproto::SetRoomFlags m;
    m.setVisible = true;
    m.isVisible = visible;
    NetWriter w;
    netproto::Write(w, m);
    return InRoom() && Send(w, true);
}

bool NetClient::SetMasterClient(int actorNumber) {
    if (!room || !IsMasterClient()) {
        NetLog::Error("[NetClient] SetMasterClient refused: only the master client can hand the role over.");
        return false;
    }
    // The sole offline player is already master, so naming it succeeds with nothing to do.
    if (offline) return actorNumber == kOfflineActor;
    NetWriter w;
    netproto::Write(w, netproto::SetMasterClient{actorNumber});
    return Send(w, true);
}

// ---- networked objects -----------------------------------------------------------------------

bool NetClient::IsViewMine(int ownerActor) const {
    // Without other players everything counts as the client's own. In a room, owner 0 marks a
    // scene view, which belongs to whoever is master, so it changes hands as soon as `masterActor`
    // does.
    if (offline || !room) return true;
    if (ownerActor == 0) return room->masterActor == LocalActor();
    return ownerActor == LocalActor();
}

bool NetClient::AllocateViewIds(int count, std::vector<int32_t>& ids) const {
    ids.clear();
    // Each actor has its own block of ids, so clients can pick ids without asking anyone. If a
    // block held 1000, actor 3 with 3001 in use would get 3002 and 3003 for a count of 2. The
    // numbering starts at 1, and freed ids are used again. After a false return `ids` may be
    // partly filled.
    int base = LocalActor() * netproto::kViewIdsPerActor;
    for (int sub = 1; sub < netproto::kViewIdsPerActor && static_cast<int>(ids.size()) < count; ++sub)
        if (!views.count(base + sub)) ids.push_back(base + sub);
    return static_cast<int>(ids.size()) == count;
}

std::shared_ptr<NetInstantiation> NetClient::CreateObject(const std::string& prefab, NetVector3 pos, NetQuaternion rot,
                                                          int group, const NetValue& data, int owner,
                                                          const std::vector<int32_t>& viewIds) {
    auto obj = std::make_shared<NetInstantiation>();
    obj->PrefabName = prefab;
    obj->Position = pos;
    obj->Rotation = rot;
    obj->Group = group;
    obj->Data = data;
    obj->OwnerActor = owner;
    for (int32_t id : viewIds) {
        auto v = std::make_shared<NetworkView>(id, owner);
        v->prefab = prefab;
        v->instantiationData = data;
        v->client = this;
        views[id] = v;
        objectOfView[id] = obj;
        obj->ViewIds.push_back(id);
        obj->Views.push_back(v);
    }
    // The first view id is the object's key, so `viewIds` needs at least one. The hook runs last,
    // when the views can already be looked up and used.
    objects[viewIds.front()] = obj;
    if (onInstantiate) onInstantiate(*obj);
    return obj;
}

void NetClient::DestroyObjectLocally(const std::shared_ptr<NetInstantiation>& obj) {
    // An object no longer in the map was destroyed before, so the hook runs once even if
    // destruction is asked for again.
    if (!objects.erase(obj->ViewIds.front())) return;
    for (int id : obj->ViewIds) {
        views.erase(id);
        objectOfView.erase(id);
    }
    // By now lookups no longer find the object, but its views still know their client, so the hook
    // can use them. They are cut off right after, as game code may hold them longer.
    if (onDestroy) onDestroy(*obj);
    for (auto& v : obj->Views) v->client = nullptr;
}

std::shared_ptr<NetInstantiation> NetClient::Instantiate(const std::string& prefab, NetVector3 position,
                                                         NetQuaternion rotation, int group, NetValue data,
                                                         int viewCount) {
    if (!InRoom()) {
        NetLog::Error("[NetClient] Instantiate(" + Quoted(prefab) + ") refused: not in a room.");
        return nullptr;
    }
    // A count out of range is corrected, while the checks below refuse.
    viewCount = std::clamp(viewCount, 1, static_cast<int>(netproto::kMaxViewsPerObject));
    if (prefab.size() > netproto::kMaxPrefabLength || !netproto::ValueFitsWire(data) || group < 0 || group > 255) {
        NetLog::Error("[NetClient] Instantiate(" + Quoted(prefab) + ") refused: name, group or data out of range.");
        return nullptr;
    }
    std::vector<int32_t> ids;
    if (!AllocateViewIds(viewCount, ids)) {
        NetLog::Error("[NetClient] Instantiate(" + Quoted(prefab) + ") refused: no free view ids left.");
        return nullptr;
    }
    if (!offline) {
        netproto::Instantiate m;
        m.prefab = prefab;
        m.position = position;
        m.rotation = rotation;
        m.group = static_cast<uint8_t>(group);
        m.viewIds = ids;
        m.data = data;
        NetWriter w;
        netproto::Write(w, m);
        if (w.Size() > netproto::kMaxReliableSize) {
            NetLog::Error("[NetClient] Instantiate(" + Quoted(prefab) + ") refused: " + std::to_string(w.Size()) +
                          " bytes is above the limit of " + std::to_string(netproto::kMaxReliableSize) + ".");
            return nullptr;
        }
        // Sent before the object is created here: a call made from `onInstantiate` then follows on
        // the same ordered channel and reaches the server after the object it refers to. The local
        // object does not wait for an answer.
        Send(w, true);
    }
    return CreateObject(prefab, position, rotation, group, data, LocalActor(), ids);
}

bool NetClient::Destroy(int viewId) {
    auto it = objectOfView.find(viewId);
    if (it == objectOfView.end()) {
        NetLog::Error("[NetClient] Destroy(" + std::to_string(viewId) + ") refused: no such networked object.");
        return false;
    }
    // A copy of the pointer, because destroying the object erases the map entry that `it` refers
    // to.
    auto obj = it->second;
    // Any view id of an object leads to the whole object, yet online only the actor that owns it
    // may destroy it; being master is not enough.
    if (!offline && obj->OwnerActor != LocalActor()) {
        NetLog::Error("[NetClient] Destroy(" + std::to_string(viewId) + ") refused: the object belongs to actor " +
                      std::to_string(obj->OwnerActor) + ".");
        return false;
    }
    if (!offline && InRoom()) {
        NetWriter w;
        netproto::Write(w, netproto::Destroy{obj->ViewIds.front()});
        Send(w, true);
    }
    DestroyObjectLocally(obj);
    return true;
}

std::shared_ptr<NetworkView> NetClient::RegisterSceneView(int viewId) {
    // Scene ids fill the block of actor 0, which no player in a room uses, so they cannot collide
    // with ids from `AllocateViewIds`.
    if (viewId <= 0 || viewId >= netproto::kViewIdsPerActor) {
        NetLog::Error("[NetClient] RegisterSceneView(" + std::to_string(viewId) +
                      ") refused: scene view ids are 1 to " + std::to_string(netproto::kViewIdsPerActor - 1) + ".");
        return nullptr;
    }
    auto it = views.find(viewId);
    // Registering an id twice hands out the same view.
    if (it != views.end()) return it->second;
    auto v = std::make_shared<NetworkView>(viewId, 0);
    v->client = this;
    views[viewId] = v;
    auto waiting = sceneStatesWaiting.find(viewId);
    if (waiting != sceneStatesWaiting.end()) {
        // State that arrived before the scene had loaded becomes the view's pending state, with
        // every segment marked as set, and `ApplyPendingStates` delivers it in a later step of
        // `Service`.
        v->pending = std::move(waiting->second);
        v->pendingSet.assign(v->pending.size(), true);
        sceneStatesWaiting.erase(waiting);
    }
    return v;
}

void NetClient::UnregisterSceneView(int viewId) {
    // Views of instantiated objects are left alone; they go with their object through `Destroy`.
    if (viewId <= 0 || viewId >= netproto::kViewIdsPerActor) return;
    auto it = views.find(viewId);
    if (it == views.end()) return;
    it->second->client = nullptr;
    views.erase(it);
}

std::shared_ptr<NetworkView> NetClient::GetView(int viewId) const {
    auto it = views.find(viewId);
    return it == views.end() ? nullptr : it->second;
}

std::shared_ptr<NetInstantiation> NetClient::GetInstantiation(int viewId) const {
    auto it = objectOfView.find(viewId);
    return it == objectOfView.end() ? nullptr : it->second;
}

bool NetClient::Rpc(int viewId, const std::string& method, RpcTarget target, std::vector<NetValue> args) {
    if (!InRoom()) {
        NetLog::Error("[NetClient] RPC " + Quoted(method) + " refused: not in a room.");
        return false;
    }
    if (!views.count(viewId)) {
        NetLog::Error("[NetClient] RPC " + Quoted(method) + " refused: no view " + std::to_string(viewId) + ".");
        return false;
    }
    if (method.empty() || method.size() > netproto::kMaxMethodLength || args.size() > netproto::kMaxRpcArgs ||
        static_cast<uint8_t>(target) > static_cast<uint8_t>(RpcTarget::AllBufferedViaServer) ||
        !netproto::ValueFitsWire(NetValue(args))) {
        NetLog::Error("[NetClient] RPC " + Quoted(method) + " refused: name, target or arguments out of range.");
        return false;
    }
    const int me = LocalActor();
    // `All` runs here at once and is sent to the others, whereas the `ViaServer` targets wait for
    // the server's copy, so the caller runs them in the order the server sends them. A master
    // calling `MasterClient` stays off the network. `Others` offline does nothing and still
    // returns true.
    bool runHere = false, send = true;
    switch (target) {
        case RpcTarget::All:
        case RpcTarget::AllBuffered: runHere = true; break;
        case RpcTarget::MasterClient:
            if (IsMasterClient()) {
                runHere = true;
                send = false;
            }
            break;
        case RpcTarget::AllViaServer:
        case RpcTarget::AllBufferedViaServer:
            // Offline there is no server to come back from.
            runHere = offline;
            break;
        case RpcTarget::Others:
        case RpcTarget::OthersBuffered: break;
    }
    if (offline) send = false;
    if (send) {
        netproto::Rpc m{viewId, method, static_cast<uint8_t>(target), args};
        NetWriter w;
        netproto::Write(w, m);
        // Checked before the local run, so a call that is too large runs nowhere.
        if (w.Size() > netproto::kMaxReliableSize) {
            NetLog::Error("[NetClient] RPC " + Quoted(method) + " refused: " + std::to_string(w.Size()) +
                          " bytes is above the limit.");
            return false;
        }
        Send(w, true);
    }
    // Runs after the send, so whatever the handler itself sends reaches the server behind this
    // call.
    if (runHere) DispatchRpc(viewId, method, args, me);
    return true;
}

void NetClient::DispatchRpc(int viewId, const std::string& method, const std::vector<NetValue>& args, int sender) {
    // Calls made here and calls from the network both end up here. A call may name a view that has
    // been destroyed since; that is logged and dropped.
    auto it = views.find(viewId);
    if (it == views.end()) {
        NetLog::Warning("[NetClient] RPC " + Quoted(method) + " for view " + std::to_string(viewId) +
                        " dropped: no such view.");
        return;
    }
    auto v = it->second;  // the handler may destroy the view
    v->Dispatch(method, args, RpcInfo{sender, viewId});
}

void NetClient::ApplyPendingStates() {
    // Collected first, so applying a state may add or remove views without disturbing the loop
    // over the map.
    std::vector<std::shared_ptr<NetworkView>> ready;
    for (auto& entry : views)
        if (entry.second->HasPending()) ready.push_back(entry.second);
    for (auto& v : ready) v->ApplyPending();
}

void NetClient::SendState() {
    const double now = Now();
    // A frame clock lands on the tick within rounding; do not skip it for that.
    if (now + 1e-6 < nextSerialize) return;
    // At 10 sends a second the interval is 0.1. A send due at 5.0 and made at 5.03 sets the next
    // to 5.1, not 5.13, so small delays do not add up. Made at 5.25 it is more than one interval
    // late, and the next falls at 5.35.
    const double interval = 1.0 / serializationRate;
    // Keep the cadence, but do not try to catch up after a stall.
    nextSerialize = (nextSerialize == 0 || now - nextSerialize > interval) ? now + interval : nextSerialize + interval;

    std::vector<std::vector<uint8_t>> entries;
    std::vector<std::vector<uint8_t>> segments;
    for (auto& [id, v] : views) {
        if (v->observers.empty() || !v->IsMine()) continue;
        v->WriteState(segments);
        NetWriter e;
        e.VarU(static_cast<uint32_t>(id));
        // The count is capped exactly as the loop below is, so the reader finds as many segments
        // as announced.
        e.U8(static_cast<uint8_t>(std::min(segments.size(), netproto::kMaxObservers)));
        for (size_t i = 0; i < segments.size() && i < netproto::kMaxObservers; ++i)
            e.Blob(segments[i].data(), segments[i].size());
        // The 4 leaves at least the 3 bytes that the packing below reserves for its header. An
        // entry that passes here therefore fits into a message by itself, and the packing loop
        // takes at least one entry per round; otherwise it would not end.
        if (e.Size() + 4 > netproto::kMaxUnreliableSize) {
            if (!oversizeLogged[id])
                NetLog::Error("[NetClient] state of view " + std::to_string(id) + " is " + std::to_string(e.Size()) +
                              " bytes, above the " + std::to_string(netproto::kMaxUnreliableSize) +
                              "-byte datagram; not sent.");
            oversizeLogged[id] = true;
            continue;
        }
        entries.push_back(e.Take());
    }
    // Pack whole views into messages of at most one datagram each.
    size_t i = 0;
    while (i < entries.size()) {
        // One byte for the kind and up to two for the count. If the limit were 1200, entries of
        // 500, 400 and 400 would split: 3 + 500 + 400 = 903 fits, another 400 makes 1303, so the
        // third starts the next message.
        size_t size = 1 + 2, count = 0;
        size_t j = i;
        while (j < entries.size() && size + entries[j].size() <= netproto::kMaxUnreliableSize)
            size += entries[j++].size(), ++count;
        NetWriter w(size);
        w.U8(static_cast<uint8_t>(netproto::Msg::State));
        w.VarU(count);
        for (size_t k = i; k < j; ++k) w.Raw(entries[k]);
        // Unreliable on purpose: a lost state is replaced by a later one, and resending it would
        // deliver old values.
        Send(w, false);
        i = j;
    }
}

// ---- incoming messages -----------------------------------------------------------------------
// One handler per message the server sends, Handle<Msg>, named as the server's handlers (server/)
// of the messages they receive; each notes the server handler that sends it. A handler returns false
// for a malformed message before it changes anything; the dispatch logs the drop.

void NetClient::HandleMessage(const std::vector<uint8_t>& bytes) {
    using netproto::Msg;
    NetReader r(bytes);
    const auto kind = static_cast<Msg>(r.U8());
    auto checked = [&](bool wellFormed) {
        if (!wellFormed)
            NetLog::Error("[NetClient] dropped a malformed message of kind " + std::to_string(static_cast<int>(kind)) +
                          ".");
    };
    // Both are needed: while leaving, `room` still exists, but its messages are no longer wanted.
    const bool inRoom = state == ClientState::Joined && room;

    switch (kind) {
        case Msg::Welcome: return checked(HandleWelcome(r));
        case Msg::JoinedLobby: return checked(HandleJoinedLobby(r));
        case Msg::LeftLobby: return checked(HandleLeftLobby(r));
        case Msg::RoomList: return checked(HandleRoomList(r));
        case Msg::LobbyStats: return checked(HandleLobbyStats(r));
        case Msg::OpFailed: return checked(HandleOpFailed(r));
        case Msg::JoinedRoom: return checked(HandleJoinedRoom(r));
        case Msg::LeftRoom: return checked(HandleLeftRoom(r));
        case Msg::ErrorInfo: return checked(HandleErrorInfo(r));
        // The answer to `KeepAlive` and the end of the join burst need no action, but are listed
        // here so they do not count as malformed.
        case Msg::StatsReply:
        case Msg::JoinBurstEnd: return;
        default: break;
    }

    // Everything below belongs to a room; after leaving it is stale.
    if (!inRoom) return;
    switch (kind) {
        case Msg::PlayerJoined: return checked(HandlePlayerJoined(r));
        case Msg::PlayerLeft: return checked(HandlePlayerLeft(r));
        case Msg::MasterSwitched: return checked(HandleMasterSwitched(r));
        case Msg::PlayerPropsChanged: return checked(HandlePlayerPropsChanged(r));
        case Msg::RoomPropsChanged: return checked(HandleRoomPropsChanged(r));
        case Msg::NickChanged: return checked(HandleNickChanged(r));
        case Msg::RoomFlagsChanged: return checked(HandleRoomFlagsChanged(r));
        case Msg::InstantiateEvent: return checked(HandleInstantiateEvent(r));
        case Msg::DestroyEvent: return checked(HandleDestroyEvent(r));
        case Msg::RpcEvent: return checked(HandleRpcEvent(r));
        case Msg::StateEvent: return checked(HandleStateEvent(r));
        // An unknown kind is logged only in a room; outside it was dropped above without a word.
        default: return checked(false);
    }
}

// From the server's HandleHello.
bool NetClient::HandleWelcome(NetReader& r) {
    netproto::Welcome m;
    if (!netproto::Read(r, m)) return false;
    // A well-formed message in the wrong state is ignored and still returns true, since false
    // would log it as malformed. Several handlers below do the same.
    if (state != ClientState::Authenticating) return true;
    userId = m.userId;
    localPlayer->userId = m.userId;
    state = ClientState::ConnectedToMasterServer;
    Raise([](NetCallbacks& t) { t.OnConnectedToMaster(); });
    return true;
}

// From HandleJoinLobby.
bool NetClient::HandleJoinedLobby(NetReader& r) {
    // This message has no body, so leftover bytes mean it is malformed.
    if (!r.AtEnd()) return false;
    // The client may have started to join a room meanwhile; a late answer must not pull `state`
    // back to the lobby.
    if (state != ClientState::JoiningLobby && state != ClientState::ConnectedToMasterServer) return true;
    state = ClientState::JoinedLobby;
    lobbyMember = true;
    Raise([](NetCallbacks& t) { t.OnJoinedLobby(); });
    return true;
}

// From HandleLeaveLobby.
bool NetClient::HandleLeftLobby(NetReader& r) {
    if (!r.AtEnd()) return false;
    // Cleared in any state: if a join is under way, its failure then leads to the master server
    // and not to a lobby already left.
    lobbyMember = false;
    if (state == ClientState::JoinedLobby) state = ClientState::ConnectedToMasterServer;
    Raise([](NetCallbacks& t) { t.OnLeftLobby(); });
    return true;
}

// From HandleJoinLobby (the full list) and the lobby tick (the rooms that changed).
bool NetClient::HandleRoomList(NetReader& r) {
    netproto::RoomList m;
    if (!netproto::Read(r, m)) return false;
    std::vector<RoomInfo> list;
    for (auto& w : m.rooms) {
        RoomInfo i;
        i.Name = w.name;
        i.IsVisible = w.isVisible;
        i.IsOpen = w.isOpen;
        // Entries with this set report rooms that are gone, so a receiver has to remove them
        // instead of adding them.
        i.RemovedFromList = w.removed;
        i.PlayerCount = static_cast<int>(w.playerCount);
        i.MaxPlayers = static_cast<int>(w.maxPlayers);
        i.CustomProperties = w.properties;
        list.push_back(std::move(i));
    }
    Raise([&](NetCallbacks& t) { t.OnRoomListUpdate(list); });
    return true;
}

// From HandleJoinLobby and the lobby tick.
bool NetClient::HandleLobbyStats(NetReader& r) {
    netproto::LobbyStats m;
    if (!netproto::Read(r, m)) return false;
    std::vector<LobbyStatistics> list;
    for (auto& e : m.lobbies) list.push_back({e.name, static_cast<int>(e.peerCount), static_cast<int>(e.roomCount)});
    Raise([&](NetCallbacks& t) { t.OnLobbyStatisticsUpdate(list); });
    return true;
}

// From HandleCreateRoom, HandleJoinRoom and HandleJoinRandomRoom.
bool NetClient::HandleOpFailed(NetReader& r) {
    netproto::OpFailed m;
    if (!netproto::Read(r, m)) return false;
    // Done before the callback, so a receiver can try another room straight from it.
    if (state == ClientState::Joining) state = OutOfRoomState();
    const int16_t code = m.code;
    switch (static_cast<netproto::Op>(m.op)) {
        case netproto::Op::CreateRoom: Raise([&](NetCallbacks& t) { t.OnCreateRoomFailed(code, m.message); }); break;
        case netproto::Op::JoinRoom: Raise([&](NetCallbacks& t) { t.OnJoinRoomFailed(code, m.message); }); break;
        case netproto::Op::JoinRandomRoom:
            Raise([&](NetCallbacks& t) { t.OnJoinRandomFailed(code, m.message); });
            break;
    }
    return true;
}

// From HandleCreateRoom, HandleJoinRoom and HandleJoinRandomRoom: the first message of the join burst.
bool NetClient::HandleJoinedRoom(NetReader& r) {
    netproto::JoinedRoom m;
    if (!netproto::Read(r, m)) return false;
    if (state != ClientState::Joining) return true;
    // Comes before the players, because `AddRoomPlayer` inserts into the room made here.
    EnterRoom(m.created, m.name, static_cast<int>(m.maxPlayers), m.isOpen, m.isVisible, m.publishUserId, m.properties,
              m.lobbyKeys, m.localActor, m.masterActor);
    for (auto& p : m.players) {
        if (p.actor == m.localActor) {
            // The local player is already in the list, so its entry just updates it. An empty user
            // id keeps the one known.
            localPlayer->properties = p.properties;
            if (!p.userId.empty()) localPlayer->userId = p.userId;
        } else {
            AddRoomPlayer(p.actor, p.nickName, p.userId, p.properties);
        }
    }
    // Receivers below must see the right master, so the flags are set once everyone is listed.
    UpdateMasterFlags();
    if (m.created) Raise([](NetCallbacks& t) { t.OnCreatedRoom(); });
    Raise([](NetCallbacks& t) { t.OnJoinedRoom(); });
    return true;
}

// From HandleLeaveRoom.
bool NetClient::HandleLeftRoom(NetReader& r) {
    if (!r.AtEnd()) return false;
    if (state != ClientState::Leaving) return true;
    LeaveRoomLocally();
    // Not the lobby, even if the client joined from there: `EnterRoom` ended that membership, so a
    // game that wants the lobby must join it again.
    state = ClientState::ConnectedToMasterServer;
    Raise([](NetCallbacks& t) { t.OnLeftRoom(); });
    Raise([](NetCallbacks& t) { t.OnConnectedToMaster(); });
    return true;
}

// The server's Refuse: any handler that turns an operation down.
bool NetClient::HandleErrorInfo(NetReader& r) {
    netproto::ErrorInfo m;
    if (!netproto::Read(r, m)) return false;
    // Changes neither the state nor the room; it merely reports.
    NetLog::Warning("[NetClient] the server refused an operation: " + m.message + " (" + std::to_string(m.code) + ")");
    Raise([&](NetCallbacks& t) { t.OnErrorInfo(m.code, m.message); });
    return true;
}

// ---- room messages: only dispatched while in the room they belong to ----

// From HandleJoinRoom and HandleJoinRandomRoom, to the players already in the room.
bool NetClient::HandlePlayerJoined(NetReader& r) {
    netproto::PlayerJoined m;
    if (!netproto::Read(r, m)) return false;
    // A player already listed is not added or announced again.
    if (room->GetPlayer(m.player.actor)) return true;
    auto p = AddRoomPlayer(m.player.actor, m.player.nickName, m.player.userId, m.player.properties);
    Raise([&](NetCallbacks& t) { t.OnPlayerEnteredRoom(p); });
    return true;
}

// From HandleLeaveRoom, or a disconnect.
bool NetClient::HandlePlayerLeft(NetReader& r) {
    netproto::PlayerLeft m;
    if (!netproto::Read(r, m)) return false;
    auto p = room->GetPlayer(m.actor);
    // The client's own leaving is handled by `HandleLeftRoom`, so its own number is skipped here.
    if (!p || p->IsLocal()) return true;
    std::erase(room->players, p);
    // The shared pointer keeps the departed player alive for the callback, which can still read
    // its name and properties.
    p->inRoom = false;
    Raise([&](NetCallbacks& t) { t.OnPlayerLeftRoom(p); });
    return true;
}

// From HandleSetMasterClient, or the master's leaving.
bool NetClient::HandleMasterSwitched(NetReader& r) {
    netproto::MasterSwitched m;
    if (!netproto::Read(r, m)) return false;
    room->masterActor = m.actor;
    UpdateMasterFlags();
    // Null when the new master is not in the list; receivers get it as it is.
    auto p = room->GetPlayer(m.actor);
    Raise([&](NetCallbacks& t) { t.OnMasterClientSwitched(p); });
    return true;
}

// From HandleSetPlayerProps.
bool NetClient::HandlePlayerPropsChanged(NetReader& r) {
    netproto::PlayerPropsChanged m;
    if (!netproto::Read(r, m)) return false;
    auto p = room->GetPlayer(m.actor);
    if (!p) return true;
    // Merged before the callback: receivers find the full new table in the player and just the
    // changes in the argument.
    p->properties.Merge(m.changed);
    Raise([&](NetCallbacks& t) { t.OnPlayerPropertiesUpdate(p, m.changed); });
    return true;
}

// From HandleSetRoomProps.
bool NetClient::HandleRoomPropsChanged(NetReader& r) {
    netproto::RoomPropsChanged m;
    if (!netproto::Read(r, m)) return false;
    room->properties.Merge(m.changed);
    Raise([&](NetCallbacks& t) { t.OnRoomPropertiesUpdate(m.changed); });
    return true;
}

// From HandleSetNickName.
bool NetClient::HandleNickChanged(NetReader& r) {
    netproto::NickChanged m;
    if (!netproto::Read(r, m)) return false;
    auto p = room->GetPlayer(m.actor);
    if (!p) return true;
    p->nickName = m.nickName;
    // The empty table tells receivers that no property changed; an offline `SetNickName` reports
    // the same way.
    Raise([&](NetCallbacks& t) { t.OnPlayerPropertiesUpdate(p, NetHashtable()); });
    return true;
}

// From HandleSetRoomFlags.
bool NetClient::HandleRoomFlagsChanged(NetReader& r) {
    netproto::RoomFlagsChanged m;
    if (!netproto::Read(r, m)) return false;
    // Both flags are taken from the message, whichever of them was changed.
    room->isOpen = m.isOpen;
    room->isVisible = m.isVisible;
    Raise([](NetCallbacks& t) { t.OnRoomPropertiesUpdate(NetHashtable()); });
    return true;
}

// From HandleInstantiate, and the join burst's replay of live objects.
bool NetClient::HandleInstantiateEvent(NetReader& r) {
    netproto::InstantiateEvent m;
    if (!netproto::Read(r, m)) return false;
    for (int32_t id : m.object.viewIds) {
        // The block an id lies in must be its owner's. With blocks of 1000, 2005 passes for actor
        // 2 and is dropped for actor 3; owner 0 is refused because that block holds scene views.
        // Every id is checked before anything is created, so a dropped object leaves nothing
        // behind.
        if (id / netproto::kViewIdsPerActor != m.owner || m.owner <= 0) {
            NetLog::Error("[NetClient] Instantiate of " + Quoted(m.object.prefab) + " dropped: view " +
                          std::to_string(id) + " is not in its owner's range.");
            return true;
        }
        if (views.count(id)) {
            NetLog::Error("[NetClient] Instantiate of " + Quoted(m.object.prefab) + " dropped: view " +
                          std::to_string(id) + " already exists.");
            return true;
        }
    }
    CreateObject(m.object.prefab, m.object.position, m.object.rotation, m.object.group, m.object.data, m.owner,
                 m.object.viewIds);
    // Follows the creation, as `GetView` finds the views only from then on.
    for (auto& s : m.states) {
        auto v = GetView(s.viewId);
        if (v) v->ReceiveState(s.segments);
    }
    return true;
}

// From HandleDestroy, or the owner's leaving.
bool NetClient::HandleDestroyEvent(NetReader& r) {
    netproto::DestroyEvent m;
    if (!netproto::Read(r, m)) return false;
    for (int32_t id : m.viewIds) {
        // Destroying an object removes all its ids, so further ids of the same object find nothing
        // and it is destroyed once.
        auto obj = GetInstantiation(id);
        if (obj) DestroyObjectLocally(obj);
    }
    return true;
}

// From HandleRpc, and the join burst's replay of buffered calls.
bool NetClient::HandleRpcEvent(NetReader& r) {
    netproto::RpcEvent m;
    if (!netproto::Read(r, m)) return false;
    // The sender's number comes with the message; for calls run locally, `Rpc` passes the client's
    // own.
    DispatchRpc(m.viewId, m.method, m.args, m.sender);
    return true;
}

// From HandleState, and the join burst's scene states.
bool NetClient::HandleStateEvent(NetReader& r) {
    netproto::StateEvent m;
    if (!netproto::Read(r, m)) return false;
    for (auto& s : m.views) {
        auto it = views.find(s.viewId);
        // A newer state for the same id replaces the one waiting. Ids beyond the scene block are
        // skipped, for instance a view destroyed while its state was on the way.
        if (it == views.end()) {
            // A scene view whose scene is still loading gets it when it registers.
            if (s.viewId < netproto::kViewIdsPerActor) sceneStatesWaiting[s.viewId] = std::move(s.segments);
            continue;
        }
        // For its own views this client is the source, so an incoming state must not overwrite
        // them.
        if (it->second->IsMine()) continue;
        // Holding the pointer keeps the view alive while it takes in the state, even if it is
        // removed from `views` meanwhile.
        auto v = it->second;
        v->ReceiveState(s.segments);
    }
    return true;
}
