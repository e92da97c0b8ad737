// libFuzzer entry for the room service's logic: the input is a program of steps, each one connection
// (of six) connecting, dropping, letting time pass or sending a message, mostly well formed through
// the protocol's writers, now and then raw or cut short. ServerCore runs without a transport; every
// message it sends is decoded with the protocol's readers and checked against a model of the rooms
// built from what the connections sent and what the server answered. A broken rule traps.
// Build with clang and -DBRIMOR_NET_FUZZ=ON; run ./server_core_fuzz -max_len=4096 tests/server/fuzz/corpus.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "net/NetProtocol.h"
#include "net/NetReader.h"
#include "net/NetTypes.h"
#include "net/NetWriter.h"
#include "server/ServerCore.h"

namespace {

using netproto::Msg;

// Connection ids run from 0 to 5. With so few, random steps keep meeting in the same rooms.
constexpr uint32_t kConns = 6;
// Caps the work done for one input, however long it is.
constexpr size_t kMaxSteps = 1500;
// SERVER_CORE_FUZZ_TRACE=1 prints every step and what the server sent, to read a reproducer.
const bool kTrace = std::getenv("SERVER_CORE_FUZZ_TRACE") != nullptr;

// A broken rule: say which, then stop so libFuzzer keeps the input.
[[noreturn]] void Violation(const char* what) {
    std::fprintf(stderr, "server_core_fuzz: %s\n", what);
    __builtin_trap();
}
// Does not return when the rule is broken, so the code after a Check may rely on it, for example
// by dereferencing an iterator that was just compared with end().
void Check(bool ok, const char* what) {
    if (!ok) Violation(what);
}

// The fuzzer's bytes, read from the front; zeros once they run out.
struct Input {
    // Points into the fuzzer's buffer, which this struct does not own. It is good for the length
    // of one LLVMFuzzerTestOneInput call.
    const uint8_t* p;
    size_t n;
    bool Empty() const { return n == 0; }
    uint8_t U8() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
    uint32_t U32() { return static_cast<uint32_t>(U16() | (static_cast<uint32_t>(U16()) << 16)); }
    // Takes one byte, so results stay below 256 whatever k is. With k = 23, a byte of 50 gives 50
    // % 23 = 4. For k = 0 it returns 0 and takes no byte.
    uint32_t Below(uint32_t k) { return k ? U8() % k : 0; }
    std::vector<uint8_t> Bytes(size_t max) {
        // The first byte is the length: 50 with max = 40 gives 50 % 41 = 9, cut to what is left.
        // min takes n by reference, so it compares with the count after U8 has used up the length
        // byte.
        size_t len = std::min<size_t>(U8() % (max + 1), n);
        std::vector<uint8_t> b(p, p + len);
        p += len;
        n -= len;
        return b;
    }
};

struct Sent {
    uint32_t conn;
    std::vector<uint8_t> bytes;
};

// Keeps what the core sends during a call so that Verify can judge it afterwards. The bytes are
// copied, because the checks run after the call has returned. SendMany becomes one entry per
// receiver, which lets the checks treat both ways of sending alike.
struct Recorder : ServerOutput {
    std::vector<Sent> sent;
    std::vector<uint32_t> dropped;
    void Send(uint32_t conn, bool, const uint8_t* data, size_t size) override {
        sent.push_back({conn, std::vector<uint8_t>(data, data + size)});
    }
    void SendMany(const uint32_t* conns, size_t count, bool, const uint8_t* data, size_t size) override {
        for (size_t i = 0; i < count; ++i) sent.push_back({conns[i], std::vector<uint8_t>(data, data + size)});
    }
    // Just noted down: the core is not told that the connection went. It stays connected in the
    // model until a later step calls OnDisconnect, as with a transport that reports the drop late.
    void Disconnect(uint32_t conn, uint32_t) override { dropped.push_back(conn); }
};

// ---- the model: what the connections know the server agreed to ----
struct ObjM {
    int owner = 0;
    std::vector<int32_t> ids;
    // Size of the Instantiate message without its kind byte. Kept so that a Destroy gives back
    // exactly what was charged to objectBytes.
    size_t bodyBytes = 0;
    bool Has(int32_t id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
};

struct RoomM {
    int master = 0;
    bool open = true;
    // 0 means no limit.
    uint32_t maxPlayers = 0;
    std::string secret;
    // The map's order matters: begin() is the lowest actor number, which becomes master when the
    // old one leaves.
    std::map<int, uint32_t> members;  // actor -> connection
    std::list<ObjM> objects;          // creation order
    std::map<int, size_t> objectBytes;

