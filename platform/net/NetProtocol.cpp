/*
 * Turns each message struct into bytes and back. A Write puts the kind byte first and then the
 * fields; the matching Read takes the same fields in the same order but not the kind byte, which
 * the caller must already have consumed to pick the type, as DecodeAny does. Reads go on from
 * field to field and judge the result at the end, so a false return can leave the struct partly
 * filled. Limits are applied on reading; ValueFitsWire and TableFitsWire let a sender test its
 * data first.
 */
#include "net/NetProtocol.h"

#include "net/NetReader.h"
#include "net/NetWriter.h"

namespace netproto {
namespace {

// The kind takes one byte, so message numbers must stay within 0 to 255.
void Kind(NetWriter& w, Msg k) { w.U8(static_cast<uint8_t>(k)); }

// A message is accepted only if no read failed and no bytes are left over; leftovers mean that the
// sender used another layout.
bool Done(NetReader& r) { return r.Ok() && r.AtEnd(); }

// The cap is checked once the table is decoded and counts the outer entries; a table nested inside
// a value is not counted here.
bool ReadTableCapped(NetReader& r, NetHashtable& t) {
    if (!r.Table(t)) return false;
    if (t.Size() > kMaxTableEntries) r.Fail();
    return r.Ok();
}

// Ids are cast to unsigned for writing, so a negative one arrives as a huge number: -1 becomes
// 4294967295. The limits must stay within int32_t, or the cast back could turn a large id
// negative.
int32_t ReadActor(NetReader& r) { return static_cast<int32_t>(r.VarU32(kMaxActorNumber)); }
int32_t ReadViewId(NetReader& r) { return static_cast<int32_t>(r.VarU32(kMaxViewId)); }

void WriteKeys(NetWriter& w, const std::vector<std::string>& keys) {
    w.VarU(keys.size());
    for (const auto& k : keys) w.Str(k);
}

bool ReadKeys(NetReader& r, std::vector<std::string>& keys) {
    uint32_t n = r.VarU32(kMaxLobbyKeys);
    // A reused vector must not keep keys from an earlier message.
    keys.clear();
    // Testing Ok() on each turn ends the loop at the first failed read, so a large count in a
    // short message doesn't fill the list with empty strings.
    for (uint32_t i = 0; r.Ok() && i < n; ++i) {
        std::string k;
        r.Str(k, 255);
        keys.push_back(std::move(k));
    }
    return r.Ok();
}

void WritePlayer(NetWriter& w, const PlayerWire& p) {
    w.VarU(static_cast<uint32_t>(p.actor));
    w.Str(p.nickName);
    // Written even when it is empty, as for other players in a room that doesn't publish user ids,
    // because the reader expects the field.
    w.Str(p.userId);
    w.Table(p.properties);
}

bool ReadPlayer(NetReader& r, PlayerWire& p) {
    p.actor = ReadActor(r);
    r.Str(p.nickName, kMaxNameLength);
    r.Str(p.userId, kMaxNameLength);
    ReadTableCapped(r, p.properties);
    return r.Ok();
}

void WriteRoomInfo(NetWriter& w, const RoomInfoWire& i) {
    w.Str(i.name);
    // Bits: 1 removed, 2 visible, 4 open. A listed room that is both visible and open gives 2 + 4
    // = 6.
    w.U8(static_cast<uint8_t>((i.removed ? 1 : 0) | (i.isVisible ? 2 : 0) | (i.isOpen ? 4 : 0)));
    w.VarU(i.playerCount);
    w.VarU(i.maxPlayers);
    w.Table(i.properties);
}

bool ReadRoomInfo(NetReader& r, RoomInfoWire& i) {
    r.Str(i.name, kMaxNameLength);
    uint8_t f = r.U8();
    // Three flags reach 7 at most, so 8 or more has a bit set that this layout doesn't define, and
    // the message is refused.
    if (f > 7) r.Fail();
    i.removed = f & 1;
    i.isVisible = f & 2;
    i.isOpen = f & 4;
    i.playerCount = r.VarU32();
    i.maxPlayers = r.VarU32();
    ReadTableCapped(r, i.properties);
    return r.Ok();
}

void WriteIds(NetWriter& w, const std::vector<int32_t>& ids) {
    w.VarU(ids.size());
    for (int32_t id : ids) w.VarU(static_cast<uint32_t>(id));
}

// The caller picks the bound: kMaxViewsPerObject for the ids of one object, the bytes left for a
// destroy event.
bool ReadIds(NetReader& r, std::vector<int32_t>& ids, size_t max) {
    uint32_t n = r.VarU32(static_cast<uint32_t>(max));
    ids.clear();
    for (uint32_t i = 0; r.Ok() && i < n; ++i) ids.push_back(ReadViewId(r));
    return r.Ok();
}

// Only 0 and 1 pass. Taking 2 as true as well would give the same message several encodings.
bool ReadBoolByte(NetReader& r) {
    uint8_t b = r.U8();
    if (b > 1) r.Fail();
    return b == 1;
}

}  // namespace

// For kinds that have no fields, such as JoinLobby or LeaveRoom: the kind byte is the whole
// message.
void WriteEmpty(NetWriter& w, Msg kind) { Kind(w, kind); }

// ---- client -> server ------------------------------------------------------------------------

void Write(NetWriter& w, const Hello& m) {
    Kind(w, Msg::Hello);
    w.U16(m.protocolVersion);
    w.Str(m.appId);
    w.Str(m.gameVersion);
    w.Str(m.nickName);
    w.Str(m.userId);
}

bool Read(NetReader& r, Hello& m) {
    // Read before the strings, so the version is already in the struct when a later field fails
    // and Read returns false.
    m.protocolVersion = r.U16();
    r.Str(m.appId, kMaxNameLength);
    r.Str(m.gameVersion, kMaxNameLength);
    r.Str(m.nickName, kMaxNameLength);
    r.Str(m.userId, kMaxNameLength);
    return Done(r);
}

void Write(NetWriter& w, const CreateRoom& m) {
    Kind(w, Msg::CreateRoom);
    w.Str(m.name);
    w.VarU(m.maxPlayers);
    // Bits: 1 visible, 2 open, 4 publish user ids. The order differs from the flag bytes of the
    // room list and of JoinedRoom, so they can't be swapped. A visible, open room that keeps user
    // ids private gives 1 + 2 = 3.
    w.U8(static_cast<uint8_t>((m.isVisible ? 1 : 0) | (m.isOpen ? 2 : 0) | (m.publishUserId ? 4 : 0)));
    w.Table(m.properties);
    WriteKeys(w, m.lobbyKeys);
    w.Str(m.joinSecret);
    w.Table(m.playerProperties);
}

bool Read(NetReader& r, CreateRoom& m) {
    r.Str(m.name, kMaxNameLength);
    m.maxPlayers = r.VarU32(0xFFFF);
    uint8_t f = r.U8();
    if (f > 7) r.Fail();
    m.isVisible = f & 1;
    m.isOpen = f & 2;
    m.publishUserId = f & 4;
    ReadTableCapped(r, m.properties);
    ReadKeys(r, m.lobbyKeys);
    r.Str(m.joinSecret, kMaxSecretLength);
    ReadTableCapped(r, m.playerProperties);
    return Done(r);
}

void Write(NetWriter& w, const JoinRoom& m) {
    Kind(w, Msg::JoinRoom);
    w.Str(m.name);
    w.Str(m.joinSecret);
    w.Table(m.playerProperties);
}

bool Read(NetReader& r, JoinRoom& m) {
    r.Str(m.name, kMaxNameLength);
    r.Str(m.joinSecret, kMaxSecretLength);
    ReadTableCapped(r, m.playerProperties);
    return Done(r);
}

void Write(NetWriter& w, const JoinRandomRoom& m) {
    Kind(w, Msg::JoinRandomRoom);
    w.Table(m.playerProperties);
}

bool Read(NetReader& r, JoinRandomRoom& m) {
    ReadTableCapped(r, m.playerProperties);
    return Done(r);
}

void Write(NetWriter& w, const SetPlayerProps& m) {
    Kind(w, Msg::SetPlayerProps);
    w.VarU(static_cast<uint32_t>(m.actor));
    // Null values belong in this table too: a null is how a change says that its key is to be
    // removed.
    w.Table(m.properties);
}

bool Read(NetReader& r, SetPlayerProps& m) {
    m.actor = ReadActor(r);
    ReadTableCapped(r, m.properties);
    return Done(r);
}

void Write(NetWriter& w, const SetRoomProps& m) {
    Kind(w, Msg::SetRoomProps);
    w.Table(m.properties);
}

bool Read(NetReader& r, SetRoomProps& m) {
    ReadTableCapped(r, m.properties);
    return Done(r);
}

void Write(NetWriter& w, const SetNickName& m) {
    Kind(w, Msg::SetNickName);
    w.Str(m.nickName);
}

bool Read(NetReader& r, SetNickName& m) {
    r.Str(m.nickName, kMaxNameLength);
    return Done(r);
}

void Write(NetWriter& w, const SetRoomFlags& m) {
    Kind(w, Msg::SetRoomFlags);
    // Each property takes two bits, one saying whether to change it and one giving the new value,
    // so a request can alter one and leave the other alone. With the other fields false, closing a
    // room gives 1 (setOpen without isOpen) and hiding it gives 4 (setVisible without isVisible).
    w.U8(static_cast<uint8_t>((m.setOpen ? 1 : 0) | (m.isOpen ? 2 : 0) | (m.setVisible ? 4 : 0) |
                              (m.isVisible ? 8 : 0)));
}

bool Read(NetReader& r, SetRoomFlags& m) {
    uint8_t f = r.U8();
    if (f > 15) r.Fail();
    m.setOpen = f & 1;
    m.isOpen = f & 2;
    m.setVisible = f & 4;
    m.isVisible = f & 8;
    return Done(r);
}

void Write(NetWriter& w, const SetMasterClient& m) {
    Kind(w, Msg::SetMasterClient);
    w.VarU(static_cast<uint32_t>(m.actor));
}

bool Read(NetReader& r, SetMasterClient& m) {
    m.actor = ReadActor(r);
    return Done(r);
}

// Shared by Instantiate and InstantiateEvent, so a change to the object's layout reaches both. It
// writes no kind byte, since each of the two puts its own first.
void WriteInstantiateBody(NetWriter& w, const Instantiate& m) {
    w.Str(m.prefab);
    w.Vec3(m.position);
    w.Quat(m.rotation);
    w.U8(m.group);
    WriteIds(w, m.viewIds);
    w.Value(m.data);
}

// Ends with Ok() and not Done(), because in an InstantiateEvent the view states still follow the
// body.
bool ReadInstantiateBody(NetReader& r, Instantiate& m) {
    r.Str(m.prefab, kMaxPrefabLength);
    m.position = r.Vec3();
    m.rotation = r.Quat();
    m.group = r.U8();
    ReadIds(r, m.viewIds, kMaxViewsPerObject);
    // NetClient files its objects by their first view id, so an object without one could not be
    // stored.
    if (r.Ok() && m.viewIds.empty()) r.Fail();
    r.Value(m.data);
    return r.Ok();
}

void Write(NetWriter& w, const Instantiate& m) {
    Kind(w, Msg::Instantiate);
    WriteInstantiateBody(w, m);
}

bool Read(NetReader& r, Instantiate& m) { return ReadInstantiateBody(r, m) && Done(r); }

void Write(NetWriter& w, const Destroy& m) {
    Kind(w, Msg::Destroy);
    // The request names a single view id, while DestroyEvent has room for a list.
    w.VarU(static_cast<uint32_t>(m.viewId));
}

bool Read(NetReader& r, Destroy& m) {
    m.viewId = ReadViewId(r);
    return Done(r);
}

void Write(NetWriter& w, const Rpc& m) {
    Kind(w, Msg::Rpc);
    w.VarU(static_cast<uint32_t>(m.viewId));
    w.Str(m.method);
    w.U8(m.target);
    w.Values(m.args);
}

bool Read(NetReader& r, Rpc& m) {
    m.viewId = ReadViewId(r);
    r.Str(m.method, kMaxMethodLength);
    // Not compared with the known targets here; the user of the message gets whatever value from 0
    // to 255 was sent.
    m.target = r.U8();
    r.Values(m.args, kMaxRpcArgs);
    return Done(r);
}

void WriteViewStates(NetWriter& w, const std::vector<ViewState>& views) {
    w.VarU(views.size());
    for (const auto& v : views) {
        w.VarU(static_cast<uint32_t>(v.viewId));
        // The count is cut to one byte, so a view may hold at most 255 segments. With 256 the
        // count would be written as 0, and the reader would take the first segment for the next
        // view. Readers accept no more than kMaxObservers.
        w.U8(static_cast<uint8_t>(v.segments.size()));
        for (const auto& s : v.segments) w.Blob(s.data(), s.size());
    }
}

bool ReadViewStates(NetReader& r, std::vector<ViewState>& views) {
    // The bytes left serve as the bound on the count, since each view takes at least two bytes,
    // one for its id and one for its segment count. A message with 10 bytes left can't claim a
    // million views.
    uint32_t n = r.VarU32(static_cast<uint32_t>(r.Remaining()));
    views.clear();
    for (uint32_t i = 0; r.Ok() && i < n; ++i) {
        ViewState v;
        v.viewId = ReadViewId(r);
        uint8_t segs = r.U8();
        // Failing here also keeps the loop below from starting, as it tests Ok() first, so no
        // segment of an oversized view is read.
        if (segs > kMaxObservers) r.Fail();
        for (uint8_t s = 0; r.Ok() && s < segs; ++s) {
            const uint8_t* start = nullptr;
            size_t len = 0;
            if (!r.BlobView(start, len)) break;
            // A segment is a run of values; check it so nobody relays garbage.
            NetReader inner(start, len);
            while (inner.Ok() && !inner.AtEnd()) inner.SkipValue();
            // The inner reader is a separate object, so its failure has to be carried over by
            // hand; without this line a malformed segment would pass. An empty segment holds no
            // values and is accepted.
            if (!inner.Ok()) r.Fail();
            // Copies the bytes, so the decoded state doesn't depend on the message buffer staying
            // alive.
            v.segments.emplace_back(start, start + len);
        }
        // A view that failed halfway is still added; the result below is what tells the caller to
        // discard the list.
        views.push_back(std::move(v));
    }
    return r.Ok();
}

void Write(NetWriter& w, const State& m) {
    Kind(w, Msg::State);
    WriteViewStates(w, m.views);
}

bool Read(NetReader& r, State& m) { return ReadViewStates(r, m.views) && Done(r); }

// ---- server -> client ------------------------------------------------------------------------

void Write(NetWriter& w, const Welcome& m) {
    Kind(w, Msg::Welcome);
    w.Str(m.userId);
}

bool Read(NetReader& r, Welcome& m) {
    r.Str(m.userId, kMaxNameLength);
    return Done(r);
}

void Write(NetWriter& w, const RoomList& m) {
    Kind(w, Msg::RoomList);
    w.U8(m.full ? 1 : 0);
    w.VarU(m.rooms.size());
    for (const auto& i : m.rooms) WriteRoomInfo(w, i);
}

bool Read(NetReader& r, RoomList& m) {
    m.full = ReadBoolByte(r);
    // As with view states, the bytes left bound the count, because a room entry can't take less
    // than one byte.
    uint32_t n = r.VarU32(static_cast<uint32_t>(r.Remaining()));
    m.rooms.clear();
    for (uint32_t i = 0; r.Ok() && i < n; ++i) {
        RoomInfoWire info;
        ReadRoomInfo(r, info);
        m.rooms.push_back(std::move(info));
    }
    return Done(r);
}

void Write(NetWriter& w, const LobbyStats& m) {
    Kind(w, Msg::LobbyStats);
    w.VarU(m.lobbies.size());
    for (const auto& e : m.lobbies) {
        w.Str(e.name);
        w.VarU(e.peerCount);
        w.VarU(e.roomCount);
    }
}

bool Read(NetReader& r, LobbyStats& m) {
    uint32_t n = r.VarU32(static_cast<uint32_t>(r.Remaining()));
    m.lobbies.clear();
    for (uint32_t i = 0; r.Ok() && i < n; ++i) {
        LobbyStatsEntry e;
        r.Str(e.name, kMaxNameLength);
        e.peerCount = r.VarU32();
        e.roomCount = r.VarU32();
        m.lobbies.push_back(std::move(e));
    }
    return Done(r);
}

void Write(NetWriter& w, const OpFailed& m) {
    Kind(w, Msg::OpFailed);
    w.U8(m.op);
    w.I16(m.code);
    w.Str(m.message);
}

bool Read(NetReader& r, OpFailed& m) {
    m.op = r.U8();
    // The operation must be 1, 2 or 3; 0 and anything from 4 up is refused, so code behind this
    // decoder meets no other value.
    if (m.op < 1 || m.op > 3) r.Fail();
    m.code = r.I16();
    r.Str(m.message, 1024);
    return Done(r);
}

void Write(NetWriter& w, const JoinedRoom& m) {
    Kind(w, Msg::JoinedRoom);
    // Bits: 1 created, 2 open, 4 visible, 8 publish user ids. Joining an existing room that is
    // open and visible and keeps user ids private gives 2 + 4 = 6.
    w.U8(static_cast<uint8_t>((m.created ? 1 : 0) | (m.isOpen ? 2 : 0) | (m.isVisible ? 4 : 0) |
                              (m.publishUserId ? 8 : 0)));
    w.Str(m.name);
    w.VarU(m.maxPlayers);
    w.Table(m.properties);
    WriteKeys(w, m.lobbyKeys);
    w.VarU(static_cast<uint32_t>(m.localActor));
    w.VarU(static_cast<uint32_t>(m.masterActor));
    w.VarU(m.players.size());
    for (const auto& p : m.players) WritePlayer(w, p);
}

bool Read(NetReader& r, JoinedRoom& m) {
    uint8_t f = r.U8();
    if (f > 15) r.Fail();
    m.created = f & 1;
    m.isOpen = f & 2;
    m.isVisible = f & 4;
    m.publishUserId = f & 8;
    r.Str(m.name, kMaxNameLength);
    m.maxPlayers = r.VarU32(0xFFFF);
    ReadTableCapped(r, m.properties);
    ReadKeys(r, m.lobbyKeys);
    // The decoder checks ranges, not meaning: whether these two actors appear in the player list
    // below is for the caller to find out.
    m.localActor = ReadActor(r);
    m.masterActor = ReadActor(r);
    uint32_t n = r.VarU32(static_cast<uint32_t>(r.Remaining()));
    m.players.clear();
    for (uint32_t i = 0; r.Ok() && i < n; ++i) {
        PlayerWire p;
        ReadPlayer(r, p);
        m.players.push_back(std::move(p));
    }
    return Done(r);
}

void Write(NetWriter& w, const PlayerJoined& m) {
    Kind(w, Msg::PlayerJoined);
    WritePlayer(w, m.player);
}

bool Read(NetReader& r, PlayerJoined& m) { return ReadPlayer(r, m.player) && Done(r); }

void Write(NetWriter& w, const PlayerLeft& m) {
    Kind(w, Msg::PlayerLeft);
    w.VarU(static_cast<uint32_t>(m.actor));
}

bool Read(NetReader& r, PlayerLeft& m) {
    m.actor = ReadActor(r);
    return Done(r);
}

void Write(NetWriter& w, const MasterSwitched& m) {
    Kind(w, Msg::MasterSwitched);
    w.VarU(static_cast<uint32_t>(m.actor));
}

bool Read(NetReader& r, MasterSwitched& m) {
    m.actor = ReadActor(r);
    return Done(r);
}

void Write(NetWriter& w, const PlayerPropsChanged& m) {
    Kind(w, Msg::PlayerPropsChanged);
    w.VarU(static_cast<uint32_t>(m.actor));
    // Holds changes rather than a full table, to be applied with the rules of NetHashtable::Merge:
    // changing {a=1, b=2} by {a=null, c=3} leaves {b=2, c=3}.
    w.Table(m.changed);
}

bool Read(NetReader& r, PlayerPropsChanged& m) {
    m.actor = ReadActor(r);
    ReadTableCapped(r, m.changed);
    return Done(r);
}

void Write(NetWriter& w, const RoomPropsChanged& m) {
    Kind(w, Msg::RoomPropsChanged);
    w.Table(m.changed);
}

bool Read(NetReader& r, RoomPropsChanged& m) {
    ReadTableCapped(r, m.changed);
    return Done(r);
}

void Write(NetWriter& w, const NickChanged& m) {
    Kind(w, Msg::NickChanged);
    w.VarU(static_cast<uint32_t>(m.actor));
    w.Str(m.nickName);
}

bool Read(NetReader& r, NickChanged& m) {
    m.actor = ReadActor(r);
    r.Str(m.nickName, kMaxNameLength);
    return Done(r);
}

void Write(NetWriter& w, const InstantiateEvent& m) {
    Kind(w, Msg::InstantiateEvent);
    w.VarU(static_cast<uint32_t>(m.owner));
    WriteInstantiateBody(w, m.object);
    // Without any states a count of 0 is still written, since the reader expects the list after
    // the body.
    WriteViewStates(w, m.states);
}

// A failure in the body doesn't return early. ReadViewStates then runs on the failed reader, its
// loop ends at the Ok() test, and Done gives false.
bool Read(NetReader& r, InstantiateEvent& m) {
    m.owner = ReadActor(r);
    ReadInstantiateBody(r, m.object);
    ReadViewStates(r, m.states);
    return Done(r);
}

void Write(NetWriter& w, const DestroyEvent& m) {
    Kind(w, Msg::DestroyEvent);
    WriteIds(w, m.viewIds);
}

bool Read(NetReader& r, DestroyEvent& m) {
    // Bounded by the bytes left and not by kMaxViewsPerObject, so one event can list more ids than
    // a single object may have. Each id takes at least one byte, so this bound doesn't refuse a
    // well-formed list.
    ReadIds(r, m.viewIds, r.Remaining());
    return Done(r);
}

void Write(NetWriter& w, const RpcEvent& m) {
    Kind(w, Msg::RpcEvent);
    // A client's Rpc has no sender field; the event puts one in front of the same four fields.
    w.VarU(static_cast<uint32_t>(m.sender));
    w.VarU(static_cast<uint32_t>(m.viewId));
    w.Str(m.method);
    w.U8(m.target);
    w.Values(m.args);
}

bool Read(NetReader& r, RpcEvent& m) {
    m.sender = ReadActor(r);
    m.viewId = ReadViewId(r);
    r.Str(m.method, kMaxMethodLength);
    m.target = r.U8();
    r.Values(m.args, kMaxRpcArgs);
    return Done(r);
}

void Write(NetWriter& w, const StateEvent& m) {
    Kind(w, Msg::StateEvent);
    w.VarU(static_cast<uint32_t>(m.sender));
    WriteViewStates(w, m.views);
}

bool Read(NetReader& r, StateEvent& m) {
    m.sender = ReadActor(r);
    ReadViewStates(r, m.views);
    return Done(r);
}

void Write(NetWriter& w, const ErrorInfo& m) {
    Kind(w, Msg::ErrorInfo);
    w.I16(m.code);
    w.Str(m.message);
}

bool Read(NetReader& r, ErrorInfo& m) {
    m.code = r.I16();
    r.Str(m.message, 1024);
    return Done(r);
}

void Write(NetWriter& w, const RoomFlagsChanged& m) {
    Kind(w, Msg::RoomFlagsChanged);
    // Bits: 1 open, 2 visible. Unlike SetRoomFlags, this gives the value of both flags outright,
    // so it needs no bits saying which to change. An open but hidden room gives 1.
    w.U8(static_cast<uint8_t>((m.isOpen ? 1 : 0) | (m.isVisible ? 2 : 0)));
}

bool Read(NetReader& r, RoomFlagsChanged& m) {
    uint8_t f = r.U8();
    if (f > 3) r.Fail();
    m.isOpen = f & 1;
    m.isVisible = f & 2;
    return Done(r);
}

void Write(NetWriter& w, const StatsReply& m) {
    Kind(w, Msg::StatsReply);
    w.F64(m.cpuSeconds);
    w.F64(m.wallSeconds);
    w.VarU(m.messagesIn);
    w.VarU(m.deliveries);
    w.VarU(m.clients);
    w.VarU(m.rooms);
}

bool Read(NetReader& r, StatsReply& m) {
    m.cpuSeconds = r.F64();
    m.wallSeconds = r.F64();
    m.messagesIn = r.VarU();
    m.deliveries = r.VarU();
    m.clients = r.VarU32();
    m.rooms = r.VarU32();
    return Done(r);
}

// ---- helpers ---------------------------------------------------------------------------------

namespace {
// Decodes into a temporary struct and keeps only the verdict; M selects the overload of Read.
template <class M>
bool DecodeOne(NetReader& r) {
    M m;
    return Read(r, m);
}

// depth counts the arrays and tables around v, and kMaxDepth itself is still allowed. If the limit
// were 1, an array of numbers would pass, with its numbers at depth 1, but an array of arrays of
// numbers would fail at depth 2. Testing the depth before the children also bounds the recursion,
// however deep the value is.
bool DepthOk(const NetValue& v, int depth) {
    if (depth > NetReader::kMaxDepth) return false;
    if (v.Is(NetValue::Type::Array)) {
        for (const auto& i : v.AsArray())
            if (!DepthOk(i, depth + 1)) return false;
    } else if (v.Is(NetValue::Type::Table)) {
        // Keys inside nested tables have the same 255-byte limit as the outer ones in
        // TableFitsWire.
        for (const auto& e : v.AsTable())
            if (e.first.size() > 255 || !DepthOk(e.second, depth + 1)) return false;
    }
    return true;
}
}  // namespace

bool ValueFitsWire(const NetValue& v) { return DepthOk(v, 0); }

// Entries start at depth 1 because the table itself takes level 0, just as when ValueFitsWire is
// given a value that holds this table.
bool TableFitsWire(const NetHashtable& t) {
    // The same cap as in ReadTableCapped; a larger table could be written, but the receiver would
    // refuse the message.
    if (t.Size() > kMaxTableEntries) return false;
    for (const auto& e : t)
        if (e.first.size() > 255 || !DepthOk(e.second, 1)) return false;
    return true;
}

// Tells whether the bytes form one complete, well-formed message, and hands out none of its
// content. A new kind needs a case here, or its messages are reported as malformed.
bool DecodeAny(const uint8_t* data, size_t size) {
    NetReader r(data, size);
    Msg kind = static_cast<Msg>(r.U8());
    // An empty message has no kind byte, so it must stop before the switch looks at the value.
    if (!r.Ok()) return false;
    // Having no default label lets a compiler that checks enum switches warn about a kind without
    // a case.
    switch (kind) {
        case Msg::Hello: return DecodeOne<Hello>(r);
        case Msg::CreateRoom: return DecodeOne<CreateRoom>(r);
        case Msg::JoinRoom: return DecodeOne<JoinRoom>(r);
        case Msg::JoinRandomRoom: return DecodeOne<JoinRandomRoom>(r);
        case Msg::SetPlayerProps: return DecodeOne<SetPlayerProps>(r);
        case Msg::SetRoomProps: return DecodeOne<SetRoomProps>(r);
        case Msg::SetNickName: return DecodeOne<SetNickName>(r);
        case Msg::Instantiate: return DecodeOne<Instantiate>(r);
        case Msg::Destroy: return DecodeOne<Destroy>(r);
        case Msg::Rpc: return DecodeOne<Rpc>(r);
        case Msg::State: return DecodeOne<State>(r);
        case Msg::SetRoomFlags: return DecodeOne<SetRoomFlags>(r);
        case Msg::SetMasterClient: return DecodeOne<SetMasterClient>(r);
        case Msg::Welcome: return DecodeOne<Welcome>(r);
        case Msg::RoomList: return DecodeOne<RoomList>(r);
        case Msg::LobbyStats: return DecodeOne<LobbyStats>(r);
        case Msg::OpFailed: return DecodeOne<OpFailed>(r);
        case Msg::JoinedRoom: return DecodeOne<JoinedRoom>(r);
        case Msg::PlayerJoined: return DecodeOne<PlayerJoined>(r);
        case Msg::PlayerLeft: return DecodeOne<PlayerLeft>(r);
        case Msg::MasterSwitched: return DecodeOne<MasterSwitched>(r);
        case Msg::PlayerPropsChanged: return DecodeOne<PlayerPropsChanged>(r);
        case Msg::RoomPropsChanged: return DecodeOne<RoomPropsChanged>(r);
        case Msg::NickChanged: return DecodeOne<NickChanged>(r);
        case Msg::InstantiateEvent: return DecodeOne<InstantiateEvent>(r);
        case Msg::DestroyEvent: return DecodeOne<DestroyEvent>(r);
        case Msg::RpcEvent: return DecodeOne<RpcEvent>(r);
        case Msg::StateEvent: return DecodeOne<StateEvent>(r);
        case Msg::ErrorInfo: return DecodeOne<ErrorInfo>(r);
        case Msg::RoomFlagsChanged: return DecodeOne<RoomFlagsChanged>(r);
        case Msg::StatsReply: return DecodeOne<StatsReply>(r);
        // These kinds have no fields, so they are valid only if nothing follows the kind byte.
        case Msg::JoinLobby:
        case Msg::LeaveLobby:
        case Msg::LeaveRoom:
        case Msg::StatsRequest:
        case Msg::JoinedLobby:
        case Msg::LeftLobby:
        case Msg::JoinBurstEnd:
        case Msg::LeftRoom: return r.AtEnd();
    }
    // Reached by a byte that matches none of the cases above.
    return false;
}

}  // namespace netproto
