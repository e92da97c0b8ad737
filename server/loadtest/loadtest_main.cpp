// brimor-loadtest: R rooms x P simulated players against the room service. Each player streams two
// views at 10 Hz (one state message carrying both) and sends one RPC a second to the others, like a
// car and a character in a room. Reports messages per second, relay latency percentiles (send to
// receipt, one clock, loopback or not) and the server's CPU time.
//
// --echo runs the same traffic through a bare ENet relay instead (no protocol, packets forwarded
// as they came to the rest of their group): the floor the room service's CPU cost is measured against.
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/NetEnet.h"
#include "net/NetProtocol.h"
#include "net/NetReader.h"
#include "net/NetWriter.h"
#include "server/RoomServer.h"

namespace {

using Clock = std::chrono::steady_clock;
// Send times travel in packets as seconds since this point. Sender and receiver are threads of
// this process, so subtracting the two gives latency with no clock sync, even when the server runs
// elsewhere.
const Clock::time_point kEpoch = Clock::now();

double NowSeconds() { return std::chrono::duration<double>(Clock::now() - kEpoch).count(); }

// Counts the calling thread's CPU time alone, so it has to be called on the thread being measured,
// as EchoServer::Serve does.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Options {
    int rooms = 10;
    int players = 8;
    double seconds = 10;
    double warmup = 3;
    std::string serverHost;
    uint16_t serverPort = 0;
    bool echo = false;
    // A negative value turns off both the pinning of the server and the avoidance by clients.
    int serverCpu = 0;
    // Zero for threads or shards lets main pick a number from the core count or the player count.
    int threads = 0;
    int shards = 0;
    int playersPerSocket = 64;
    bool spin = false;
    // In seconds, while --round-us takes microseconds. The default comes from ServerConfig so that
    // the echo relay and the room service are paced alike.
    double minRound = ServerConfig().minRoundInterval;
};

void Usage(FILE* to) {
    std::fprintf(to,
                 "usage: brimor-loadtest --rooms R --players P --seconds S [--server HOST:PORT] [options]\n"
                 "  --rooms R            rooms (default 10)\n"
                 "  --players P          players per room (default 8)\n"
                 "  --seconds S          measured seconds, after the warm-up (default 10)\n"
                 "  --server HOST:PORT   load a running brimor-server instead of an embedded one\n"
                 "  --echo               relay the same traffic through a bare ENet echo server instead\n"
                 "  --warmup S           seconds of traffic before measuring (default 3)\n"
                 "  --server-cpu N       core of the embedded server's thread (default 0); clients avoid it\n"
                 "  --threads N          client threads (default: cores - 2, at most 8)\n"
                 "  --shards N           listening sockets of the embedded server (default: by player count)\n"
                 "  --round-us N         shortest time between server rounds, microseconds (default 500)\n"
                 "  --spin               client threads poll without sleeping: on loopback a sleeping receiver\n"
                 "                       is woken inside the server's send, which a remote client never costs it\n"
                 "  --help               this text\n"
                 "Each player streams two views at 10 Hz and sends one RPC per second to the others.\n");
}

// ---- latency histogram: 10 us buckets up to 200 ms ----
struct Histogram {
    static constexpr int kBuckets = 20000;
    // The extra slot at index kBuckets collects samples of 200 ms and more.
    std::vector<uint64_t> counts = std::vector<uint64_t>(kBuckets + 1, 0);
    uint64_t total = 0;
    double maxMs = 0;
    // 0.001234 s is 1234 us and lands in bucket 123. A negative latency goes to bucket 0: the
    // receiver reads its clock once per pass, so a message sent by another thread just after that
    // reading can seem to arrive early.
    void Add(double seconds) {
        double us = seconds * 1e6;
        int b = us < 0 ? 0 : static_cast<int>(us / 10);
        counts[std::min(b, kBuckets)]++;
        ++total;
        maxMs = std::max(maxMs, seconds * 1e3);
    }
    void Merge(const Histogram& o) {
        for (int i = 0; i <= kBuckets; ++i) counts[i] += o.counts[i];
        total += o.total;
        maxMs = std::max(maxMs, o.maxMs);
    }
    // Walks the buckets until the wanted rank is reached and returns the upper edge of that
    // bucket. With 5 samples, p 0.5 wants rank 3; if that sample sits in bucket 123 the answer is
    // 1.24 ms. Samples in the overflow slot report as 200.01 ms, so only maxMs shows how long they
    // really took.
    double PercentileMs(double p) const {
        if (!total) return 0;
        uint64_t want = static_cast<uint64_t>(std::ceil(p * static_cast<double>(total)));
        uint64_t seen = 0;
        for (int i = 0; i <= kBuckets; ++i) {
            seen += counts[i];
            if (seen >= want) return (i + 1) * 0.01;
        }
        return maxMs;
    }
};