    // Returns the object holding the view, not the actor, or null if no object has it. Null
    // therefore also tells that a view id is free.
    const ObjM* OwnerOf(int32_t view) const {
        for (const auto& o : objects)
            if (std::find(o.ids.begin(), o.ids.end(), view) != o.ids.end()) return &o;
        return nullptr;
    }
    size_t ObjectsOf(int actor) const {
        size_t n = 0;
        for (const auto& o : objects) n += o.owner == actor ? 1 : 0;
        return n;
    }
};

// Set back to its defaults on connect and after a disconnect. room and actor change together:
// CheckJoin sets them, Forget clears them. A non-empty room must have its entry in Harness::rooms,
// because the lookups use at().
struct ConnM {
    bool connected = false;
    bool ready = false;   // got Welcome
    bool kicked = false;  // the server asked the transport to drop it
    std::string version;
    std::string room;  // model key, empty outside a room
    int actor = 0;
};

// The message actions are in the order of their Msg kinds (1 to 17), so a raw frame maps back.
enum Action : uint8_t {
    kHello,
    kJoinLobby,
    kLeaveLobby,
    kCreateRoom,
    kJoinRoom,
    kJoinRandomRoom,
    kLeaveRoom,
    kSetPlayerProps,
    kSetRoomProps,
    kSetNickName,
    kInstantiate,
    kDestroy,
    kRpc,
    kState,
    kSetRoomFlags,
    kSetMasterClient,
    kStatsRequest,
    // The steps from here on have no Msg kind. Before Verify sees them, Step turns kRepeat into
    // kRpc or kInstantiate, and kRaw or kTruncated into the kind named by their first byte if that
    // is 1 to 17.
    kConnect,
    kDisconnect,
    kTime,
    kRaw,
    kTruncated,
    kRepeat,
    kActionCount
};

// Runs one input. Each step copies the acting connection's state, calls the core, and lets Verify
// compare what was sent with that copy and bring the model up to date. out has to stay declared
// before core, since members are built in that order and core is given a reference to it.
struct Harness {
    Recorder out;
    ServerCore core;
    ConnM conns[kConns];
    std::map<std::string, RoomM> rooms;  // key: game version + '/' + name
    double now = 0;
    Input in;

    static ServerConfig Config() {
        ServerConfig cfg;
        // A time step with k = 2 already adds 0.1 s, so lobby updates come up often.
        cfg.lobbyUpdateInterval = 0.1;
        cfg.log = [](const std::string&) {};
        return cfg;
    }
    explicit Harness(Input i) : core(Config(), out), in(i) {}

    // ---- building messages from the input ----
    std::string Version() { return in.Below(8) == 0 ? "2.0" : "1.0"; }
    // Four names and two versions make at most eight rooms, so creates collide and joins find
    // something.
    std::string RoomName() { return "r" + std::to_string(in.Below(4)); }
    // Half the draws give no secret and a quarter each give s1 and s2, so joins come with right
    // and wrong ones.
    std::string Secret() {
        switch (in.Below(4)) {
            case 0:
            case 1: return "";
            case 2: return "s1";
            default: return "s2";
        }
    }

    NetValue Value(int depth) {
        const uint8_t k = in.U8();
        // Below depth 3 the modulo leaves out cases 8 and up, the large and nested values, which
        // ends the recursion. For k = 20 this is 20 % 11 = 9, an array, near the top, but 20 % 8 =
        // 4, a plain integer, further down.
        switch (depth > 3 ? k % 8 : k % 11) {
            case 0: return NetValue();
            case 1: return NetValue(bool(k & 0x80));
            case 2: return NetValue(static_cast<uint8_t>(in.U8()));
            case 3: return NetValue(static_cast<int32_t>(in.U32()));
            case 4: return NetValue(static_cast<int64_t>(in.U32()) << 20);
            case 5: return NetValue(static_cast<float>(in.U16()) * 0.5f);
            case 6: return NetValue(std::string(in.Below(12), 'a' + static_cast<char>(k % 26)));
            case 7: return NetValue(NetVector3{1, 2, static_cast<float>(k)});
            case 8: {
                // Now and then a large byte array, so the byte quotas can be reached.
                size_t len = (k & 0x40) ? static_cast<size_t>(in.U8()) * 250 : in.Below(32);
                // At most 255 * 250 = 63750 bytes, for a k with bit 0x40 set such as 74 (74 % 11 =
                // 8). Without that bit it is 31 at most.
                return NetValue::MakeBytes(std::vector<uint8_t>(len, k));
            }
            case 9: {
                std::vector<NetValue> items;
                for (uint32_t i = in.Below(4); i > 0; --i) items.push_back(Value(depth + 1));
                return NetValue(std::move(items));
            }
            default: return NetValue(Table(depth + 1));
        }
    }
    // Up to three entries over six possible keys, so one key can be set twice. A table inside a
    // value goes down two levels, one here and one in Value.
    NetHashtable Table(int depth = 0) {
        NetHashtable t;
        for (uint32_t i = in.Below(4); i > 0; --i) t.Set("k" + std::to_string(in.Below(6)), Value(depth + 1));
        return t;
    }

