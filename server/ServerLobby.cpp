// The lobby side of ServerCore: one lobby per game version, its room list and the updates sent to
// clients listening to it, lobby statistics, and creating and joining rooms (the join checks). What
// joining does inside the room is ServerRoom.cpp's Join.
#include <algorithm>
#include <string>
#include <vector>

#include "net/NetReader.h"
#include "server/internal/ServerCoreImpl.h"

using netproto::Msg;
using servercore::Hex;

// ---- size checks ----
bool ServerCore::Impl::Fits(const NetWriter& msg, const char* what, uint32_t conn) {
    // A message of exactly the maximum size still passes. A larger one is logged and withheld
    // whole, never cut; conn serves only the log line.
    if (msg.Size() <= netproto::kMaxServerMessageSize) return true;
    Log("[RoomServer] not sending " + std::string(what) + " of " + std::to_string(msg.Size()) + " bytes to client " +
        std::to_string(conn) + ": above " + std::to_string(netproto::kMaxServerMessageSize));
    return false;
}

// False tells the caller that the client received nothing, so it can react instead of assuming
// delivery.
bool ServerCore::Impl::SendChecked(Client& c, const NetWriter& msg, const char* what) {
    if (!Fits(msg, what, c.conn)) return false;
    SendTo(c, msg);
    return true;
}

// Measures by encoding into a scratch writer, so the result is the table's encoded size, at the
// price of a full encode per call.
size_t ServerCore::Impl::TableBytes(const NetHashtable& t) {
    NetWriter tmp;
    tmp.Table(t);
    return tmp.Size();
}

size_t ServerCore::Impl::ListingBytes(const NetHashtable& props, const std::vector<std::string>& lobbyKeys) {
    NetHashtable listed;
    // Keys with no matching property are skipped, as in Listing, so the size measured is that of
    // the properties the room list will carry.
    for (const auto& k : lobbyKeys)
        if (const NetValue* v = props.Find(k)) listed.Set(k, *v);
    return TableBytes(listed);
}

servercore::Lobby& ServerCore::Impl::LobbyFor(const std::string& version) {
    // Indexing inserts a null pointer for a new version, which is filled below. Lobbies live on
    // the heap, so the pointers that clients and rooms hold stay valid while the map changes.
    auto& l = lobbies[version];
    if (!l) {
        l = std::make_unique<Lobby>();
        l->version = version;
    }
    return *l;
}

void ServerCore::Impl::MarkDirty(Room& r) {
    auto& d = r.lobby->dirty;
    // Names are kept instead of room pointers, so a room that is gone by the next flush can still
    // be announced as removed. The search keeps each name once however often the room changes
    // between flushes.
    if (std::find(d.begin(), d.end(), r.name) == d.end()) d.push_back(r.name);
    r.lobby->statsDirty = true;
}

// Why a new room's or a joiner's properties are refused, or null.
const char* ServerCore::Impl::PropertiesTooBig(const NetHashtable& room, const std::vector<std::string>& lobbyKeys,
                                               const NetHashtable& player) {
    // The published subset has its own cap on top of the whole table's, because it is repeated in
    // room lists to the lobby's listeners.
    if (TableBytes(room) > netproto::kMaxRoomPropertyBytes) return "Too many room property bytes";
    if (ListingBytes(room, lobbyKeys) > netproto::kMaxListingPropertyBytes)
        return "Too many lobby-published property bytes";
    if (TableBytes(player) > netproto::kMaxPlayerPropertyBytes) return "Too many player property bytes";
    return nullptr;
}

netproto::RoomInfoWire ServerCore::Impl::Listing(const Room& r) {
    netproto::RoomInfoWire i;
    i.name = r.name;
    // A hidden room is listed as removed, so a listener that saw it while it was visible is told
    // to take it off its list.
    i.removed = !r.visible;
    i.isVisible = r.visible;
    i.isOpen = r.open;
    i.playerCount = static_cast<uint32_t>(r.members.size());
    i.maxPlayers = r.maxPlayers;
    for (const auto& k : r.lobbyKeys)
        if (const NetValue* v = r.props.Find(k)) i.properties.Set(k, *v);
    return i;
}