// ---- message builders ----
// A car-like state: the send time first, then the values a car streams.
void WriteSegment(NetWriter& w, double sentAt, uint32_t salt) {
    // Built in its own writer because the segment goes into the message as one blob. The send time
    // must stay the first value and a double: HandleRoom takes its latency sample from there.
    NetWriter seg;
    seg.Value(NetValue(sentAt));
    seg.Value(NetValue(true));
    // The low three bits of salt shift the floats so that successive messages differ. Salt 10
    // gives an offset of 2, hence values from 0.5 to 2.0.
    for (int i = 0; i < 7; ++i) seg.Value(NetValue(0.25f * static_cast<float>(i + (salt & 7))));
    seg.Value(NetValue(3));
    seg.Value(NetValue(1));
    seg.Value(NetValue(false));
    seg.Value(NetValue(NetVector3{100.5f, 2.f, -40.25f}));
    seg.Value(NetValue(NetQuaternion{0, 0.3826834f, 0, 0.9238795f}));
    seg.Value(NetValue(NetVector3{12.f, 0.f, 3.5f}));
    seg.Value(NetValue(static_cast<int32_t>(salt % 5000)));
    w.Blob(seg.Bytes().data(), seg.Size());
}

// Layout is kind, view count, then for each view its id, a segment count of 1 and the blob. The
// ids are the actor's first two, the same ones HandleRoom instantiates on joining, so the actor
// number must be known before this is sent.
std::vector<uint8_t> StateMessage(int actor, double sentAt, uint32_t salt) {
    NetWriter w(256);
    w.U8(static_cast<uint8_t>(netproto::Msg::State));
    w.VarU(2);
    for (int v = 1; v <= 2; ++v) {
        w.VarU(static_cast<uint32_t>(actor * netproto::kViewIdsPerActor + v));
        w.U8(1);
        WriteSegment(w, sentAt, salt + static_cast<uint32_t>(v));
    }
    return w.Take();
}

std::vector<uint8_t> RpcMessage(int actor, double sentAt) {
    netproto::Rpc m;
    m.viewId = actor * netproto::kViewIdsPerActor + 1;
    m.method = "SendCarPositionRPC";
    m.target = 1;  // Others
    // The send time is the first argument, where the RpcEvent case of HandleRoom looks for it.
    m.args = {NetValue(sentAt), NetValue(NetVector3{100.5f, 2.f, -40.25f}), NetValue(NetQuaternion{0, 0, 0, 1})};
    NetWriter w;
    netproto::Write(w, m);
    return w.Take();
}

// Echo mode: the same sizes, the send time at byte 1.
std::vector<uint8_t> EchoPacket(uint8_t kind, double sentAt, size_t size) {
    // Nine bytes is the least that holds the kind and an eight-byte double, whatever size was
    // asked for.
    std::vector<uint8_t> p(std::max<size_t>(size, 9), 0);
    p[0] = kind;
    // Copied in native byte order, which works because the relay does not interpret it and the
    // reader is this same process.
    std::memcpy(&p[1], &sentAt, sizeof sentAt);
    return p;
}

// Join goes from client to relay with a four-byte room number, and Joined is the one-byte answer.
// State and Rpc pass through the relay unread; the kinds matter only to HandleEcho.
enum : uint8_t { kEchoJoin = 1, kEchoState = 2, kEchoRpc = 3, kEchoJoined = 4 };