    // A view id: the scene's, the sender's own range, another actor's, a live object's, or anything.
    int32_t ViewId(uint32_t conn) {
        // One byte picks both the kind of id and its number. An actor's ids start at actor *
        // kViewIdsPerActor + 1. For k = 9, 9 % 6 = 3 and (9 >> 3) % 6 = 1, which gives the first
        // id of actor 2. Outside a room the own actor is 0, so cases 1 and 2 yield the low ids 1
        // to 8.
        const uint8_t k = in.U8();
        const int own = conns[conn].actor;
        switch (k % 6) {
            case 0: return 1 + (k >> 3) % 5;
            case 1:
            case 2: return own * netproto::kViewIdsPerActor + 1 + (k >> 3) % 8;
            case 3: return static_cast<int32_t>(1 + (k >> 3) % 6) * netproto::kViewIdsPerActor + 1 + (k >> 6);
            case 4: {
                auto it = rooms.find(conns[conn].room);
                if (it == rooms.end() || it->second.objects.empty()) return 0;
                auto o = it->second.objects.begin();
                std::advance(o, (k >> 3) % it->second.objects.size());
                return o->ids[(k >> 3) % o->ids.size()];
            }
            // The mask drops the sign bit, so the id is not negative.
            default: return static_cast<int32_t>(in.U32() & 0x7fffffff);
        }
    }

    int32_t Actor(uint32_t conn) {
        // A quarter of the draws are any number from 0 to 63, a quarter the sender itself, and the
        // rest some connection's actor, which is 0 if that one is in no room and may belong to a
        // different room.
        const uint8_t k = in.U8();
        if (k % 4 == 0) return static_cast<int32_t>(k >> 2);
        if (k % 4 == 1) return conns[conn].actor;
        return conns[(k >> 2) % kConns].actor;
    }

    template <class M>
    std::vector<uint8_t> Encode(const M& m) {
        // The writer puts the kind byte first. Code that reads a message back therefore starts at
        // data() + 1.
        NetWriter w;
        netproto::Write(w, m);
        return w.Take();
    }
    std::vector<uint8_t> Empty(Msg kind) {
        NetWriter w;
        netproto::WriteEmpty(w, kind);
        return w.Take();
    }

    // Builds one message of the given kind from the input. reliable is an output: true except for
    // state and raw messages, which draw it from the input.
    std::vector<uint8_t> Message(uint32_t conn, Action a, bool& reliable) {
        reliable = true;
        switch (a) {
            case kHello: {
                netproto::Hello m;
                const uint8_t k = in.U8();
                // Two values in sixteen spoil the greeting, one through the version field and one
                // through the app id. The rest are left proper, or hardly any connection would get
                // as far as a room.
                m.protocolVersion = k % 16 == 0 ? 2 : netproto::kProtocolVersion;
                m.appId = k % 16 == 1 ? "other" : netproto::kDefaultAppId;
                m.gameVersion = Version();
                m.nickName = "n" + std::to_string(conn);
                m.userId = "u" + std::to_string(conn);  // the server's own ids are random
                return Encode(m);
            }
            case kJoinLobby: return Empty(Msg::JoinLobby);
            case kLeaveLobby: return Empty(Msg::LeaveLobby);
            case kCreateRoom: {
                netproto::CreateRoom m;
                // Each bit of k switches an option. k = 41 (32 + 8 + 1) asks for a visible, closed
                // room without a player limit and with room properties.
                const uint8_t k = in.U8();
                m.name = RoomName();
                m.maxPlayers = k % 4 == 0 ? 2 : 0;
                m.isVisible = (k & 4) == 0;
                m.isOpen = (k & 8) == 0;
                m.publishUserId = (k & 16) != 0;
                if (k & 32) m.properties = Table();
                if (k & 64) m.lobbyKeys = {"k0", "k1"};
                m.joinSecret = Secret();
                if (k & 128) m.playerProperties = Table();
                return Encode(m);
            }
            case kJoinRoom: {
                netproto::JoinRoom m;
                m.name = RoomName();
                m.joinSecret = Secret();
                if (in.U8() & 1) m.playerProperties = Table();
                return Encode(m);
            }
            case kJoinRandomRoom: {
                netproto::JoinRandomRoom m;
                if (in.U8() & 1) m.playerProperties = Table();
                return Encode(m);
            }
            case kSetPlayerProps: return Encode(netproto::SetPlayerProps{Actor(conn), Table()});
            case kSetRoomProps: return Encode(netproto::SetRoomProps{Table()});
            case kSetNickName: return Encode(netproto::SetNickName{"nick" + std::to_string(in.Below(4))});
            case kInstantiate: {
                netproto::Instantiate m;
                m.prefab = "car";
                m.group = in.U8();
                // The ids follow one another from here. The sum is made unsigned because ViewId
                // can return 0x7fffffff, and adding 1 to that as a signed number would be
                // undefined.
                const int32_t first = ViewId(conn);
                const uint32_t count = 1 + in.Below(3);
                for (uint32_t i = 0; i < count; ++i)
                    m.viewIds.push_back(static_cast<int32_t>(static_cast<uint32_t>(first) + i));  // wraps
                m.data = Value(0);
                return Encode(m);
            }
            case kDestroy: return Encode(netproto::Destroy{ViewId(conn)});
            case kRpc: {
                netproto::Rpc m;
                m.viewId = ViewId(conn);
                m.method = "M" + std::to_string(in.Below(3));
                m.target = static_cast<uint8_t>(in.Below(7));
                for (uint32_t i = in.Below(3); i > 0; --i) m.args.push_back(Value(1));
                return Encode(m);
            }
            case kState: {
                // One state message in eight goes out reliably, the others unreliably.
                reliable = (in.U8() & 7) == 0;
                netproto::State m;
                for (uint32_t i = 1 + in.Below(3); i > 0; --i) {
                    netproto::ViewState v;
                    v.viewId = ViewId(conn);
                    for (uint32_t s = in.Below(3); s > 0; --s) {
                        // Each segment gets its own writer, since a segment travels as a separate
                        // block of bytes inside the view's state.
                        NetWriter seg;
                        seg.Value(Value(0));
                        v.segments.push_back(seg.Take());
                    }
                    m.views.push_back(std::move(v));
                }
                return Encode(m);
            }
            case kLeaveRoom: return Empty(Msg::LeaveRoom);
            case kSetRoomFlags: {
                const uint8_t k = in.U8();
                return Encode(netproto::SetRoomFlags{bool(k & 1), bool(k & 2), bool(k & 4), bool(k & 8)});
            }
            case kSetMasterClient: return Encode(netproto::SetMasterClient{Actor(conn)});
            case kStatsRequest: return Empty(Msg::StatsRequest);
            default: {
                // Raw bytes behind a kind byte of either direction, or none.
                std::vector<uint8_t> b = in.Bytes(40);
                reliable = (in.U8() & 3) != 0;
                return b;
            }
        }
    }