void ServerCore::Impl::SendLobbyStats(Lobby& l, const std::vector<uint32_t>& to) {
    netproto::LobbyStats s;
    // The room count includes hidden rooms, so it can exceed the number of rooms a client sees
    // listed.
    s.lobbies.push_back({"", static_cast<uint32_t>(l.peers), static_cast<uint32_t>(l.rooms.size())});
    w.Clear();
    netproto::Write(w, s);
    SendMany(to, w);
}

void ServerCore::Impl::StopListening(Client& c) {
    // The listening flag mirrors membership in the lobby's listeners, so repeated calls are
    // harmless.
    if (!c.listening || !c.lobby) return;
    std::erase(c.lobby->listeners, c.conn);
    c.listening = false;
}

// Cut into messages of about kSplitMessageSize: the first carries `full`, the rest add to it, so a
// client that applies them in order ends with the same list as from one message.
void ServerCore::Impl::SendRoomList(const std::vector<netproto::RoomInfoWire>& rooms, bool full,
                                    const std::vector<uint32_t>& to) {
    netproto::RoomList part;
    part.full = full;
    size_t bytes = 0;
    NetWriter one;
    // Sends what has gathered and starts the next part. Only the first part may carry full, since
    // a later one marked full would replace the rooms already sent.
    auto flush = [&] {
        w.Clear();
        netproto::Write(w, part);
        if (Fits(w, "a room list", to.empty() ? 0 : to.front())) SendMany(to, w);
        part.full = false;
        part.rooms.clear();
        bytes = 0;
    };
    for (const auto& i : rooms) {
        one.Clear();
        netproto::Write(one, netproto::RoomList{false, {i}});
        // Each room is measured as a message of its own, header included, so the sum slightly
        // overstates the part. If the split size were 1000 and each room took 400, two would fit
        // (800) and the third (1200) would start a new message. A single room above the split size
        // still goes out alone, subject to the check in Fits.
        if (!part.rooms.empty() && bytes + one.Size() > netproto::kSplitMessageSize) flush();
        bytes += one.Size();
        part.rooms.push_back(i);
    }
    // A full list is sent even when it has no rooms, so that the client learns the lobby is empty.
    if (!part.rooms.empty() || full) flush();
}

