// The room side of ServerCore: entering a room (the late joiner's burst), players' and the room's
// properties, nick names, open and visible flags, the master client, and leaving, which also
// closes a room its last player left.
#include <algorithm>
#include <string>
#include <vector>

#include "net/NetReader.h"
#include "server/internal/ServerCoreImpl.h"

using netproto::Msg;

// Keeps a room's member list, connection list, master and properties in step with what its clients
// have been told. Join adds the client to the room first and then sends it a snapshot, while
// LeaveRoom undoes the membership before anything is broadcast, so the leaver gets none of it. The
// property, flag and master handlers decode, check and only then change the room and send out the
// result. Messages are built in the shared writer w, which must be cleared and refilled after any
// call that builds its own.
netproto::PlayerWire ServerCore::Impl::Wire(const Room& r, const Member& m, bool forSelf) {
    const Client* c = Get(m.conn);
    netproto::PlayerWire p;
    p.actor = m.actor;
    p.nickName = c ? c->nick : "";
    // A player gets its own user id back even in a room that does not publish them; the others see
    // it only if the room does.
    if (c && (r.publishUserId || forSelf)) p.userId = c->userId;
    p.properties = m.props;
    return p;
}

bool ServerCore::Impl::Join(Client& c, Room& r, netproto::Op op, const NetHashtable& playerProps) {
    const bool created = op == netproto::Op::CreateRoom;
    StopListening(c);
    // Actor numbers only grow, so appending keeps members in actor order. HandleInstantiate
    // derives each actor's range of view ids from this number.
    Member m{c.conn, r.nextActor++, playerProps};
    c.room = &r;
    c.actor = m.actor;
    r.members.push_back(std::move(m));
    r.conns.push_back(c.conn);
    // 0 means no master yet, so the first to enter takes the role.
    if (r.master == 0) r.master = c.actor;

    // The burst: room and players, live objects with their last state, scene state, buffered
    // RPCs in order. Nothing the room does later can come before it on this ordered channel.
    // JoinedRoom lists the joiner and the players that fit in kSplitMessageSize; the rest follow
    // as PlayerJoined, so each message stays under what ENet sends.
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
    // These point into r.members, which must not change until they are sent below.
    std::vector<const Member*> later;
    {
        // A separate writer for measuring: first JoinedRoom without players, then each player
        // encoded as a PlayerJoined. With a limit of 1,000, a base of 900 and players of 80, 60
        // and 20 bytes, the first and third go in (1,000 in all) and the second waits.
        NetWriter one;
        netproto::Write(one, j);
        size_t bytes = one.Size();
        for (const auto& mem : r.members) {
            netproto::PlayerWire p = Wire(r, mem, mem.conn == c.conn);
            one.Clear();
            netproto::Write(one, netproto::PlayerJoined{p});
            // The joiner is exempt, so its own entry is in JoinedRoom whatever the size. It is
            // last in members, so its bytes come on top of the others'.
            if (mem.conn != c.conn && bytes + one.Size() > netproto::kSplitMessageSize) {
                later.push_back(&mem);
                continue;
            }
            bytes += one.Size();
            j.players.push_back(std::move(p));
        }
    }
    w.Clear();
    netproto::Write(w, j);
    if (!Fits(w, "JoinedRoom", c.conn)) {
        // Cannot happen within the property caps; the joiner is told rather than left waiting.
        r.members.pop_back();
        r.conns.pop_back();
        c.room = nullptr;
        c.actor = 0;
        if (r.members.empty()) {
            // This destroys the room, so r must not be used from here on.
            r.lobby->rooms.erase(r.name);
            --roomCount;
        } else if (r.master == 0) {
            r.master = r.members.front().actor;
        }
        OpFailed(c, op, ReturnCode::InternalServerError, "The room is too big to send");
        return false;
    }
    MarkDirty(r);
    SendTo(c, w);
    for (const Member* mem : later) {
        w.Clear();
        netproto::Write(w, netproto::PlayerJoined{Wire(r, *mem, false)});
        SendChecked(c, w, "PlayerJoined");
    }

    SendObjectsTo(c, r);
    w.Clear();
    netproto::WriteEmpty(w, Msg::JoinBurstEnd);
    SendTo(c, w);

    // A creator is alone in the room, so there is nobody to tell.
    if (!created) {
        w.Clear();
        netproto::Write(w, netproto::PlayerJoined{Wire(r, r.members.back(), false)});
        ToOthers(r, c.conn, w);
    }
    return true;
}