    // ---- running steps ----
    void Deliver(uint32_t conn, bool reliable, const std::vector<uint8_t>& bytes) {
        core.OnReceive(conn, reliable, bytes.data(), bytes.size(), now);
    }

    // Takes a connection byte, an action byte and then whatever the action needs. A message drawn
    // for an unconnected id does nothing, but its two bytes are spent, so the run still moves on.
    void Step() {
        const uint32_t conn = in.Below(kConns);
        const auto a = static_cast<Action>(in.Below(kActionCount));
        ConnM before;
        std::map<std::string, RoomM> roomsBefore;
        // What the next message is checked against; each message is checked on its own.
        auto snapshot = [&] {
            before = conns[conn];
            roomsBefore.clear();
            // Only the acting connection's room is copied. It has to be a copy, since Verify
            // changes rooms while it still needs to know how things stood before.
            if (!before.room.empty()) roomsBefore[before.room] = rooms.at(before.room);
            out.sent.clear();
            out.dropped.clear();
        };
        snapshot();
        switch (a) {
            case kConnect:
                if (conns[conn].connected) {  // the transport saw it go first
                    // The old connection's leave is checked as a step of its own, with a fresh
                    // snapshot after it. Otherwise its farewell messages would be blamed on the
                    // connect.
                    core.OnDisconnect(conn);
                    Verify(conn, kDisconnect, before, roomsBefore, {});
                    snapshot();
                }
                core.OnConnect(conn, now);
                conns[conn] = ConnM{};
                conns[conn].connected = true;
                return Verify(conn, a, before, roomsBefore, {});
            case kDisconnect:
                if (!conns[conn].connected) return;
                core.OnDisconnect(conn);
                return Verify(conn, a, before, roomsBefore, {});
            case kTime: {
                const uint8_t k = in.U8();
                // Ordinary steps add up to 254 * 0.05 = 12.7 s. The jump of 700 s is there to pass
                // the long idle deadline, which small steps would rarely reach.
                now += k == 255 ? 700 : k * 0.05;
                core.Tick(now);
                return Verify(conn, a, before, roomsBefore, {});
            }
            default: break;
        }
        if (!conns[conn].connected) return;
        std::vector<uint8_t> msg;
        bool reliable = true;
        int repeats = 1;
        Action kind = a;
        if (a == kRepeat) {
            // One message many times: how a quota (64 buffered calls, 256 objects) is reached.
            kind = (in.U8() & 1) ? kRpc : kInstantiate;
            // 1 to 90 copies. That passes 64 buffered calls in one step, while 256 objects need at
            // least three such steps.
            repeats = 1 + static_cast<int>(in.Below(90));
            msg = Message(conn, kind, reliable);
        } else if (a == kTruncated) {
            msg = Message(conn, static_cast<Action>(kHello + in.Below(kStatsRequest - kHello + 1)), reliable);
            // The new length is smaller than the old, so at least one byte is lost: a 10-byte
            // message with a draw of 23 keeps 3. The cap at 255 is there because Below draws a
            // single byte. The result can be empty.
            if (!msg.empty()) msg.resize(in.Below(static_cast<uint32_t>(std::min<size_t>(msg.size(), 255))));
        } else {
            msg = Message(conn, kind, reliable);
        }
        // A raw frame that happens to be well formed is checked as its kind.
        if ((a == kRaw || a == kTruncated) && !msg.empty() && msg[0] >= 1 && msg[0] <= 17)
            kind = static_cast<Action>(kHello + msg[0] - 1);
        else if (a == kRaw || a == kTruncated)
            kind = kRaw;
        for (int i = 0; i < repeats; ++i) {
            // Each copy is delivered, verified and followed by a new snapshot, so the next one is
            // judged against the model as the last one left it.
            core.OnReceive(conn, reliable, msg.data(), msg.size(), now);
            Verify(conn, kind, before, roomsBefore, msg);
            snapshot();
            if (kind == kInstantiate && repeats > 1) {
                // The next object takes the next view ids.
                netproto::Instantiate m;
                NetReader r(msg.data() + 1, msg.size() - 1);
                if (!netproto::Read(r, m)) break;
                // Moves every id on by the number of ids: 5, 6, 7 become 8, 9, 10. Sending the
                // same ids again would clash with the object just made and never fill the quota.
                for (auto& id : m.viewIds) id = static_cast<int32_t>(static_cast<uint32_t>(id) + m.viewIds.size());
                msg = Encode(m);
            }
        }
    }

