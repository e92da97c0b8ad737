// The networked objects of ServerCore's rooms: instantiation and view ownership, destroys, RPCs
// and the buffer of calls kept for late joiners, the state stream and the last state kept per view,
// and the replay of all of these to a player joining the room.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "net/NetReader.h"
#include "server/internal/ServerCoreImpl.h"

using netproto::Msg;

// The objects' part of the join burst: every live object with the last state of its views in
// creation order, the scene views' last states, then the buffered RPCs in the order they came.
void ServerCore::Impl::SendObjectsTo(Client& c, Room& r) {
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
    // Scene states in StateEvents of about kSplitMessageSize each (999 views of 1,200 bytes would
    // not fit one).
    auto it = r.sceneStates.begin();
    while (it != r.sceneStates.end()) {
        size_t bytes = 0, n = 0;
        auto end = it;
        for (; end != r.sceneStates.end() && (n == 0 || bytes + end->second.size() <= netproto::kSplitMessageSize);
             ++end, ++n)
            bytes += end->second.size();
        w.Clear();
        w.U8(static_cast<uint8_t>(Msg::StateEvent));
        w.VarU(static_cast<uint32_t>(r.master));
        w.VarU(n);
        for (; it != end; ++it) w.Raw(it->second);
        SendChecked(c, w, "StateEvent");
    }
    for (const auto& b : r.buffered) {
        if (b.event.size() > netproto::kMaxServerMessageSize) continue;  // cannot be: a call is one client message
        out.Send(c.conn, true, b.event.data(), b.event.size());
        ++counters.deliveries;
    }
}

void ServerCore::Impl::EraseBuffered(Room& r, const std::function<bool(const Buffered&)>& which) {
    std::erase_if(r.buffered, [&](const Buffered& b) {
        if (!which(b)) return false;
        if (Member* m = r.Find(b.sender)) {
            --m->bufferedCalls;
            m->bufferedBytes -= b.event.size();
        }
        return true;
    });
}

void ServerCore::Impl::RemoveObject(Room& r, std::list<Object>::iterator it) {
    for (int32_t id : it->viewIds) r.objectOfView.erase(id);
    if (Member* m = r.Find(it->owner)) {
        if (Client* owner = Get(m->conn)) std::erase_if(owner->views, [&](const auto& v) { return v.second == &*it; });
        --m->objects;
        m->objectBytes -= it->body.size();
    }
    EraseBuffered(r, [&](const Buffered& b) {
        return std::find(it->viewIds.begin(), it->viewIds.end(), b.viewId) != it->viewIds.end();
    });
    r.objects.erase(it);
}

// A leaver's objects go, with the calls buffered on their views and every call the leaver sent;
// the others get one DestroyEvent listing the views in creation order.
void ServerCore::Impl::RemoveObjectsOf(Room& r, int actor) {
    netproto::DestroyEvent gone;
    for (auto it = r.objects.begin(); it != r.objects.end();) {
        auto next = std::next(it);
        if (it->owner == actor) {
            gone.viewIds.insert(gone.viewIds.end(), it->viewIds.begin(), it->viewIds.end());
            RemoveObject(r, it);
        }
        it = next;
    }
    EraseBuffered(r, [&](const Buffered& b) { return b.sender == actor; });
    if (!gone.viewIds.empty()) {
        w.Clear();
        netproto::Write(w, gone);
        ToRoom(r, w);
    }
}

// ---- message handlers ----
void ServerCore::Impl::HandleInstantiate(Client& c, NetReader& r) {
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
    // ---- quota: objects an actor keeps in the room ----
    Member* me = room.Find(c.actor);
    const size_t bodyBytes = static_cast<size_t>(r.Cursor() - body);
    if (me->objects >= netproto::kMaxObjectsPerActor || me->objectBytes + bodyBytes > netproto::kMaxObjectBytesPerActor)
        return Refuse(c, ReturnCode::InvalidOperation, "Instantiate refused: your object quota is used up");
    ++me->objects;
    me->objectBytes += bodyBytes;
    // ---- end of the quota ----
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

void ServerCore::Impl::HandleDestroy(Client& c, NetReader& r) {
    netproto::Destroy m;
    if (!netproto::Read(r, m)) return Kick(c, DisconnectCause::DisconnectByServerLogic, "malformed destroy");
    if (!c.room) return Refuse(c, ReturnCode::OperationNotAllowedInCurrentState, "Not in a room");
    Room& room = *c.room;
    auto found = room.objectOfView.find(m.viewId);
    if (found == room.objectOfView.end())
        return Refuse(c, ReturnCode::InvalidOperation,
                      "Destroy refused: no object has view " + std::to_string(m.viewId));
    auto it = found->second;
    if (it->owner != c.actor)
        return Refuse(
            c, ReturnCode::OperationDenied,
            "Destroy refused: view " + std::to_string(m.viewId) + " belongs to actor " + std::to_string(it->owner));
    netproto::DestroyEvent e{it->viewIds};
    RemoveObject(room, it);
    w.Clear();
    netproto::Write(w, e);
    ToOthers(room, c.conn, w);
}

void ServerCore::Impl::HandleRpc(Client& c, NetReader& r) {
    // Header fields are read; the arguments are checked and relayed as they came.
    // Validation: the view id and the arguments by the receivers' own reader rules (kMaxViewId,
    // NetReader::SkipValues), so nothing is relayed or buffered that a client would drop.
    uint32_t viewId = r.VarU32(netproto::kMaxViewId);
    const uint8_t* methodStart = r.Cursor();
    std::string method;
    r.Str(method, netproto::kMaxMethodLength);
    const uint8_t* methodEnd = r.Cursor();
    uint8_t target = r.U8();
    const uint8_t* args = r.Cursor();
    r.SkipValues(netproto::kMaxRpcArgs);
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
    const bool buffered =
        t == RpcTarget::AllBuffered || t == RpcTarget::OthersBuffered || t == RpcTarget::AllBufferedViaServer;
    if (!buffered) return;
    // Only calls on live views are kept: replaying one for a view that is gone reaches nobody.
    const bool live = static_cast<int32_t>(viewId) < netproto::kViewIdsPerActor
                          ? viewId > 0
                          : room.objectOfView.count(static_cast<int32_t>(viewId)) != 0;
    if (!live) return;
    // ---- quotas: the actor's share, then the room's buffer; each refusal reaches its sender ----
    Member* me = room.Find(c.actor);
    if (me->bufferedCalls >= netproto::kMaxBufferedRpcsPerActor ||
        me->bufferedBytes + w.Size() > netproto::kMaxBufferedRpcBytesPerActor)
        return Refuse(c, ReturnCode::InvalidOperation, "Your buffered call quota is used up; the call was not kept");
    if (room.buffered.size() >= config.limits.maxBufferedRpcsPerRoom) {
        if (!me->bufferRefusalReported)
            Refuse(c, ReturnCode::InvalidOperation, "The room's RPC buffer is full; the call was not kept");
        me->bufferRefusalReported = true;
        room.bufferFullReported = true;
        return;
    }
    ++me->bufferedCalls;
    me->bufferedBytes += w.Size();
    room.buffered.push_back({c.actor, static_cast<int32_t>(viewId), w.Bytes()});
}

void ServerCore::Impl::HandleState(Client& c, const uint8_t* data, size_t size, NetReader& r) {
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
        int32_t viewId = static_cast<int32_t>(r.VarU32(netproto::kMaxViewId));  // as a client reads it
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
