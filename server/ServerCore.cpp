#include "server/ServerCore.h"

#include <algorithm>
#include <cstdio>
#include <list>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/NetReader.h"
#include "net/NetTypes.h"
#include "net/NetWriter.h"

namespace {

using netproto::Msg;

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
};

struct Member {
    uint32_t conn;
    int actor;
    NetHashtable props;
};

struct Object {
    int owner = 0;
    std::vector<int32_t> viewIds;
    std::vector<uint8_t> body;                    // the Instantiate fields as the owner sent them
    std::vector<std::vector<uint8_t>> latest;     // per view: its last state entry, encoded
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

std::string Hex(uint64_t v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llx", digits, static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace

struct ServerCore::Impl {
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

    void Log(const std::string& line) {
        if (config.log) config.log(line);
        else std::fprintf(stderr, "%s\n", line.c_str());
    }

    Client* Get(uint32_t conn) { return conn < clients.size() ? clients[conn].get() : nullptr; }

    // ---- sending ----
    void SendTo(Client& c, const NetWriter& msg) {
        out.Send(c.conn, true, msg.Bytes().data(), msg.Size());
        ++counters.deliveries;
    }
    void SendMany(const std::vector<uint32_t>& to, const NetWriter& msg, bool reliable = true) {
        SendMany(to, msg.Bytes().data(), msg.Size(), reliable);
    }
    void SendMany(const std::vector<uint32_t>& to, const uint8_t* d, size_t n, bool reliable) {
        if (to.empty()) return;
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
    void ToOthers(Room& r, uint32_t except, const NetWriter& msg) { SendMany(Others(r, except), msg); }

    void Kick(Client& c, DisconnectCause cause, const std::string& why) {
        if (c.kicked) return;
        Log("[RoomServer] disconnecting client " + std::to_string(c.conn) + " (" + DisconnectCauseName(cause) +
            "): " + why);
        ++counters.kicked;
        Drop(c);
        c.kicked = true;
        out.Disconnect(c.conn, static_cast<uint32_t>(cause));
    }

    void Refuse(Client& c, int16_t code, const std::string& message) {
        ++counters.refused;
        w.Clear();
        netproto::Write(w, netproto::ErrorInfo{code, message});
        SendTo(c, w);
    }

    void OpFailed(Client& c, netproto::Op op, int16_t code, const std::string& message) {
        ++counters.refused;
        w.Clear();
        netproto::Write(w, netproto::OpFailed{static_cast<uint8_t>(op), code, message});
        SendTo(c, w);
    }

    // ---- lobby ----
    Lobby& LobbyFor(const std::string& version) {
        auto& l = lobbies[version];
        if (!l) {
            l = std::make_unique<Lobby>();
            l->version = version;
        }
        return *l;
    }

    void MarkDirty(Room& r) {
        auto& d = r.lobby->dirty;
        if (std::find(d.begin(), d.end(), r.name) == d.end()) d.push_back(r.name);
        r.lobby->statsDirty = true;
    }

    netproto::RoomInfoWire Listing(const Room& r) {
        netproto::RoomInfoWire i;
        i.name = r.name;
        i.removed = !r.visible;
        i.isVisible = r.visible;
        i.isOpen = r.open;
        i.playerCount = static_cast<uint32_t>(r.members.size());
        i.maxPlayers = r.maxPlayers;
        for (const auto& k : r.lobbyKeys)
            if (const NetValue* v = r.props.Find(k)) i.properties.Set(k, *v);
        return i;
    }

    void SendLobbyStats(Lobby& l, const std::vector<uint32_t>& to) {
        netproto::LobbyStats s;
        s.lobbies.push_back({"", static_cast<uint32_t>(l.peers), static_cast<uint32_t>(l.rooms.size())});
        w.Clear();
        netproto::Write(w, s);
        SendMany(to, w);
    }

    void StopListening(Client& c) {
        if (!c.listening || !c.lobby) return;
        std::erase(c.lobby->listeners, c.conn);
        c.listening = false;
    }

    void FlushLobbies() {
        for (auto& [version, l] : lobbies) {
            if (!l->dirty.empty() && !l->listeners.empty()) {
                netproto::RoomList list;
                for (const auto& name : l->dirty) {
                    auto it = l->rooms.find(name);
                    if (it == l->rooms.end()) {
                        netproto::RoomInfoWire gone;
                        gone.name = name;
                        gone.removed = true;
                        gone.isVisible = false;
                        list.rooms.push_back(std::move(gone));
                    } else {
                        list.rooms.push_back(Listing(*it->second));
                    }
                }
                w.Clear();
                netproto::Write(w, list);
                SendMany(l->listeners, w);
            }
            l->dirty.clear();
            if (l->statsDirty && !l->listeners.empty()) SendLobbyStats(*l, l->listeners);
            l->statsDirty = false;
        }
    }

    // ---- rooms ----
    netproto::PlayerWire Wire(const Room& r, const Member& m, bool forSelf) {
        const Client* c = Get(m.conn);
        netproto::PlayerWire p;
        p.actor = m.actor;
        p.nickName = c ? c->nick : "";
        if (c && (r.publishUserId || forSelf)) p.userId = c->userId;
        p.properties = m.props;
        return p;
    }

    void Join(Client& c, Room& r, bool created, const NetHashtable& playerProps) {
        StopListening(c);
        Member m{c.conn, r.nextActor++, playerProps};
        c.room = &r;
        c.actor = m.actor;
        r.members.push_back(std::move(m));
        r.conns.push_back(c.conn);
        if (r.master == 0) r.master = c.actor;
        MarkDirty(r);

        // The burst: room and players, live objects with their last state, scene state, buffered
        // RPCs in order. Nothing the room does later can come before it on this ordered channel.
        netproto::JoinedRoom j;
        j.created = created;
        j.name = r.name;
        j.maxPlayers = r.maxPlayers;
        j.isOpen = r.open;
        j.isVisible = r.visible;
        j.publishUserId = r.publishUserId;
        j.properties = r.props;
        j.lobbyKeys = r.lobbyKeys;
        j.localActor = c.actor;
        j.masterActor = r.master;
        for (const auto& mem : r.members) j.players.push_back(Wire(r, mem, mem.conn == c.conn));
        w.Clear();
        netproto::Write(w, j);
        SendTo(c, w);

        for (const auto& obj : r.objects) {
            w.Clear();
            w.U8(static_cast<uint8_t>(Msg::InstantiateEvent));
            w.VarU(static_cast<uint32_t>(obj.owner));
            w.Raw(obj.body);
            size_t n = 0;
            for (const auto& s : obj.latest) n += s.empty() ? 0 : 1;
            w.VarU(n);
            for (const auto& s : obj.latest) w.Raw(s);
            SendTo(c, w);
        }
        if (!r.sceneStates.empty()) {
            w.Clear();
            w.U8(static_cast<uint8_t>(Msg::StateEvent));
            w.VarU(static_cast<uint32_t>(r.master));
            w.VarU(r.sceneStates.size());
            for (const auto& [id, entry] : r.sceneStates) w.Raw(entry);
            SendTo(c, w);
        }
        for (const auto& b : r.buffered) {
            out.Send(c.conn, true, b.event.data(), b.event.size());
            ++counters.deliveries;
        }
        w.Clear();
        netproto::WriteEmpty(w, Msg::JoinBurstEnd);
        SendTo(c, w);

        if (!created) {
            w.Clear();
            netproto::Write(w, netproto::PlayerJoined{Wire(r, r.members.back(), false)});
            ToOthers(r, c.conn, w);
        }
    }

    void RemoveObject(Room& r, std::list<Object>::iterator it) {
        for (int32_t id : it->viewIds) r.objectOfView.erase(id);
        if (Member* m = r.Find(it->owner))
            if (Client* owner = Get(m->conn))
                std::erase_if(owner->views, [&](const auto& v) { return v.second == &*it; });
        std::erase_if(r.buffered, [&](const Buffered& b) {
            return std::find(it->viewIds.begin(), it->viewIds.end(), b.viewId) != it->viewIds.end();
        });
        r.objects.erase(it);
    }

    // Takes the client out of its room: the others see it leave, its objects go and its buffered
    // RPCs with them, and the master role moves on if it held it.
    void LeaveRoom(Client& c) {
        Room* rp = c.room;
        if (!rp) return;
        Room& r = *rp;
        const int actor = c.actor;
        c.room = nullptr;
        c.actor = 0;
        c.views.clear();
        for (size_t i = 0; i < r.members.size(); ++i) {
            if (r.members[i].conn == c.conn) {
                r.members.erase(r.members.begin() + static_cast<long>(i));
                r.conns.erase(r.conns.begin() + static_cast<long>(i));
                break;
            }
        }
        if (r.members.empty()) {
            Lobby* l = r.lobby;
            const std::string name = r.name;
            l->rooms.erase(name);
            --roomCount;
            auto& d = l->dirty;
            if (std::find(d.begin(), d.end(), name) == d.end()) d.push_back(name);
            l->statsDirty = true;
            return;
        }
        w.Clear();
        netproto::Write(w, netproto::PlayerLeft{actor});
        ToRoom(r, w);

        netproto::DestroyEvent gone;
        for (auto it = r.objects.begin(); it != r.objects.end();) {
            auto next = std::next(it);
            if (it->owner == actor) {
                gone.viewIds.insert(gone.viewIds.end(), it->viewIds.begin(), it->viewIds.end());
                RemoveObject(r, it);
            }
            it = next;
        }
        std::erase_if(r.buffered, [&](const Buffered& b) { return b.sender == actor; });
        if (!gone.viewIds.empty()) {
            w.Clear();
            netproto::Write(w, gone);
            ToRoom(r, w);
        }
        if (r.master == actor) {
            r.master = r.members.front().actor;  // members are in actor order
            r.sceneStates.clear();
            w.Clear();
            netproto::Write(w, netproto::MasterSwitched{r.master});
            ToRoom(r, w);
        }
        MarkDirty(r);
    }

    // Everything a leaving or kicked client held.
    void Drop(Client& c) {
        LeaveRoom(c);
        StopListening(c);
        if (c.ready) --readyCount;
        if (c.ready && c.lobby) {
            --c.lobby->peers;
            c.lobby->statsDirty = true;
        }
        c.ready = false;
        c.lobby = nullptr;
    }

    // ---- message handlers ----
    void OnHello(Client& c, NetReader& r) {
        netproto::Hello m;
        if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed hello");
        if (c.ready) return Kick(c, DisconnectCause::DisconnectByServerLogic, "second hello");
        if (m.protocolVersion != netproto::kProtocolVersion || m.appId != config.appId)
            return Kick(c, DisconnectCause::InvalidAuthentication,
                        "protocol " + std::to_string(m.protocolVersion) + ", app id \"" + m.appId + "\"");
        if (readyCount >= static_cast<size_t>(config.maxClients))
            return Kick(c, DisconnectCause::MaxCcuReached, "the server is full");
        c.ready = true;
        ++readyCount;
        c.gameVersion = m.gameVersion;
        c.nick = m.nickName;
        c.userId = m.userId.empty() ? Hex(rng(), 8) + Hex(++idCounter, 8) : m.userId;
        c.lobby = &LobbyFor(m.gameVersion);
        ++c.lobby->peers;
        c.lobby->statsDirty = true;
        w.Clear();
        netproto::Write(w, netproto::Welcome{c.userId});
        SendTo(c, w);
    }

    void OnJoinLobby(Client& c) {
        if (c.room) return Refuse(c, ReturnCode::OperationNotAllowedInCurrentState, "JoinLobby while in a room");
        Lobby& l = *c.lobby;
        if (!c.listening) {
            l.listeners.push_back(c.conn);
            c.listening = true;
        }
        w.Clear();
        netproto::WriteEmpty(w, Msg::JoinedLobby);
        SendTo(c, w);
        netproto::RoomList list;
        list.full = true;
        for (const auto& [name, room] : l.rooms)
            if (room->visible) list.rooms.push_back(Listing(*room));
        w.Clear();
        netproto::Write(w, list);
        SendTo(c, w);
        std::vector<uint32_t> one{c.conn};
        SendLobbyStats(l, one);
    }

    void OnLeaveLobby(Client& c) {
        StopListening(c);
        w.Clear();
        netproto::WriteEmpty(w, Msg::LeftLobby);
        SendTo(c, w);
    }

    void OnCreateRoom(Client& c, NetReader& r) {
        netproto::CreateRoom m;
        if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed create");
        if (c.room)
            return OpFailed(c, netproto::Op::CreateRoom, ReturnCode::OperationNotAllowedInCurrentState,
                            "Operation not allowed in current state");
        Lobby& l = *c.lobby;
        std::string name = m.name;
        if (name.empty())
            do name = Hex(rng(), 16);
            while (l.rooms.count(name));
        if (l.rooms.count(name))
            return OpFailed(c, netproto::Op::CreateRoom, ReturnCode::GameIdAlreadyExists,
                            "A game with the specified id already exist.");
        auto room = std::make_unique<Room>();
        room->name = name;
        room->lobby = &l;
        room->maxPlayers = m.maxPlayers == 0 ? 0 : std::min(m.maxPlayers, config.limits.maxPlayersPerRoom);
        room->open = m.isOpen;
        room->visible = m.isVisible;
        room->publishUserId = m.publishUserId;
        room->props = m.properties;
        room->lobbyKeys = m.lobbyKeys;
        room->secret = m.joinSecret;
        Room& ref = *room;
        l.rooms[name] = std::move(room);
        ++roomCount;
        Join(c, ref, true, m.playerProperties);
    }

    // Why a client may not join, or 0.
    int16_t CannotJoin(const Room& r, const std::string& secret, std::string& message) {
        if (!r.open) {
            message = "Game closed";
            return ReturnCode::GameClosed;
        }
        uint32_t cap = r.maxPlayers == 0 ? config.limits.maxPlayersPerRoom : r.maxPlayers;
        if (r.members.size() >= cap) {
            message = "Game full";
            return ReturnCode::GameFull;
        }
        if (r.secret != secret) {
            message = "Wrong join secret";
            return ReturnCode::WrongJoinSecret;
        }
        return 0;
    }

    void OnJoinRoom(Client& c, NetReader& r) {
        netproto::JoinRoom m;
        if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed join");
        if (c.room)
            return OpFailed(c, netproto::Op::JoinRoom, ReturnCode::OperationNotAllowedInCurrentState,
                            "Operation not allowed in current state");
        auto it = c.lobby->rooms.find(m.name);
        if (it == c.lobby->rooms.end())
            return OpFailed(c, netproto::Op::JoinRoom, ReturnCode::GameDoesNotExist, "Game does not exist");
        std::string message;
        if (int16_t code = CannotJoin(*it->second, m.joinSecret, message))
            return OpFailed(c, netproto::Op::JoinRoom, code, message);
        Join(c, *it->second, false, m.playerProperties);
    }

    void OnJoinRandomRoom(Client& c, NetReader& r) {
        netproto::JoinRandomRoom m;
        if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed join random");
        if (c.room)
            return OpFailed(c, netproto::Op::JoinRandomRoom, ReturnCode::OperationNotAllowedInCurrentState,
                            "Operation not allowed in current state");
        std::string message;
        for (auto& [name, room] : c.lobby->rooms) {
            // Rooms with a secret are never matched at random.
            if (room->visible && room->secret.empty() && CannotJoin(*room, "", message) == 0)
                return Join(c, *room, false, m.playerProperties);
        }
        OpFailed(c, netproto::Op::JoinRandomRoom, ReturnCode::NoRandomMatchFound, "No match found");
    }

    void OnLeaveRoom(Client& c) {
        LeaveRoom(c);
        w.Clear();
        netproto::WriteEmpty(w, Msg::LeftRoom);
        SendTo(c, w);
    }

    void OnSetPlayerProps(Client& c, NetReader& r) {
        netproto::SetPlayerProps m;
        if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed player properties");
        if (!c.room) return Refuse(c, ReturnCode::OperationNotAllowedInCurrentState, "Not in a room");
        if (m.actor != c.actor)
            return Refuse(c, ReturnCode::OperationDenied,
                          "Properties of actor " + std::to_string(m.actor) + " are not yours to set");
        Member* me = c.room->Find(c.actor);
        NetHashtable merged = me->props;
        merged.Merge(m.properties);
        if (merged.Size() > netproto::kMaxTableEntries)
            return Refuse(c, ReturnCode::InvalidOperation, "Too many player properties");
        me->props = std::move(merged);
        w.Clear();
        netproto::Write(w, netproto::PlayerPropsChanged{c.actor, m.properties});
        ToRoom(*c.room, w);
    }

    void OnSetRoomProps(Client& c, NetReader& r) {
        netproto::SetRoomProps m;
        if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed room properties");
        if (!c.room) return Refuse(c, ReturnCode::OperationNotAllowedInCurrentState, "Not in a room");
        Room& room = *c.room;
        NetHashtable merged = room.props;
        merged.Merge(m.properties);
        if (merged.Size() > netproto::kMaxTableEntries)
            return Refuse(c, ReturnCode::InvalidOperation, "Too many room properties");
        room.props = std::move(merged);
        w.Clear();
        netproto::Write(w, netproto::RoomPropsChanged{m.properties});
        ToRoom(room, w);
        for (const auto& e : m.properties) {
            if (std::find(room.lobbyKeys.begin(), room.lobbyKeys.end(), e.first) != room.lobbyKeys.end()) {
                MarkDirty(room);
                break;
            }
        }
    }

    void OnSetNickName(Client& c, NetReader& r) {
        netproto::SetNickName m;
        if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed nick name");
        c.nick = m.nickName;
        if (!c.room) return;
        w.Clear();
        netproto::Write(w, netproto::NickChanged{c.actor, c.nick});
        ToRoom(*c.room, w);
    }

    void OnSetRoomFlags(Client& c, NetReader& r) {
        netproto::SetRoomFlags m;
        if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed room flags");
        if (!c.room) return Refuse(c, ReturnCode::OperationNotAllowedInCurrentState, "Not in a room");
        Room& room = *c.room;
        if (m.setOpen) room.open = m.isOpen;
        if (m.setVisible) room.visible = m.isVisible;
        w.Clear();
        netproto::Write(w, netproto::RoomFlagsChanged{room.open, room.visible});
        ToRoom(room, w);
        MarkDirty(room);
    }

    void OnSetMasterClient(Client& c, NetReader& r) {
        netproto::SetMasterClient m;
        if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed master switch");
        if (!c.room) return Refuse(c, ReturnCode::OperationNotAllowedInCurrentState, "Not in a room");
        Room& room = *c.room;
        if (room.master != c.actor) return Refuse(c, ReturnCode::OperationDenied, "Only the master client may hand over");
        if (!room.Find(m.actor)) return Refuse(c, ReturnCode::InvalidOperation, "No such player");
        if (room.master == m.actor) return;
        room.master = m.actor;
        room.sceneStates.clear();
        w.Clear();
        netproto::Write(w, netproto::MasterSwitched{m.actor});
        ToRoom(room, w);
    }

    void OnInstantiate(Client& c, NetReader& r) {
        const uint8_t* body = r.Cursor();
        netproto::Instantiate m;
        if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed instantiate");
        if (!c.room) return Refuse(c, ReturnCode::OperationNotAllowedInCurrentState, "Not in a room");
        Room& room = *c.room;
        const int32_t lo = c.actor * netproto::kViewIdsPerActor + 1;
        const int32_t hi = c.actor * netproto::kViewIdsPerActor + netproto::kViewIdsPerActor - 1;
        for (size_t i = 0; i < m.viewIds.size(); ++i) {
            int32_t id = m.viewIds[i];
            bool dup = std::find(m.viewIds.begin(), m.viewIds.begin() + static_cast<long>(i), id) !=
                       m.viewIds.begin() + static_cast<long>(i);
            if (id < lo || id > hi || dup)
                return Refuse(c, ReturnCode::OperationDenied,
                              "Instantiate refused: view id " + std::to_string(id) + " is not yours to use");
            if (room.objectOfView.count(id))
                return Refuse(c, ReturnCode::InvalidOperation,
                              "Instantiate refused: view id " + std::to_string(id) + " is in use");
        }
        Object obj;
        obj.owner = c.actor;
        obj.viewIds = m.viewIds;
        obj.body.assign(body, r.Cursor());
        obj.latest.resize(m.viewIds.size());
        room.objects.push_back(std::move(obj));
        auto it = std::prev(room.objects.end());
        for (int32_t id : it->viewIds) {
            room.objectOfView[id] = it;
            c.views.emplace_back(id, &*it);
        }
        w.Clear();
        w.U8(static_cast<uint8_t>(Msg::InstantiateEvent));
        w.VarU(static_cast<uint32_t>(c.actor));
        w.Raw(it->body);
        w.VarU(0);
        ToOthers(room, c.conn, w);
    }

    void OnDestroy(Client& c, NetReader& r) {
        netproto::Destroy m;
        if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed destroy");
        if (!c.room) return Refuse(c, ReturnCode::OperationNotAllowedInCurrentState, "Not in a room");
        Room& room = *c.room;
        auto found = room.objectOfView.find(m.viewId);
        if (found == room.objectOfView.end())
            return Refuse(c, ReturnCode::InvalidOperation, "Destroy refused: no object has view " + std::to_string(m.viewId));
        auto it = found->second;
        if (it->owner != c.actor)
            return Refuse(c, ReturnCode::OperationDenied,
                          "Destroy refused: view " + std::to_string(m.viewId) + " belongs to actor " +
                              std::to_string(it->owner));
        netproto::DestroyEvent e{it->viewIds};
        RemoveObject(room, it);
        w.Clear();
        netproto::Write(w, e);
        ToOthers(room, c.conn, w);
    }

    void OnRpc(Client& c, NetReader& r) {
        // Header fields are read; the arguments are checked and relayed as they came.
        uint32_t viewId = r.VarU32(0x7FFFFFFF);
        const uint8_t* methodStart = r.Cursor();
        std::string method;
        r.Str(method, netproto::kMaxMethodLength);
        const uint8_t* methodEnd = r.Cursor();
        uint8_t target = r.U8();
        const uint8_t* args = r.Cursor();
        uint32_t count = r.VarU32(netproto::kMaxRpcArgs);
        for (uint32_t i = 0; r.Ok() && i < count; ++i) r.SkipValue();
        if (!r.Ok() || !r.AtEnd() || method.empty() || target > static_cast<uint8_t>(RpcTarget::AllBufferedViaServer))
            return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed rpc");
        if (!c.room) return;  // racing a leave; nothing to do
        Room& room = *c.room;
        const uint8_t* argsEnd = r.Cursor();

        w.Clear();
        w.U8(static_cast<uint8_t>(Msg::RpcEvent));
        w.VarU(static_cast<uint32_t>(c.actor));
        w.VarU(viewId);
        w.Raw(methodStart, static_cast<size_t>(methodEnd - methodStart));
        w.U8(target);
        w.Raw(args, static_cast<size_t>(argsEnd - args));

        const auto t = static_cast<RpcTarget>(target);
        switch (t) {
            case RpcTarget::All:
            case RpcTarget::Others:
            case RpcTarget::AllBuffered:
            case RpcTarget::OthersBuffered: ToOthers(room, c.conn, w); break;
            case RpcTarget::MasterClient:
                if (room.master != c.actor)
                    if (Member* m = room.Find(room.master)) {
                        out.Send(m->conn, true, w.Bytes().data(), w.Size());
                        ++counters.deliveries;
                    }
                break;
            case RpcTarget::AllViaServer:
            case RpcTarget::AllBufferedViaServer: ToRoom(room, w); break;
        }
        const bool buffered = t == RpcTarget::AllBuffered || t == RpcTarget::OthersBuffered ||
                              t == RpcTarget::AllBufferedViaServer;
        if (!buffered) return;
        // Only calls on live views are kept: replaying one for a view that is gone reaches nobody.
        const bool live = static_cast<int32_t>(viewId) < netproto::kViewIdsPerActor
                              ? viewId > 0
                              : room.objectOfView.count(static_cast<int32_t>(viewId)) != 0;
        if (!live) return;
        if (room.buffered.size() >= config.limits.maxBufferedRpcsPerRoom) {
            if (!room.bufferFullReported)
                Refuse(c, ReturnCode::InvalidOperation, "The room's RPC buffer is full; the call was not kept");
            room.bufferFullReported = true;
            return;
        }
        room.buffered.push_back({c.actor, static_cast<int32_t>(viewId), w.Bytes()});
    }

    void OnState(Client& c, const uint8_t* data, size_t size, NetReader& r) {
        // Entries are checked in place; when every one is the sender's, the message is relayed as it
        // came behind the sender's actor number.
        struct Span {
            const uint8_t* start;
            const uint8_t* end;
            int32_t viewId;
            Object* object;
            bool ok;
        };
        Span spans[64];
        size_t nSpans = 0;
        uint32_t n = r.VarU32(64);
        Room* room = c.room;
        bool allOk = true;
        for (uint32_t i = 0; r.Ok() && i < n; ++i) {
            const uint8_t* start = r.Cursor();
            int32_t viewId = static_cast<int32_t>(r.VarU32(0x7FFFFFFF));
            uint8_t segs = r.U8();
            if (segs > netproto::kMaxObservers) r.Fail();
            for (uint8_t s = 0; r.Ok() && s < segs; ++s) {
                const uint8_t* seg;
                size_t len;
                if (!r.BlobView(seg, len)) break;
                NetReader inner(seg, len);
                while (inner.Ok() && !inner.AtEnd()) inner.SkipValue();
                if (!inner.Ok()) r.Fail();
            }
            if (!r.Ok()) break;
            bool ok = false;
            Object* obj = nullptr;
            if (room) {
                if (viewId > 0 && viewId < netproto::kViewIdsPerActor) {
                    ok = room->master == c.actor;
                } else {
                    for (const auto& v : c.views)
                        if (v.first == viewId) obj = v.second;
                    ok = obj != nullptr;
                }
            }
            spans[nSpans++] = {start, r.Cursor(), viewId, obj, ok};
            allOk = allOk && ok;
        }
        if (!r.Ok() || !r.AtEnd()) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed state");
        if (!room) return;

        for (size_t i = 0; i < nSpans; ++i) {
            const Span& s = spans[i];
            if (!s.ok) {
                ++counters.statesDropped;
                continue;
            }
            if (s.viewId < netproto::kViewIdsPerActor) {
                room->sceneStates[s.viewId].assign(s.start, s.end);
            } else {
                Object& obj = *s.object;
                for (size_t v = 0; v < obj.viewIds.size(); ++v)
                    if (obj.viewIds[v] == s.viewId) obj.latest[v].assign(s.start, s.end);
            }
        }
        if (room->conns.size() < 2) return;
        w.Clear();
        w.U8(static_cast<uint8_t>(Msg::StateEvent));
        w.VarU(static_cast<uint32_t>(c.actor));
        if (allOk) {
            w.Raw(data + 1, size - 1);
        } else {
            size_t good = 0;
            for (size_t i = 0; i < nSpans; ++i) good += spans[i].ok ? 1 : 0;
            if (good == 0) return;
            w.VarU(good);
            for (size_t i = 0; i < nSpans; ++i)
                if (spans[i].ok) w.Raw(spans[i].start, static_cast<size_t>(spans[i].end - spans[i].start));
        }
        SendMany(Others(*room, c.conn), w.Bytes().data(), w.Size(), false);
    }

    void OnStatsRequest(Client& c) {
        netproto::StatsReply s;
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

    void Receive(Client& c, bool reliable, const uint8_t* data, size_t size, double now) {
        ++counters.messagesIn;
        if (c.kicked) return;
        const ServerLimits& lim = config.limits;
        if (reliable && size > lim.maxReliableSize)
            return Kick(c, DisconnectCause::DisconnectByOperationLimit,
                        "reliable message of " + std::to_string(size) + " bytes");
        if (!reliable && size > lim.maxUnreliableSize)
            return Kick(c, DisconnectCause::DisconnectByOperationLimit,
                        "unreliable message of " + std::to_string(size) + " bytes");
        if (!(reliable ? c.reliable : c.unreliable).Take(1, now) || !c.bytes.Take(static_cast<double>(size), now))
            return Kick(c, DisconnectCause::DisconnectByOperationLimit, "message rate");

        NetReader r(data, size);
        const auto kind = static_cast<Msg>(r.U8());
        if (!r.Ok()) return Kick(c, DisconnectCause::DisconnectByServerLogic, "empty message");
        if (!c.ready && kind != Msg::Hello)
            return Kick(c, DisconnectCause::DisconnectByServerLogic, "message before hello");
        auto empty = [&](void (Impl::*handler)(Client&)) {
            if (!r.AtEnd()) return Kick(c, DisconnectCause::DisconnectByServerLogic, "trailing bytes");
            (this->*handler)(c);
        };
        switch (kind) {
            case Msg::Hello: return OnHello(c, r);
            case Msg::JoinLobby: return empty(&Impl::OnJoinLobby);
            case Msg::LeaveLobby: return empty(&Impl::OnLeaveLobby);
            case Msg::CreateRoom: return OnCreateRoom(c, r);
            case Msg::JoinRoom: return OnJoinRoom(c, r);
            case Msg::JoinRandomRoom: return OnJoinRandomRoom(c, r);
            case Msg::LeaveRoom: return empty(&Impl::OnLeaveRoom);
            case Msg::SetPlayerProps: return OnSetPlayerProps(c, r);
            case Msg::SetRoomProps: return OnSetRoomProps(c, r);
            case Msg::SetNickName: return OnSetNickName(c, r);
            case Msg::Instantiate: return OnInstantiate(c, r);
            case Msg::Destroy: return OnDestroy(c, r);
            case Msg::Rpc: return OnRpc(c, r);
            case Msg::State: return OnState(c, data, size, r);
            case Msg::SetRoomFlags: return OnSetRoomFlags(c, r);
            case Msg::SetMasterClient: return OnSetMasterClient(c, r);
            case Msg::StatsRequest: return empty(&Impl::OnStatsRequest);
            default: return Kick(c, DisconnectCause::DisconnectByServerLogic, "unknown message kind " + std::to_string(data[0]));
        }
    }
};

ServerCore::ServerCore(const ServerConfig& config, ServerOutput& out) : impl(std::make_unique<Impl>(config, out)) {}
ServerCore::~ServerCore() = default;

void ServerCore::OnConnect(uint32_t conn, double now) {
    auto& cs = impl->clients;
    if (conn >= cs.size()) cs.resize(conn + 1);
    auto c = std::make_unique<Client>();
    c->conn = conn;
    const ServerLimits& l = impl->config.limits;
    c->reliable.Init(l.reliablePerSecond, l.reliableBurst, now);
    c->unreliable.Init(l.unreliablePerSecond, l.unreliableBurst, now);
    c->bytes.Init(l.bytesPerSecond, l.bytesBurst, now);
    if (!cs[conn]) ++impl->clientCount;
    cs[conn] = std::move(c);
}

void ServerCore::OnDisconnect(uint32_t conn) {
    Client* c = impl->Get(conn);
    if (!c) return;
    impl->Drop(*c);
    impl->clients[conn].reset();
    --impl->clientCount;
}

void ServerCore::OnReceive(uint32_t conn, bool reliable, const uint8_t* data, size_t size, double now) {
    Client* c = impl->Get(conn);
    if (c) impl->Receive(*c, reliable, data, size, now);
}

void ServerCore::Tick(double now) {
    if (now < impl->nextLobbyFlush) return;
    impl->nextLobbyFlush = now + impl->config.lobbyUpdateInterval;
    impl->FlushLobbies();
}

size_t ServerCore::ClientCount() const { return impl->clientCount; }
size_t ServerCore::RoomCount() const { return impl->roomCount; }
const ServerCounters& ServerCore::Counters() const { return impl->counters; }

void ServerCore::SetStatsSource(std::function<double()> cpu, std::function<double()> wall) {
    impl->cpuSeconds = std::move(cpu);
    impl->wallSeconds = std::move(wall);
}