    // The connection leaves its room in the model.
    void Forget(uint32_t conn) {
        // Does what the core must do when a player leaves: drop the player, their objects and
        // their byte count. Without a room it only clears fields that are already empty.
        ConnM& c = conns[conn];
        if (!c.room.empty()) {
            RoomM& r = rooms.at(c.room);
            r.members.erase(c.actor);
            for (auto it = r.objects.begin(); it != r.objects.end();)
                it = it->owner == c.actor ? r.objects.erase(it) : std::next(it);
            r.objectBytes.erase(c.actor);
            // The last one out removes the room. Otherwise the lowest actor left takes over if the
            // master went. c.room is cleared after this, since it is still the key for the erase.
            if (r.members.empty())
                rooms.erase(c.room);
            else if (r.master == c.actor)
                r.master = r.members.begin()->first;
        }
        c.room.clear();
        c.actor = 0;
    }

    // ---- checking what the server sent during one step ----
    struct Decoded {
        uint32_t conn;
        Msg kind;
        // Points into out.sent, so it is good until the next snapshot clears that.
        const std::vector<uint8_t>* bytes;
    };

    template <class M>
    M Read(const Decoded& d) {
        M m;
        NetReader r(d.bytes->data() + 1, d.bytes->size() - 1);
        Check(netproto::Read(r, m), "the server sent a message its own reader refuses");
        return m;
    }