void PinTo(int cpu) {
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// Allows every core but the given one: with 4 cores and cpu 0 the set is 1, 2 and 3. On a
// single-core machine the set would be empty, which the kernel rejects, so the thread keeps its
// old mask.
void AvoidCpu(int cpu) {
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    unsigned n = std::thread::hardware_concurrency();
    for (unsigned i = 0; i < n; ++i)
        if (static_cast<int>(i) != cpu) CPU_SET(i, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// ---- bare ENet relay ----
class EchoServer {
public:
    EchoServer(int shards, int cpu, double minRound) : shards(std::max(1, shards)), cpu(cpu), minRound(minRound) {}
    ~EchoServer() { Stop(); }

    // Opens the sockets on a port chosen by the system, then starts the relay thread. Port() is
    // meaningful only after this returns true, and clients should connect only then, when all the
    // shards are bound.
    bool Start() {
        ENetAddress addr{};
        enet_address_set_host_ip(&addr, "127.0.0.1");
        addr.port = 0;
        for (int i = 0; i < shards; ++i) {
            ENetHost* h = nullptr;
            if (shards == 1) {
                h = enet_host_create(&addr, ENET_PROTOCOL_MAXIMUM_PEER_ID, 2, 0, 0);
                if (h) port = h->address.port;
            } else {
                int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
                int one = 1;
                // Has to be set on each socket before its bind, or the second shard could not
                // share the port. The kernel then spreads clients over the sockets by address, so
                // one client's datagrams keep reaching the same ENet host.
                setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
                sockaddr_in sin{};
                sin.sin_family = AF_INET;
                sin.sin_port = htons(port);
                // ENet keeps the host address in network byte order, so it is copied as it is,
                // while ports are in host order and need htons.
                sin.sin_addr.s_addr = addr.host;
                if (::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0) return false;
                socklen_t len = sizeof sin;
                getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len);
                // The first shard binds port 0 and learns here which port it got; the later shards
                // bind to that number.
                port = ntohs(sin.sin_port);
                // Created without an address, so the host comes with an unbound socket of its own,
                // which is swapped for the bound one below.
                h = enet_host_create(nullptr, ENET_PROTOCOL_MAXIMUM_PEER_ID, 2, 0, 0);
                enet_socket_destroy(h->socket);
                h->socket = fd;
                // The replaced socket lacks the non-blocking mode ENet gives its own. Without it,
                // enet_host_service with a zero timeout would hang in the receive call when
                // nothing has arrived.
                enet_socket_set_option(fd, ENET_SOCKOPT_NONBLOCK, 1);
            }
            if (!h) return false;
            enet_socket_set_option(h->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
            enet_socket_set_option(h->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
            hosts.push_back(h);
        }
        // Set before the thread starts, since Serve would otherwise see false and leave at once.
        running = true;
        thread = std::thread([this] { Serve(); });
        return true;
    }

    // The thread is joined before the hosts are destroyed because Serve uses them without a lock.
    // A second call, such as the destructor's after main's, finds nothing left to do.
    void Stop() {
        if (thread.joinable()) {
            running = false;
            thread.join();
        }
        for (ENetHost* h : hosts) enet_host_destroy(h);
        hosts.clear();
    }

    uint16_t Port() const { return port; }
    double CpuSeconds() const { return cpuSeconds.load(); }

private:
    // One thread serves all shards, so hosts and groups need no locking and a group may hold peers
    // from different sockets.
    void Serve() {
        PinTo(cpu);
        std::vector<pollfd> fds;
        for (ENetHost* h : hosts) fds.push_back({h->socket, POLLIN, 0});
        auto lastRound = Clock::now();
        while (running) {
            // The room server's pacing between rounds (ServerConfig::minRoundInterval).
            std::this_thread::sleep_until(lastRound + std::chrono::microseconds(static_cast<int>(minRound * 1e6)));
            // Read after the pacing sleep, so the total covers polling, relaying and flushing but
            // not the sleep itself.
            double c0 = ThreadCpuSeconds();
            ::poll(fds.data(), fds.size(), 2);
            // The interval runs from the moment poll returns. At 500 us, a round with 200 us of
            // work is followed by about 300 us of sleep, and one with 700 us of work by none.
            lastRound = Clock::now();
            // The same batching as the room server, so the two differ only in what they do per packet.
            ENetEvent ev;
            // Repeats until a full pass over the hosts finds nothing, at most 16 times, so steady
            // traffic cannot keep the loop from checking running and updating the CPU total.
            for (int batch = 0; batch < 16; ++batch) {
                bool any = false;
                for (ENetHost* h : hosts) {
                    if (enet_host_service(h, &ev, 0) <= 0) continue;
                    any = true;
                    // The service call reads the socket and yields one event; check_events then
                    // hands out those already queued without going back to the socket.
                    do {
                        if (ev.type == ENET_EVENT_TYPE_RECEIVE)
                            Relay(ev.peer, ev.packet);
                        else if (ev.type == ENET_EVENT_TYPE_DISCONNECT)
                            Leave(ev.peer);
                    } while (enet_host_check_events(h, &ev) > 0);
                }
                if (!any) break;
            }
            // Sends what Relay has queued now, rather than leaving it for the next round's service
            // call.
            for (ENetHost* h : hosts) enet_host_flush(h);
            // This thread is the only writer, so a separate load and store loses nothing. The
            // atomic is there for main, which reads the total while the relay runs.
            cpuSeconds = cpuSeconds.load() + ThreadCpuSeconds() - c0;
        }
    }

    // Takes over the packet: it is either destroyed here or left to ENet's reference count. A join
    // is consumed and acknowledged, and anything else goes to the sender's group.
    void Relay(ENetPeer* from, ENetPacket* p) {
        if (p->dataLength >= 5 && p->data[0] == kEchoJoin) {
            uint32_t g;
            std::memcpy(&g, p->data + 1, 4);
            if (g >= groups.size()) groups.resize(g + 1);
            groups[g].push_back(from);
            // Stored as group number plus one, so that room 0 differs from the null of a peer that
            // has not joined.
            from->data = reinterpret_cast<void*>(static_cast<uintptr_t>(g) + 1);
            enet_packet_destroy(p);
            uint8_t ack = kEchoJoined;
            enet_peer_send(from, 0, enet_packet_create(&ack, 1, ENET_PACKET_FLAG_RELIABLE));
            return;
        }
        if (from->data) {
            auto& members = groups[reinterpret_cast<uintptr_t>(from->data) - 1];
            // Follows the way the packet came in, matching Worker::Send: channel 0 for reliable,
            // channel 1 for unreliable.
            const uint8_t channel = (p->flags & ENET_PACKET_FLAG_RELIABLE) ? 0 : 1;
            // The same packet is queued to all members without copying, and each queued send adds
            // a reference.
            for (ENetPeer* m : members)
                if (m != from) enet_peer_send(m, channel, p);
        }
        // With no reference taken, because the sender has no group, is alone in it or every send
        // failed, ENet will not free the packet, so it is done here. Otherwise ENet frees it after
        // the last send.
        if (p->referenceCount == 0) enet_packet_destroy(p);
    }

    // Takes the peer out of its group before ENet can reuse the slot for another client; a stale
    // entry would receive that group's traffic.
    void Leave(ENetPeer* peer) {
        if (!peer->data) return;
        auto& members = groups[reinterpret_cast<uintptr_t>(peer->data) - 1];
        members.erase(std::remove(members.begin(), members.end(), peer), members.end());
        peer->data = nullptr;
    }

    int shards;
    int cpu;
    double minRound;
    uint16_t port = 0;
    std::vector<ENetHost*> hosts;
    std::vector<std::vector<ENetPeer*>> groups;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<double> cpuSeconds{0};
};

// ---- simulated players ----
struct Shared {
    Options opt;
    ENetAddress server{};
    std::atomic<bool> stop{false};
    std::atomic<bool> measuring{false};
    // Counts players that ever got into their room. It does not go down on a disconnect; that
    // shows in failed instead.
    std::atomic<int> playing{0};
    std::atomic<int> failed{0};
    std::mutex mergeMutex;
    Histogram stateLatency, rpcLatency;
    uint64_t statesSent = 0, rpcsSent = 0, statesReceived = 0, rpcsReceived = 0;
    // Stats replies of an external server.
    std::atomic<int> statsAsked{0};
    std::mutex statsMutex;
    std::vector<netproto::StatsReply> statsReplies;
};

// Touched only by the worker that owns it. Times are on the NowSeconds scale, and actor stays 0 in
// echo mode.
struct Player {
    int room = 0;
    bool creator = false;
    ENetPeer* peer = nullptr;
    int actor = 0;
    bool playing = false;
    double nextState = 0, nextRpc = 0, retryJoin = 0;
    bool wantJoin = false;
    uint32_t salt = 0;
};

// Runs a share of the players on one thread. Each pass of Run receives through Handle, then sends
// through Tick, then flushes. Counters stay local and are merged once at the end, so measuring
// takes no lock per message.
class Worker {
public:
    Worker(Shared& s, std::vector<Player> players) : shared(s), players(std::move(players)) {}

    void Run() {
        // An external server does not use this machine's chosen core, so then the clients may run
        // anywhere.
        AvoidCpu(shared.opt.echo || shared.opt.serverHost.empty() ? shared.opt.serverCpu : -1);
        const int perSocket = shared.opt.playersPerSocket;
        // With 64 per socket, 100 players get two sockets, one with 64 peers and one with 36.
        for (size_t i = 0; i < players.size(); i += perSocket) {
            size_t n = std::min(players.size() - i, static_cast<size_t>(perSocket));
            ENetHost* h = enet_host_create(nullptr, n, 2, 0, 0);
            if (!h) {
                shared.failed++;
                return;
            }
            enet_socket_set_option(h->socket, ENET_SOCKOPT_RCVBUF, 1 << 20);
            hosts.push_back(h);
            for (size_t k = 0; k < n; ++k) {
                Player& p = players[i + k];
                // This only queues the connect request; the handshake runs in the service loop
                // below. The host has exactly n peer slots, enough for these n connects.
                p.peer = enet_host_connect(h, &shared.server, 2, netproto::kProtocolVersion);
                // Handle finds the player through this pointer, so the players vector must not
                // grow or move once connecting has begun.
                p.peer->data = &p;
                p.salt = static_cast<uint32_t>(rng());
            }
        }
        std::vector<pollfd> fds;
        for (ENetHost* h : hosts) fds.push_back({h->socket, POLLIN, 0});

        bool wasMeasuring = false;
        while (!shared.stop) {
            ::poll(fds.data(), fds.size(), shared.opt.spin ? 0 : 1);
            // One reading per pass, taken after the poll, serves as the receipt time of all
            // messages in the pass and as the send time of those Tick creates.
            const double now = NowSeconds();
            const bool measuring = shared.measuring;
            // Tick reads shared.measuring for itself and may count a send in a pass that began
            // before the switch. Starting from zero here drops such early counts.
            if (measuring && !wasMeasuring) {
                stateLatency = Histogram();
                rpcLatency = Histogram();
                statesSent = rpcsSent = statesReceived = rpcsReceived = 0;
            }
            wasMeasuring = measuring;
            ENetEvent ev;
            for (ENetHost* h : hosts) {
                for (int batch = 0; batch < 16 && enet_host_service(h, &ev, 0) > 0; ++batch) {
                    do Handle(ev, now, measuring);
                    while (enet_host_check_events(h, &ev) > 0);
                }
            }
            // Sending follows receiving, so a player that has just joined or been told to retry is
            // handled in the same pass. The flush then puts the messages on the wire without
            // waiting for the next one.
            for (Player& p : players) Tick(p, now);
            for (ENetHost* h : hosts) enet_host_flush(h);
        }
        {
            // Reached once, after stop. main joins the threads before it reads these sums.
            std::lock_guard<std::mutex> lock(shared.mergeMutex);
            shared.stateLatency.Merge(stateLatency);
            shared.rpcLatency.Merge(rpcLatency);
            shared.statesSent += statesSent;
            shared.rpcsSent += rpcsSent;
            shared.statesReceived += statesReceived;
            shared.rpcsReceived += rpcsReceived;
        }
        // Tells the server at once and waits for no reply, since the hosts are destroyed next.
        // Dropped players have a null peer.
        for (Player& p : players)
            if (p.peer) enet_peer_disconnect_now(p.peer, 0);
        for (ENetHost* h : hosts) enet_host_destroy(h);
    }

private:
    // Reliable messages use channel 0 and unreliable ones channel 1, so a lost RPC being resent
    // does not hold up newer states. ENet owns the packet once the send succeeds; on failure it is
    // still ours to free.
    void Send(Player& p, const std::vector<uint8_t>& b, bool reliable) {
        ENetPacket* pkt = enet_packet_create(b.data(), b.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (enet_peer_send(p.peer, reliable ? 0 : 1, pkt) != 0) enet_packet_destroy(pkt);
    }

    template <class M>
    void SendMsg(Player& p, const M& m) {
        NetWriter w;
        netproto::Write(w, m);
        Send(p, w.Bytes(), true);
    }

    // The creator and the joiners of a room may sit on different workers, so the name depends on
    // the room number alone.
    std::string RoomName(int r) const { return "lt-" + std::to_string(r); }

    // Called once the relay acknowledges the join or the room service reports JoinedRoom. The
    // first state falls within 0.1 s and the first RPC within 1 s, one full interval of each.
    void StartPlaying(Player& p, double now) {
        p.playing = true;
        // Spread the players' send times over the interval, as real clients are.
        std::uniform_real_distribution<double> phase(0, 0.1);
        p.nextState = now + phase(rng);
        p.nextRpc = now + phase(rng) * 10;
        shared.playing++;
    }

    void Handle(ENetEvent& ev, double now, bool measuring) {
        Player& p = *static_cast<Player*>(ev.peer->data);
        if (ev.type == ENET_EVENT_TYPE_CONNECT) {
            if (shared.opt.echo) {
                // Kind byte and room number, the five bytes EchoServer::Relay expects before it
                // relays anything for this peer.
                std::vector<uint8_t> join(5);
                join[0] = kEchoJoin;
                uint32_t g = static_cast<uint32_t>(p.room);
                std::memcpy(&join[1], &g, 4);
                Send(p, join, true);
            } else {
                std::string nick = std::to_string(p.room);
                nick.insert(nick.begin(), 'p');
                SendMsg(p, netproto::Hello{netproto::kProtocolVersion, netproto::kDefaultAppId, "loadtest", nick, ""});
            }
            return;
        }
        // ENet reports a connect attempt that timed out this way too. Clearing peer makes Tick
        // skip the player, and there is no reconnect, so a loss before stop counts as a failure of
        // the run.
        if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
            if (!shared.stop) shared.failed++;
            p.peer = nullptr;
            p.playing = false;
            return;
        }
        if (ev.type != ENET_EVENT_TYPE_RECEIVE) return;
        const uint8_t* d = ev.packet->data;
        const size_t n = ev.packet->dataLength;
        if (shared.opt.echo)
            HandleEcho(p, d, n, now, measuring);
        else
            HandleRoom(p, d, n, now, measuring);
        // The handlers read straight from the packet's memory and may return early, so it is freed
        // here, after they are done.
        enet_packet_destroy(ev.packet);
    }

    void HandleEcho(Player& p, const uint8_t* d, size_t n, double now, bool measuring) {
        if (n >= 1 && d[0] == kEchoJoined) {
            StartPlaying(p, now);
            return;
        }
        // The length check covers the kind byte and the eight-byte send time read below.
        if (n < 9 || !measuring) return;
        double sent;
        std::memcpy(&sent, d + 1, sizeof sent);
        if (d[0] == kEchoState) {
            statesReceived++;
            stateLatency.Add(now - sent);
        } else if (d[0] == kEchoRpc) {
            rpcsReceived++;
            rpcLatency.Add(now - sent);
        }
    }

    // Drives a player from Welcome to playing: the creator sends CreateRoom, the others JoinRoom
    // through Tick, and JoinedRoom leads to the two Instantiate messages and StartPlaying. After
    // that it collects samples, and outside the measured time it skips states and RPCs without
    // parsing them further.
    void HandleRoom(Player& p, const uint8_t* d, size_t n, double now, bool measuring) {
        using netproto::Msg;
        NetReader r(d, n);
        const auto kind = static_cast<Msg>(r.U8());
        switch (kind) {
            case Msg::Welcome:
                if (p.creator) {
                    netproto::CreateRoom m;
                    m.name = RoomName(p.room);
                    m.maxPlayers = static_cast<uint32_t>(shared.opt.players);
                    SendMsg(p, m);
                } else {
                    p.wantJoin = true;
                    p.retryJoin = now + 0.2;  // let the creators go first
                }
                break;
            // Covers a joiner that came before its room existed, and also turns a creator whose
            // request failed into a joiner. Attempts go on until one succeeds; main gives up after
            // 30 s.
            case Msg::OpFailed:
                p.wantJoin = true;
                p.retryJoin = now + 0.1;
                break;
            case Msg::JoinedRoom: {
                netproto::JoinedRoom m;
                if (!netproto::Read(r, m)) break;
                // Needed before the first StateMessage or RpcMessage, which derive their view ids
                // from it.
                p.actor = m.localActor;
                // Announces the two views that this player's states will refer to, one Instantiate
                // for each id.
                for (int v = 1; v <= 2; ++v) {
                    netproto::Instantiate in;
                    in.prefab = v == 1 ? "Cars/Car1" : "Characters/Tovel-Character";
                    in.viewIds = {p.actor * netproto::kViewIdsPerActor + v};
                    in.data = NetValue(std::vector<NetValue>{NetValue("{}"), NetValue("FF0000FF")});
                    SendMsg(p, in);
                }
                StartPlaying(p, now);
                break;
            }
            case Msg::StateEvent: {
                if (!measuring) break;
                r.VarU32();  // sender
                uint32_t count = r.VarU32(64);
                // Checking Ok in both loops ends the parse when a message is shorter than its
                // counts claim.
                for (uint32_t i = 0; r.Ok() && i < count; ++i) {
                    r.VarU32();
                    uint8_t segs = r.U8();
                    for (uint8_t s = 0; r.Ok() && s < segs; ++s) {
                        const uint8_t* seg;
                        size_t len;
                        if (!r.BlobView(seg, len)) break;
                        NetReader sr(seg, len);
                        NetValue sent;
                        // One sample per relayed message: its first view carries the send time.
                        if (i == 0 && s == 0 && sr.Value(sent) && sent.Is(NetValue::Type::Double)) {
                            stateLatency.Add(now - sent.AsDouble());
                            statesReceived++;
                        }
                    }
                }
                break;
            }
            case Msg::RpcEvent: {
                if (!measuring) break;
                netproto::RpcEvent m;
                if (netproto::Read(r, m) && !m.args.empty()) {
                    rpcLatency.Add(now - m.args[0].AsDouble());
                    rpcsReceived++;
                }
                break;
            }
            case Msg::StatsReply: {
                netproto::StatsReply s;
                if (netproto::Read(r, s)) {
                    // main reads the replies from its own thread while it waits for one.
                    std::lock_guard<std::mutex> lock(shared.statsMutex);
                    shared.statsReplies.push_back(s);
                }
                break;
            }
            default: break;
        }
    }

    // Sends whatever is due for one player: a join attempt, a stats request, a state, an RPC. It
    // runs once per pass, so sends can be late by the length of a pass.
    void Tick(Player& p, double now) {
        if (!p.peer) return;
        if (p.wantJoin && now >= p.retryJoin) {
            // Cleared so that one request is outstanding at a time; an OpFailed sets it again.
            p.wantJoin = false;
            SendMsg(p, netproto::JoinRoom{RoomName(p.room), "", {}});
        }
        if (!p.playing) return;
        // The first player of the first worker asks an external server for its counters.
        if (&p == &players.front() && !shared.opt.serverHost.empty() && shared.statsAsked.load() > asked) {
            asked = shared.statsAsked.load();
            Send(p, {static_cast<uint8_t>(netproto::Msg::StatsRequest)}, true);
        }
        if (now >= p.nextState) {
            // Stepping from the due time keeps the average at 10 Hz. Due at 5.00 and sent at 5.03,
            // the next is due at 5.10. After a long stall, say sent at 5.25, the next moves to
            // 5.35, so missed states are not sent in a burst.
            p.nextState += 0.1;
            if (p.nextState < now) p.nextState = now + 0.1;
            ++p.salt;
            if (shared.opt.echo) {
                // Measured once from a real message, so that the echo run carries packets of the
                // same size as the room service run.
                static const size_t kStateSize = StateMessage(1, 0, 0).size();
                Send(p, EchoPacket(kEchoState, now, kStateSize), false);
            } else {
                Send(p, StateMessage(p.actor, now, p.salt), false);
            }
            if (shared.measuring) statesSent++;
        }
        if (now >= p.nextRpc) {
            // Unlike states, missed RPCs are made up for. Due at 5.0 but reached at 7.2, the
            // player sends one in each of three passes until the next is due at 8.0.
            p.nextRpc += 1.0;
            if (shared.opt.echo) {
                static const size_t kRpcSize = RpcMessage(1, 0).size();
                Send(p, EchoPacket(kEchoRpc, now, kRpcSize), true);
            } else {
                Send(p, RpcMessage(p.actor, now), true);
            }
            if (shared.measuring) rpcsSent++;
        }
    }

    Shared& shared;
    std::vector<Player> players;
    std::vector<ENetHost*> hosts;
    std::mt19937 rng{std::random_device{}()};
    Histogram stateLatency, rpcLatency;
    uint64_t statesSent = 0, rpcsSent = 0, statesReceived = 0, rpcsReceived = 0;
    // The last value of statsAsked this worker has acted on; a higher shared value means main
    // wants a fresh reading. Each worker keeps its own, so each one that has players sends a
    // request through its first player once that player is in a room.
    int asked = 0;
};

// Returns false for input that should print the usage text. --help and an option without its value
// end the process right here, with codes 0 and 2.
bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances i past the value, so the loop does not take it for an option.
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "brimor-loadtest: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            std::exit(0);
        } else if (a == "--rooms") {
            o.rooms = std::atoi(next());
        } else if (a == "--players") {
            o.players = std::atoi(next());
        } else if (a == "--seconds") {
            o.seconds = std::atof(next());
        } else if (a == "--warmup") {
            o.warmup = std::atof(next());
        } else if (a == "--server") {
            std::string hp = next();
            // Splits at the last colon: myhost:7777 gives myhost and 7777. A port that is not a
            // number becomes 0 and is refused below.
            auto colon = hp.rfind(':');
            if (colon == std::string::npos) return false;
            o.serverHost = hp.substr(0, colon);
            o.serverPort = static_cast<uint16_t>(std::atoi(hp.c_str() + colon + 1));
            if (o.serverHost.empty() || o.serverPort == 0) return false;
        } else if (a == "--echo") {
            o.echo = true;
        } else if (a == "--server-cpu") {
            o.serverCpu = std::atoi(next());
        } else if (a == "--threads") {
            o.threads = std::atoi(next());
        } else if (a == "--shards") {
            o.shards = std::atoi(next());
        } else if (a == "--round-us") {
            o.minRound = std::atof(next()) * 1e-6;
        } else if (a == "--spin") {
            o.spin = true;
        } else {
            std::fprintf(stderr, "brimor-loadtest: unknown option %s\n", a.c_str());
            return false;
        }
    }
    // A room needs two players because messages go to the others; with one, nothing would be
    // relayed.
    return o.rooms > 0 && o.players >= 2 && o.seconds > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, opt)) {
        Usage(stderr);
        return 2;
    }
    if (opt.echo && !opt.serverHost.empty()) {
        std::fprintf(stderr, "brimor-loadtest: --echo runs its own relay; drop --server\n");
        return 2;
    }
    // Has to come before the first ENet call, including those that set addresses.
    NetEnsureEnetInitialized();
    const int total = opt.rooms * opt.players;
    // Rounds up: 3500 players use one socket, 3501 two, 8000 three. An ENet host holds at most
    // 4095 peers and the kernel does not spread clients evenly, so 3500 leaves some slack.
    const int shards = opt.shards > 0 ? opt.shards : std::max(1, (total + 3499) / 3500);
    // hardware_concurrency may return 0. With the floor of 2, two cores give 1 client thread, 4
    // give 2, and 10 or more give 8.
    unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const int threads = opt.threads > 0 ? opt.threads : static_cast<int>(std::min(8u, cores > 2 ? cores - 2 : 1u));

    Shared shared;
    shared.opt = opt;
    std::unique_ptr<RoomServer> server;
    std::unique_ptr<EchoServer> echo;
    std::string where;
    if (opt.echo) {
        echo = std::make_unique<EchoServer>(shards, opt.serverCpu, opt.minRound);
        if (!echo->Start()) return std::fprintf(stderr, "brimor-loadtest: echo server failed\n"), 1;
        enet_address_set_host_ip(&shared.server, "127.0.0.1");
        // Known only after Start, as the system picks the port.
        shared.server.port = echo->Port();
        where = "bare ENet echo, embedded";
    } else if (opt.serverHost.empty()) {
        ServerConfig cfg;
        cfg.host = "127.0.0.1";
        cfg.port = 0;
        cfg.maxClients = total + 16;
        cfg.shards = shards;
        cfg.cpu = opt.serverCpu;
        cfg.minRoundInterval = opt.minRound;
        server = std::make_unique<RoomServer>(cfg);
        if (!server->Start()) return 1;
        enet_address_set_host_ip(&shared.server, "127.0.0.1");
        shared.server.port = server->Port();
        where = "room service, embedded";
    } else {
        if (enet_address_set_host(&shared.server, opt.serverHost.c_str()) != 0)
            return std::fprintf(stderr, "brimor-loadtest: cannot resolve %s\n", opt.serverHost.c_str()), 1;
        shared.server.port = opt.serverPort;
        where = "room service at " + opt.serverHost + ":" + std::to_string(opt.serverPort);
    }

    // Room r's players are spread over the workers; its creator is its first player.
    std::vector<std::vector<Player>> split(threads);
    // With 8 players a room, player 8 is the creator of room 1 and player 9 its second member.
    // Dealing them out by i % threads puts neighbours in a room on different workers when there
    // are several.
    for (int i = 0; i < total; ++i) {
        Player p;
        p.room = i / opt.players;
        p.creator = i % opt.players == 0;
        split[i % threads].push_back(p);
    }
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) workers.push_back(std::make_unique<Worker>(shared, std::move(split[t])));
    // The lambda refers to the element in workers, so that vector is filled first and not changed
    // while the threads run.
    for (auto& w : workers) pool.emplace_back([&w] { w->Run(); });

    std::printf(
        "brimor-loadtest: %d rooms x %d players = %d players (%s, %d socket%s, server on cpu %d, %d client threads%s)\n",
        opt.rooms, opt.players, total, where.c_str(), shards, shards > 1 ? "s" : "", opt.serverCpu, threads,
        opt.spin ? ", spinning" : "");
    std::fflush(stdout);
    const double joinDeadline = NowSeconds() + 30;
    // A single failed connection ends the wait early, as the room counts could no longer be
    // complete.
    while (shared.playing < total && NowSeconds() < joinDeadline && shared.failed == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (shared.playing < total) {
        std::fprintf(stderr, "brimor-loadtest: only %d of %d players got into their rooms (%d connections failed)\n",
                     shared.playing.load(), total, shared.failed.load());
        // The workers use shared, a local of this function, and destroying a joinable thread would
        // end the process, so they are stopped and joined before returning.
        shared.stop = true;
        for (auto& t : pool) t.join();
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(opt.warmup));

    // Total CPU seconds used by the server so far; callers subtract two readings. The embedded
    // servers are asked directly. An external one is asked through a player, with a wait of up to
    // 200 times 10 ms, and NaN means no reply came.
    auto serverCpu = [&]() -> double {
        if (echo) return echo->CpuSeconds();
        if (server) return server->Stats().cpuSeconds;
        size_t have;
        {
            std::lock_guard<std::mutex> lock(shared.statsMutex);
            // Counted before the request goes out, so that the reply to this request is told apart
            // from older ones.
            have = shared.statsReplies.size();
        }
        shared.statsAsked++;
        for (int i = 0; i < 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::lock_guard<std::mutex> lock(shared.statsMutex);
            if (shared.statsReplies.size() > have) return shared.statsReplies.back().cpuSeconds;
        }
        return std::nan("");
    };
    // Read before t0, because asking an external server can take a while and that time must not
    // count as measured seconds.
    const double cpu0 = serverCpu();
    const double t0 = NowSeconds();
    shared.measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(opt.seconds));
    shared.measuring = false;
    const double t1 = NowSeconds();
    const double cpu1 = serverCpu();
    // Comes after the second CPU reading: an external server is asked through the workers, so they
    // must still be running then.
    shared.stop = true;
    for (auto& t : pool) t.join();
    const int failedDuring = shared.failed.load();
    if (server) server->Stop();
    if (echo) echo->Stop();

    const double secs = t1 - t0;
    const double fanout = opt.players - 1;
    // Each message should reach the other players of its room. Ten rooms of 8 send about 800
    // states and 80 RPCs a second, so 880 times 7, or 6160 deliveries, are expected.
    const double expected = static_cast<double>(shared.statesSent + shared.rpcsSent) * fanout;
    const double received = static_cast<double>(shared.statesReceived + shared.rpcsReceived);
    const double serverSeconds = cpu1 - cpu0;
    std::printf("  sent:      %.0f state messages/s (two views each), %.0f RPCs/s\n", shared.statesSent / secs,
                shared.rpcsSent / secs);
    // The share is approximate at the edges: messages under way when measuring starts count as
    // received but not as sent, and those under way at the end the other way round.
    std::printf("  relayed:   %.0f messages/s delivered (state %.0f/s, RPC %.0f/s); %.2f %% of expected arrived\n",
                received / secs, shared.statesReceived / secs, shared.rpcsReceived / secs,
                expected > 0 ? 100.0 * received / expected : 0);
    // Percentiles of the two kinds cannot be averaged, so the bucket counts are merged and ranked
    // together.
    Histogram all = shared.stateLatency;
    all.Merge(shared.rpcLatency);
    std::printf(
        "  latency:   p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, p99.9 %.2f ms, max %.2f ms (state p99 %.2f, RPC p99 %.2f)\n",
        all.PercentileMs(0.5), all.PercentileMs(0.9), all.PercentileMs(0.99), all.PercentileMs(0.999), all.maxMs,
        shared.stateLatency.PercentileMs(0.99), shared.rpcLatency.PercentileMs(0.99));
    const double relayedMessages = received;
    // If either reading was missing, the subtraction gives NaN, so one check covers both.
    if (std::isnan(serverSeconds)) {
        std::printf("  server:    CPU unknown (no stats reply)\n");
    } else {
        // 0.308 CPU seconds per second at 6160 deliveries a second comes to 50 us for each. The
        // count is of deliveries, so one message to 7 others counts 7 times.
        std::printf("  server:    %.3f CPU s per s (%.1f %% of one core), %.2f us per relayed message\n",
                    serverSeconds / secs, 100 * serverSeconds / secs,
                    relayedMessages > 0 ? 1e6 * serverSeconds / relayedMessages : 0);
    }
    if (failedDuring) std::printf("  %d connections dropped during the run\n", failedDuring);
    // A run that lost connections still prints its figures but exits with 1, so scripts can tell
    // it from a complete one.
    return failedDuring ? 1 : 0;
}