void ServerCore::Impl::FlushLobbies() {
    // A lobby nobody is connected to and no room is in goes (every ready client counts as a peer
    // of its lobby, so none points at it); its version's next client makes a new one.
    std::erase_if(lobbies, [](const auto& e) { return e.second->peers == 0 && e.second->rooms.empty(); });
    for (auto& [version, l] : lobbies) {
        // Dirty names are turned into entries only now, so several changes within one interval
        // reach listeners as a single entry with the latest state.
        if (!l->dirty.empty() && !l->listeners.empty()) {
            netproto::RoomList list;
            for (const auto& name : l->dirty) {
                auto it = l->rooms.find(name);
                // The room ended after it was marked dirty; a bare entry with its name and the
                // removed flag is enough to take it off the list.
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
            SendRoomList(list.rooms, false, l->listeners);
        }
        // Cleared even when nobody is listening: a client that joins later gets a full list from
        // HandleJoinLobby and needs no past changes.
        l->dirty.clear();
        if (l->statsDirty && !l->listeners.empty()) SendLobbyStats(*l, l->listeners);
        l->statsDirty = false;
    }
}

// ---- listening ----
void ServerCore::Impl::HandleJoinLobby(Client& c) {
    if (c.room) return Refuse(c, ReturnCode::OperationNotAllowedInCurrentState, "JoinLobby while in a room");
    Lobby& l = *c.lobby;
    // A repeated JoinLobby does not add a second entry, which would deliver every update twice,
    // but it is still answered with a fresh full list.
    if (!c.listening) {
        l.listeners.push_back(c.conn);
        c.listening = true;
    }
    w.Clear();
    netproto::WriteEmpty(w, Msg::JoinedLobby);
    SendTo(c, w);
    // The newcomer gets a snapshot of the visible rooms right away instead of waiting for the next
    // flush, which carries changes only.
    netproto::RoomList list;
    for (const auto& [name, room] : l.rooms)
        if (room->visible) list.rooms.push_back(Listing(*room));
    std::vector<uint32_t> one{c.conn};
    SendRoomList(list.rooms, true, one);
    SendLobbyStats(l, one);
}

void ServerCore::Impl::HandleLeaveLobby(Client& c) {
    // Has no effect if the client was not listening; the LeftLobby reply is sent either way.
    StopListening(c);
    w.Clear();
    netproto::WriteEmpty(w, Msg::LeftLobby);
    SendTo(c, w);
}

// ---- creating and joining ----
void ServerCore::Impl::HandleCreateRoom(Client& c, NetReader& r) {
    netproto::CreateRoom m;
    if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed create");
    if (c.room)
        return OpFailed(c, netproto::Op::CreateRoom, ReturnCode::OperationNotAllowedInCurrentState,
                        "Operation not allowed in current state");
    // All refusals come before the room is built, so a failed create leaves nothing behind in the
    // lobby.
    if (const char* why = PropertiesTooBig(m.properties, m.lobbyKeys, m.playerProperties))
        return OpFailed(c, netproto::Op::CreateRoom, ReturnCode::InvalidOperation, why);
    Lobby& l = *c.lobby;
    std::string name = m.name;
    if (name.empty()) {
        // Draws again until the name is free in this lobby. Names need to be unique only per game
        // version, because each lobby has its own room map.
        do {
            name = Hex(rng(), 16);
        } while (l.rooms.count(name));
    }
    if (l.rooms.count(name))
        return OpFailed(c, netproto::Op::CreateRoom, ReturnCode::GameIdAlreadyExists,
                        "A game with the specified id already exist.");
    auto room = std::make_unique<Room>();
    room->name = name;
    room->lobby = &l;
    // Zero is kept and means the room sets no cap of its own; CannotJoin then applies the
    // server's. Other values are clamped: with the default limit, a request for 5000 becomes 1000.
    room->maxPlayers = m.maxPlayers == 0 ? 0 : std::min(m.maxPlayers, config.limits.maxPlayersPerRoom);
    room->open = m.isOpen;
    room->visible = m.isVisible;
    room->publishUserId = m.publishUserId;
    room->props = m.properties;
    room->lobbyKeys = m.lobbyKeys;
    room->secret = m.joinSecret;
    // Taken before the move below empties the pointer; the Room object stays at the same address.
    Room& ref = *room;
    // The room is in the lobby and counted before its creator joins, so Join works on a registered
    // room just as it does for later joiners.
    l.rooms[name] = std::move(room);
    ++roomCount;
    Join(c, ref, netproto::Op::CreateRoom, m.playerProperties);
}

// Why a client may not join, or 0.
int16_t ServerCore::Impl::CannotJoin(const Room& r, const std::string& secret, std::string& message) {
    if (!r.open) {
        message = "Game closed";
        return ReturnCode::GameClosed;
    }
    // Covers rooms created with maxPlayers 0, which fall back to the server-wide limit.
    uint32_t cap = r.maxPlayers == 0 ? config.limits.maxPlayersPerRoom : r.maxPlayers;
    if (r.members.size() >= cap) {
        message = "Game full";
        return ReturnCode::GameFull;
    }
    // No view-id block is left for a new actor.
    if (r.nextActor > std::min(config.limits.maxActorNumber, netproto::kMaxActorNumber)) {
        // Can happen with few members present, since numbers of players who left are not reused.
        // With a limit of 1000, the room refuses everyone once nextActor is 1001, even if a single
        // member remains.
        message = "Game full";
        return ReturnCode::GameFull;
    }
    // Compared last, so a closed or full room answers the same whether or not the secret was
    // right.
    if (r.secret != secret) {
        message = "Wrong join secret";
        return ReturnCode::WrongJoinSecret;
    }
    return 0;
}

void ServerCore::Impl::HandleJoinRoom(Client& c, NetReader& r) {
    netproto::JoinRoom m;
    if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed join");
    if (c.room)
        return OpFailed(c, netproto::Op::JoinRoom, ReturnCode::OperationNotAllowedInCurrentState,
                        "Operation not allowed in current state");
    // Only the client's own lobby is searched, so a room of another game version is reported as
    // not existing.
    auto it = c.lobby->rooms.find(m.name);
    if (it == c.lobby->rooms.end())
        return OpFailed(c, netproto::Op::JoinRoom, ReturnCode::GameDoesNotExist, "Game does not exist");
    if (TableBytes(m.playerProperties) > netproto::kMaxPlayerPropertyBytes)
        return OpFailed(c, netproto::Op::JoinRoom, ReturnCode::InvalidOperation, "Too many player property bytes");
    Room& room = *it->second;
    std::string message;
    int16_t code = CannotJoin(room, m.joinSecret, message);
    // Wrong secrets are counted per room over every connection, so reconnecting does not buy guesses.
    if (!room.secret.empty() && (code == 0 || code == ReturnCode::WrongJoinSecret)) {
        const double now = Now(c);
        // A fixed window: the first attempt at least 60 seconds after its start opens a new one
        // and clears the count.
        if (now - room.secretWindowStart >= 60) {
            room.secretWindowStart = now;
            room.secretFailures = 0;
        }
        // Past the limit even the correct secret is refused, with the same code as a wrong one, so
        // the answer does not reveal a hit. These refusals are not counted and do not lengthen the
        // window.
        if (room.secretFailures >= netproto::kMaxWrongSecretsPerRoomPerMinute)
            return OpFailed(c, netproto::Op::JoinRoom, ReturnCode::WrongJoinSecret,
                            "Too many wrong join secrets; try again later");
        if (code == ReturnCode::WrongJoinSecret) ++room.secretFailures;
    }
    // Reports closed, full or wrong secret only now, after a wrong secret has been counted above.
    if (code) return OpFailed(c, netproto::Op::JoinRoom, code, message);
    Join(c, room, netproto::Op::JoinRoom, m.playerProperties);
}

void ServerCore::Impl::HandleJoinRandomRoom(Client& c, NetReader& r) {
    netproto::JoinRandomRoom m;
    if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed join random");
    if (c.room)
        return OpFailed(c, netproto::Op::JoinRandomRoom, ReturnCode::OperationNotAllowedInCurrentState,
                        "Operation not allowed in current state");
    if (TableBytes(m.playerProperties) > netproto::kMaxPlayerPropertyBytes)
        return OpFailed(c, netproto::Op::JoinRandomRoom, ReturnCode::InvalidOperation,
                        "Too many player property bytes");
    std::string message;
    // Takes the first room in the map's order that passes the same checks as a join by name.
    for (auto& [name, room] : c.lobby->rooms) {
        // Rooms with a secret are never matched at random.
        if (room->visible && room->secret.empty() && CannotJoin(*room, "", message) == 0) {
            Join(c, *room, netproto::Op::JoinRandomRoom, m.playerProperties);
            return;
        }
    }
    // The reasons CannotJoin gave for single rooms are dropped; the client learns only that no
    // room matched.
    OpFailed(c, netproto::Op::JoinRandomRoom, ReturnCode::NoRandomMatchFound, "No match found");
}