    // before and roomsBefore hold the state ahead of the step, msg the bytes that caused it. The
    // order counts: drops first, then the form of every message, then what others received, judged
    // by the old state. Only after that does the model take over leaves, objects and joins, so
    // that a wrong message can't be excused by its own effect.
    void Verify(uint32_t conn, Action a, const ConnM& before, const std::map<std::string, RoomM>& roomsBefore,
                const std::vector<uint8_t>& msg) {
        // Nobody is dropped but the connection acting, or by a deadline; never one in a room.
        bool kicked = false;
        for (uint32_t d : out.dropped) {
            Check(d < kConns && conns[d].connected, "a disconnect for a connection that is not there");
            if (d == conn) {
                kicked = true;
                continue;
            }
            // Another connection may be dropped only when time passes, and then only while outside
            // a room.
            Check(a == kTime, "a connection dropped by another's message");
            Check(conns[d].room.empty(), "a connection in a room dropped by a deadline");
            Check(!conns[d].kicked, "a connection dropped twice");
            conns[d].kicked = true;
            conns[d].ready = false;
        }

        if (kTrace) {
            std::fprintf(stderr, "t=%g conn %u action %d (actor %d, room '%s'):", now, conn, int(a), before.actor,
                         before.room.c_str());
            for (const auto& s : out.sent) std::fprintf(stderr, " %u<-%d", s.conn, int(s.bytes[0]));
            for (uint32_t d : out.dropped) std::fprintf(stderr, " drop %u", d);
            std::fprintf(stderr, "\n");
        }
        std::vector<Decoded> all;
        for (const auto& s : out.sent) {
            Check(s.conn < kConns, "a message to an unknown connection");
            Check(!s.bytes.empty() && s.bytes.size() <= netproto::kMaxServerMessageSize, "a message out of size");
            Check(conns[s.conn].connected || (s.conn == conn && a == kDisconnect), "a message to a closed connection");
            // Four kinds are let through as a lone kind byte, having no body to decode.
            Check(netproto::DecodeAny(s.bytes.data(), s.bytes.size()) ||
                      (s.bytes.size() == 1 &&
                       (s.bytes[0] == uint8_t(Msg::JoinedLobby) || s.bytes[0] == uint8_t(Msg::LeftLobby) ||
                        s.bytes[0] == uint8_t(Msg::JoinBurstEnd) || s.bytes[0] == uint8_t(Msg::LeftRoom))),
                  "the server sent a malformed message");
            all.push_back({s.conn, static_cast<Msg>(s.bytes[0]), &s.bytes});
        }
        // Splits replies to the acting connection from what everybody else was sent, as different
        // rules hold for the two.
        std::vector<Decoded> mine, others;
        for (const auto& d : all) (d.conn == conn ? mine : others).push_back(d);
        // A kicked connection is still known to the core until OnDisconnect, so lobby broadcasts
        // may reach it. Room messages may not.
        for (const auto& d : others)
            Check(!conns[d.conn].kicked || d.kind == Msg::RoomList || d.kind == Msg::LobbyStats,
                  "a room message to a dropped connection");

        if (kicked) {
            conns[conn].kicked = true;
            conns[conn].ready = false;
        }
        const bool wasIn = !before.room.empty();
        const int actor = before.actor;
        // Null when the connection was in no room. The test of wasIn inside the loop below stops
        // before this is used.
        const RoomM* room = wasIn ? &roomsBefore.at(before.room) : nullptr;
        bool gotLeftRoom = false, gotJoined = false;
        for (const auto& d : mine) {
            if (d.kind == Msg::LeftRoom) gotLeftRoom = true;
            if (d.kind == Msg::JoinedRoom) gotJoined = true;
            if (d.kind == Msg::Welcome) {
                Check(a == kHello && !before.ready, "Welcome without a first Hello");
                conns[conn].ready = true;
                netproto::Hello h;
                NetReader r(msg.data() + 1, msg.size() - 1);
                Check(netproto::Read(r, h), "Welcome for a malformed Hello");
                // The version is taken from the Hello itself, because it forms the first part of
                // the room key, as in "1.0/r2".
                conns[conn].version = h.gameVersion;
            }
        }
        // A kicked connection counts as gone from its room at once, though its disconnect is still
        // to come.
        const bool left = wasIn && (kicked || a == kDisconnect || gotLeftRoom);

        // Events others get about this room: each only from the player the rules allow.
        for (const auto& d : others) {
            if (d.kind == Msg::RoomList || d.kind == Msg::LobbyStats) {
                Check(a == kTime, "a room list to another connection outside a tick");
                continue;
            }
            if (d.kind == Msg::PlayerJoined) continue;  // checked with the join below
            if (!wasIn) Violation("a room event caused by a connection in no room");
            Check(room->members.count(conns[d.conn].actor) && conns[d.conn].room == before.room,
                  "a room event to a connection outside the room");
            switch (d.kind) {
                case Msg::InstantiateEvent: {
                    auto e = Read<netproto::InstantiateEvent>(d);
                    Check(a == kInstantiate && e.owner == actor, "an object relayed for somebody else");
                    break;
                }
                case Msg::DestroyEvent: {
                    auto e = Read<netproto::DestroyEvent>(d);
                    if (left) {
                        // A leave sends the ids of all the leaver's objects in one list. Objects
                        // made with ids 5, 6 and then 9 must arrive as 5, 6, 9. A Destroy instead
                        // names exactly the ids of one object.
                        std::vector<int32_t> expect;
                        for (const auto& o : room->objects)
                            if (o.owner == actor) expect.insert(expect.end(), o.ids.begin(), o.ids.end());
                        Check(e.viewIds == expect, "a leaver's DestroyEvent is not its views in creation order");
                    } else {
                        Check(a == kDestroy, "a DestroyEvent nobody asked for");
                        const ObjM* o = e.viewIds.empty() ? nullptr : room->OwnerOf(e.viewIds[0]);
                        Check(o && o->owner == actor && o->ids == e.viewIds, "an object destroyed by a non-owner");
                    }
                    break;
                }
                case Msg::StateEvent: {
                    auto e = Read<netproto::StateEvent>(d);
                    Check(a == kState && e.sender == actor, "state relayed under another actor");
                    for (const auto& v : e.views) {
                        // Ids from 1 up to kViewIdsPerActor - 1 belong to the scene and are the
                        // master's to update. Any other view needs an object owned by the sender.
                        if (v.viewId > 0 && v.viewId < netproto::kViewIdsPerActor) {
                            Check(room->master == actor, "scene state relayed from a non-master");
                        } else {
                            const ObjM* o = room->OwnerOf(v.viewId);
                            Check(o && o->owner == actor, "state of a view relayed from a non-owner");
                        }
                    }
                    break;
                }
                case Msg::RpcEvent: {
                    auto e = Read<netproto::RpcEvent>(d);
                    Check((a == kRpc) && e.sender == actor, "an RPC relayed under another actor");
                    if (e.target == uint8_t(RpcTarget::MasterClient))
                        Check(conns[d.conn].actor == room->master, "a MasterClient call to a non-master");
                    break;
                }
                case Msg::PlayerPropsChanged: {
                    auto e = Read<netproto::PlayerPropsChanged>(d);
                    Check(a == kSetPlayerProps && e.actor == actor, "player properties set by another");
                    break;
                }
                case Msg::MasterSwitched: {
                    auto e = Read<netproto::MasterSwitched>(d);
                    if (left) {
                        Check(room->master == actor, "master moved on the leave of a non-master");
                        // members is sorted, so the first actor other than the leaver is the
                        // lowest. With 1, 2 and 4 in the room and master 1 leaving, it must be 2.
                        int lowest = 0;
                        for (const auto& [m, c] : room->members)
                            if (m != actor) {
                                lowest = m;
                                break;
                            }
                        Check(e.actor == lowest, "the new master is not the lowest actor left");
                    } else {
                        Check(a == kSetMasterClient && room->master == actor, "master switched by a non-master");
                        Check(room->members.count(e.actor), "master handed to a stranger");
                    }
                    break;
                }
                case Msg::PlayerLeft: {
                    auto e = Read<netproto::PlayerLeft>(d);
                    Check(left && e.actor == actor, "PlayerLeft for a player that did not leave");
                    break;
                }
                case Msg::NickChanged: {
                    auto e = Read<netproto::NickChanged>(d);
                    Check(a == kSetNickName && e.actor == actor, "a nick changed by another");
                    break;
                }
                case Msg::RoomPropsChanged:
                    Check(a == kSetRoomProps, "room properties changed without a SetRoomProps");
                    break;
                case Msg::RoomFlagsChanged:
                    Check(a == kSetRoomFlags, "room flags changed without a SetRoomFlags");
                    break;
                // A kind without a case above traps, so a new broadcast in the protocol needs its
                // own case here.
                default: Violation("an unexpected message to another connection");
            }
        }
        // PlayerJoined to others only after a join of this connection (checked below against the room).

        if (left) {
            Forget(conn);
        } else if (wasIn) {
            RoomM& r = rooms.at(before.room);
            // The model takes silence as a yes. The core therefore has to answer or drop the
            // sender when it refuses, or the model would record something that did not happen.
            const bool quiet = mine.empty() && !kicked;  // accepted: the sender hears nothing
            if (a == kInstantiate && quiet) {
                netproto::Instantiate m;
                NetReader rd(msg.data() + 1, msg.size() - 1);
                Check(netproto::Read(rd, m), "an accepted Instantiate the reader refuses");
                for (int32_t id : m.viewIds) {
                    Check(id / netproto::kViewIdsPerActor == actor && id % netproto::kViewIdsPerActor != 0,
                          "an object accepted with view ids outside the sender's range");
                    // Tested before the new object goes into the list, or its ids would be found
                    // in use by itself.
                    Check(!r.OwnerOf(id), "an object accepted with a view id in use");
                }
                r.objects.push_back({actor, m.viewIds, msg.size() - 1});
                r.objectBytes[actor] += msg.size() - 1;
                // Both quotas are tested after adding, so reaching a limit is allowed and going
                // past it is not.
                Check(r.ObjectsOf(actor) <= netproto::kMaxObjectsPerActor, "object quota exceeded");
                Check(r.objectBytes[actor] <= netproto::kMaxObjectBytesPerActor, "object byte quota exceeded");
            }
            if (a == kDestroy && quiet) {
                netproto::Destroy m;
                NetReader rd(msg.data() + 1, msg.size() - 1);
                Check(netproto::Read(rd, m), "an accepted Destroy the reader refuses");
                auto it = std::find_if(r.objects.begin(), r.objects.end(), [&](const ObjM& o) {
                    return std::find(o.ids.begin(), o.ids.end(), m.viewId) != o.ids.end();
                });
                Check(it != r.objects.end() && it->owner == actor, "a Destroy accepted from a non-owner");
                // The bytes come off before the erase, which ends the life of what it points to.
                r.objectBytes[actor] -= it->bodyBytes;
                r.objects.erase(it);
            }
            // Reads all the messages, since the sender may be told as well. Each member's copy of
            // the switch says the same, so the first is enough. A switch caused by a leave is not
            // handled here: Forget works that one out.
            for (const auto& d : all) {
                if (d.kind == Msg::MasterSwitched) {
                    r.master = Read<netproto::MasterSwitched>(d).actor;
                    break;
                }
                if (d.kind == Msg::RoomFlagsChanged) r.open = Read<netproto::RoomFlagsChanged>(d).isOpen;
            }
        }

        // Has to run before the loop below, which compares each PlayerJoined with the room and
        // actor that CheckJoin gives this connection.
        if (gotJoined) CheckJoin(conn, a, before, mine, msg);
        for (const auto& d : others) {
            if (d.kind != Msg::PlayerJoined) continue;
            auto e = Read<netproto::PlayerJoined>(d);
            Check(gotJoined && e.player.actor == conns[conn].actor && conns[d.conn].room == conns[conn].room &&
                      d.conn != conn,
                  "PlayerJoined for a player that did not join");
        }
        // Done last, because Forget still needed the room and actor to take the player out of the
        // model.
        if (a == kDisconnect) conns[conn] = ConnM{};
    }