// Takes the client out of its room: the others see it leave, its objects go and its buffered
// RPCs with them, and the master role moves on if it held it.
void ServerCore::Impl::LeaveRoom(Client& c) {
    Room* rp = c.room;
    if (!rp) return;
    Room& r = *rp;
    const int actor = c.actor;
    c.room = nullptr;
    c.actor = 0;
    // Must be cleared here: once the member is gone, RemoveObject can't reach this client, and the
    // views would keep pointing at freed objects.
    c.views.clear();
    for (size_t i = 0; i < r.members.size(); ++i) {
        // Both lists share one order, so the same index is erased from each.
        if (r.members[i].conn == c.conn) {
            r.members.erase(r.members.begin() + static_cast<long>(i));
            r.conns.erase(r.conns.begin() + static_cast<long>(i));
            break;
        }
    }
    if (r.members.empty()) {
        Lobby* l = r.lobby;
        // A copy, because erasing the room destroys its own name, which the dirty list still
        // needs.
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

    // The leaver is no longer a member, so only the other senders, whose calls on its views are
    // dropped, get quota back.
    RemoveObjectsOf(r, actor);
    if (r.master == actor) {
        // The lowest number left takes over: if 4 is master among 2, 4 and 5 and leaves, 2
        // follows.
        r.master = r.members.front().actor;  // members are in actor order
        // SendObjectsTo replays these under the current master's number, so the old master's
        // entries must not outlast its role.
        r.sceneStates.clear();
        w.Clear();
        netproto::Write(w, netproto::MasterSwitched{r.master});
        ToRoom(r, w);
    }
    MarkDirty(r);
}

// ---- message handlers ----
void ServerCore::Impl::HandleLeaveRoom(Client& c) {
    // Does nothing for a client outside a room, which still gets LeftRoom.
    LeaveRoom(c);
    w.Clear();
    netproto::WriteEmpty(w, Msg::LeftRoom);
    SendTo(c, w);
}

void ServerCore::Impl::HandleSetPlayerProps(Client& c, NetReader& r) {
    netproto::SetPlayerProps m;
    if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed player properties");
    if (!c.room) return Refuse(c, ReturnCode::OperationNotAllowedInCurrentState, "Not in a room");
    if (m.actor != c.actor)
        return Refuse(c, ReturnCode::OperationDenied,
                      "Properties of actor " + std::to_string(m.actor) + " are not yours to set");
    // Never null here: Join and LeaveRoom change c.room and the membership together.
    Member* me = c.room->Find(c.actor);
    // Merged into a copy, so a refusal leaves the stored table as it was. The caps apply to the
    // merged result, while the event carries just the entries sent.
    NetHashtable merged = me->props;
    merged.Merge(m.properties);
    if (merged.Size() > netproto::kMaxTableEntries)
        return Refuse(c, ReturnCode::InvalidOperation, "Too many player properties");
    if (TableBytes(merged) > netproto::kMaxPlayerPropertyBytes)
        return Refuse(c, ReturnCode::InvalidOperation, "Too many player property bytes");
    me->props = std::move(merged);
    w.Clear();
    netproto::Write(w, netproto::PlayerPropsChanged{c.actor, m.properties});
    ToRoom(*c.room, w);
}

void ServerCore::Impl::HandleSetRoomProps(Client& c, NetReader& r) {
    netproto::SetRoomProps m;
    if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed room properties");
    if (!c.room) return Refuse(c, ReturnCode::OperationNotAllowedInCurrentState, "Not in a room");
    Room& room = *c.room;
    NetHashtable merged = room.props;
    merged.Merge(m.properties);
    if (merged.Size() > netproto::kMaxTableEntries)
        return Refuse(c, ReturnCode::InvalidOperation, "Too many room properties");
    if (TableBytes(merged) > netproto::kMaxRoomPropertyBytes)
        return Refuse(c, ReturnCode::InvalidOperation, "Too many room property bytes");
    // Properties shown in the lobby have a cap of their own, on top of the one for the whole
    // table.
    if (ListingBytes(merged, room.lobbyKeys) > netproto::kMaxListingPropertyBytes)
        return Refuse(c, ReturnCode::InvalidOperation, "Too many lobby-published property bytes");
    room.props = std::move(merged);
    w.Clear();
    netproto::Write(w, netproto::RoomPropsChanged{m.properties});
    ToRoom(room, w);
    // The room's listing is marked only if a changed key is published to the lobby; one match is
    // enough.
    for (const auto& e : m.properties) {
        if (std::find(room.lobbyKeys.begin(), room.lobbyKeys.end(), e.first) != room.lobbyKeys.end()) {
            MarkDirty(room);
            break;
        }
    }
}

void ServerCore::Impl::HandleSetNickName(Client& c, NetReader& r) {
    netproto::SetNickName m;
    if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed nick name");
    // Stored on the client, so it also works outside a room, and Wire gives it to later joiners.
    c.nick = m.nickName;
    if (!c.room) return;
    w.Clear();
    netproto::Write(w, netproto::NickChanged{c.actor, c.nick});
    ToRoom(*c.room, w);
}

void ServerCore::Impl::HandleSetRoomFlags(Client& c, NetReader& r) {
    netproto::SetRoomFlags m;
    if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed room flags");
    if (!c.room) return Refuse(c, ReturnCode::OperationNotAllowedInCurrentState, "Not in a room");
    Room& room = *c.room;
    // Each flag changes only if its set bit is on, but the event carries both results: closing a
    // visible room sends open false, visible true.
    if (m.setOpen) room.open = m.isOpen;
    if (m.setVisible) room.visible = m.isVisible;
    w.Clear();
    netproto::Write(w, netproto::RoomFlagsChanged{room.open, room.visible});
    ToRoom(room, w);
    MarkDirty(room);
}

void ServerCore::Impl::HandleSetMasterClient(Client& c, NetReader& r) {
    netproto::SetMasterClient m;
    if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed master switch");
    if (!c.room) return Refuse(c, ReturnCode::OperationNotAllowedInCurrentState, "Not in a room");
    Room& room = *c.room;
    if (room.master != c.actor) return Refuse(c, ReturnCode::OperationDenied, "Only the master client may hand over");
    if (!room.Find(m.actor)) return Refuse(c, ReturnCode::InvalidOperation, "No such player");
    // Handing over to oneself is accepted silently and keeps the scene states.
    if (room.master == m.actor) return;
    room.master = m.actor;
    // HandleState takes scene views from the master alone, so the new one fills this again.
    room.sceneStates.clear();
    w.Clear();
    netproto::Write(w, netproto::MasterSwitched{m.actor});
    ToRoom(room, w);
}