    // The joiner's burst: the room as the model has it, and no more kept per actor than the quotas.
    void CheckJoin(uint32_t conn, Action a, const ConnM& before, const std::vector<Decoded>& mine,
                   const std::vector<uint8_t>& msg) {
        Check(before.room.empty() && before.ready && !conns[conn].kicked, "a join from a connection that may not");
        Check(a == kCreateRoom || a == kJoinRoom || a == kJoinRandomRoom, "JoinedRoom without a join");
        size_t i = 0;
        while (i < mine.size() && mine[i].kind != Msg::JoinedRoom) ++i;
        // Something must follow JoinedRoom, at the least the message that ends the burst.
        Check(i + 1 < mine.size(), "a join burst without its end");
        auto j = Read<netproto::JoinedRoom>(mine[i++]);
        // The version is part of the key, so equal names under different game versions are
        // different rooms.
        const std::string key = before.version + "/" + j.name;
        if (j.created) {
            Check(a == kCreateRoom && !rooms.count(key), "a room created twice");
            netproto::CreateRoom m;
            NetReader rd(msg.data() + 1, msg.size() - 1);
            Check(netproto::Read(rd, m), "a create the reader refuses");
            RoomM r;
            r.master = j.localActor;
            r.open = m.isOpen;
            r.maxPlayers = m.maxPlayers;
            r.secret = m.joinSecret;
            Check(j.masterActor == j.localActor, "the creator is not the master");
            rooms[key] = std::move(r);
        } else {
            auto it = rooms.find(key);
            Check(it != rooms.end(), "joined a room nobody made");
            RoomM& r = it->second;
            Check(r.open, "joined a closed room");
            // The joiner isn't in members yet. With a limit of 2, one member lets the join through
            // and two make it a violation.
            Check(r.maxPlayers == 0 || r.members.size() < r.maxPlayers, "joined a full room");
            Check(j.masterActor == r.master, "JoinedRoom names another master");
            if (a == kJoinRandomRoom) Check(r.secret.empty(), "a room with a secret matched at random");
            if (a == kJoinRoom) {
                netproto::JoinRoom m;
                NetReader rd(msg.data() + 1, msg.size() - 1);
                Check(netproto::Read(rd, m) && m.joinSecret == r.secret, "joined with a wrong secret");
            }
            // The new number must be above that of everyone present: with 1 and 3 in the room, it
            // has to be 4 or more.
            for (const auto& [act, c] : r.members) Check(j.localActor > act, "an actor number reused");
            // Objects in creation order, as the owners made them.
            auto obj = r.objects.begin();
            // The players come first in the burst and are passed over here without comparing them.
            for (; i < mine.size() && mine[i].kind == Msg::PlayerJoined; ++i) {
            }
            // Walks the burst and the model's list side by side, so a missing, extra or swapped
            // object shows up. Saved states may concern the object's own views only.
            for (; i < mine.size() && mine[i].kind == Msg::InstantiateEvent; ++i, ++obj) {
                auto e = Read<netproto::InstantiateEvent>(mine[i]);
                Check(obj != r.objects.end() && e.owner == obj->owner && e.object.viewIds == obj->ids,
                      "the join burst's objects differ from the room's");
                for (const auto& s : e.states) Check(obj->Has(s.viewId), "a burst state for another view");
            }
            Check(obj == r.objects.end(), "the join burst misses objects");
            for (; i < mine.size() && mine[i].kind == Msg::StateEvent; ++i) {
                auto e = Read<netproto::StateEvent>(mine[i]);
                Check(e.sender == r.master, "scene states under a non-master");
                for (const auto& v : e.views)
                    Check(v.viewId > 0 && v.viewId < netproto::kViewIdsPerActor, "a non-scene view in scene states");
            }
            // The model keeps no buffered calls. The quotas are measured on what the burst
            // replays, summed per sender.
            std::map<int, size_t> calls, bytes;
            for (; i < mine.size() && mine[i].kind == Msg::RpcEvent; ++i) {
                auto e = Read<netproto::RpcEvent>(mine[i]);
                Check(r.members.count(e.sender), "a buffered call of a player who left");
                Check(e.target == uint8_t(RpcTarget::AllBuffered) || e.target == uint8_t(RpcTarget::OthersBuffered) ||
                          e.target == uint8_t(RpcTarget::AllBufferedViaServer),
                      "an unbuffered call replayed");
                // A view counts as live if it is a scene view or if an object in the model still
                // holds it.
                const bool live = e.viewId > 0 && (e.viewId < netproto::kViewIdsPerActor || r.OwnerOf(e.viewId));
                Check(live, "a buffered call for a view that is gone");
                Check(++calls[e.sender] <= netproto::kMaxBufferedRpcsPerActor, "buffered call quota exceeded");
                bytes[e.sender] += mine[i].bytes->size();
                Check(bytes[e.sender] <= netproto::kMaxBufferedRpcBytesPerActor, "buffered byte quota exceeded");
            }
            // The loops above accept the groups in one order: players, objects, scene states,
            // buffered calls. A message out of place ends its loop early, is skipped by the later
            // ones and is caught here.
            Check(i < mine.size() && mine[i].kind == Msg::JoinBurstEnd, "the join burst out of order");
        }
        // Joins and creates meet here. The player is added only now, so the checks above saw the
        // room without them.
        RoomM& r = rooms.at(key);
        r.members[j.localActor] = conn;
        conns[conn].room = key;
        conns[conn].actor = j.localActor;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A new harness for each input, so nothing carries over and a saved input behaves the same
    // when run alone.
    Harness h(Input{data, size});
    for (size_t step = 0; step < kMaxSteps && !h.in.Empty(); ++step) h.Step();
    // The core's own counts agree with the model's.
    size_t connected = 0;
    // Kicked connections are counted too: the core holds on to them until it is told of the
    // disconnect.
    for (const auto& c : h.conns) connected += c.connected ? 1 : 0;
    Check(h.core.ClientCount() == connected, "the core counts other connections than were made");
    Check(h.core.RoomCount() == h.rooms.size(), "the core counts other rooms than were made");
    return 0;
}
