/*
 * Runs the network side of the room server. ENet hosts take in datagrams, Handle turns their
 * events into calls on ServerCore, and the core answers through the ServerOutput methods that Impl
 * implements. Both sides name a client by a small connection id, which a table maps to its ENet
 * peer. Poll is one round of receiving, ticking, flushing and counting; it runs either on the
 * thread made by Start or by hand after Open, not both, so hosts, peers and core are used by one
 * thread at a time. Stats hands other threads a copy taken under a mutex.
 */
#include "server/RoomServer.h"

#include <enet/enet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "net/NetEnet.h"
#include "net/NetTypes.h"
#include "server/ServerCore.h"
#include "server/ServerOutput.h"

namespace {

// ENet's own ceiling for peer ids, so a host cannot be given a larger table than this.
constexpr size_t kMaxPeersPerHost = ENET_PROTOCOL_MAXIMUM_PEER_ID;
// ENet reassembles fragmented packets up to this; ServerCore refuses anything above its own limit.
constexpr size_t kEnetMaxPacket = 256 * 1024;
// Limit on received data waiting per peer: 2 MiB has room for eight packets of the 256 KiB
// maximum.
constexpr size_t kEnetMaxWaiting = 2 * 1024 * 1024;
constexpr int kSocketBuffer = 4 * 1024 * 1024;
constexpr int kMaxBatchesPerRound = 16;

// Counts time spent running on the calling thread, not time asleep, so waits in Poll add next to
// nothing. 2 s and 500000000 ns give 2.5.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One lock for the whole process, so lines from several servers with the default log do not mix.
std::mutex& StderrMutex() {
    static std::mutex m;
    return m;
}

// A UDP socket on the shared port; the kernel spreads clients over the sockets by address.
ENetSocket SharedSocket(const ENetAddress& addr, uint16_t& boundPort) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return ENET_SOCKET_NULL;
    int one = 1;
    // Must come before bind on each of the sockets, or binding a second one to the same port
    // fails.
    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(addr.port);
    sin.sin_addr.s_addr = addr.host;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0) {
        ::close(fd);
        return ENET_SOCKET_NULL;
    }
    socklen_t len = sizeof sin;
    // With port 0 the kernel chooses the port, so the real one is read back here.
    getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len);
    boundPort = ntohs(sin.sin_port);
    // ENet reads until nothing is left; on a blocking descriptor that last read would stall the
    // whole round.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    return fd;
}

}  // namespace

// The core is given *this and lambdas that capture this, so an Impl must stay at one address while
// its core exists; RoomServer keeps it behind a pointer.
struct RoomServer::Impl : ServerOutput {
    ServerConfig config;
    std::unique_ptr<ServerCore> core;
    std::vector<ENetHost*> hosts;
    std::vector<pollfd> fds;
    std::vector<ENetPeer*> peers;  // by connection id
    // Ids given back by closed connections. They are reused last in, first out, which keeps the
    // peers table from growing with each new client.
    std::vector<uint32_t> freeIds;
    uint16_t port = 0;
    std::thread thread;
    std::atomic<bool> running{false};
    std::chrono::steady_clock::time_point opened;
    double cpu = 0;
    // Starts at -1 so that the first round does not wait for intervals of up to a second.
    double lastRound = -1;
    mutable std::mutex statsMutex;
    RoomServerStats stats;

    explicit Impl(ServerConfig c) : config(std::move(c)) {
        if (!config.log)
            config.log = [](const std::string& line) {
                std::lock_guard<std::mutex> lock(StderrMutex());
                std::fprintf(stderr, "%s\n", line.c_str());
            };
    }

    double Now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(); }

    // Null for an id that is out of range or free, so a send or disconnect for a client already
    // gone is simply dropped.
    ENetPeer* PeerOf(uint32_t conn) const { return conn < peers.size() ? peers[conn] : nullptr; }

    void Send(uint32_t conn, bool reliable, const uint8_t* data, size_t size) override {
        ENetPeer* p = PeerOf(conn);
        if (!p) return;
        ENetPacket* pkt = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        // On success ENet takes over the packet; on failure it still belongs to the caller and has
        // to be destroyed here.
        if (pkt && enet_peer_send(p, reliable ? netproto::kReliableChannel : netproto::kStateChannel, pkt) != 0) {
            enet_packet_destroy(pkt);
            SendFailed(p, conn, size);
        }
    }

    void SendMany(const uint32_t* conns, size_t count, bool reliable, const uint8_t* data, size_t size) override {
        // One packet serves all receivers, so the data is copied once. Each accepted send raises
        // its reference count: three ids of which one is gone leave it at 2.
        ENetPacket* pkt = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!pkt) return;
        const uint8_t channel = reliable ? netproto::kReliableChannel : netproto::kStateChannel;
        for (size_t i = 0; i < count; ++i)
            if (ENetPeer* p = PeerOf(conns[i]); p && enet_peer_send(p, channel, pkt) != 0)
                SendFailed(p, conns[i], size);
        // ENet frees a shared packet once every peer has sent it; one nobody took is ours.
        if (pkt->referenceCount == 0) enet_packet_destroy(pkt);
    }

    // ENet refuses a packet for a peer that is going away (nothing to say) or over its size limit; the core
    // never hands over a message past kMaxServerMessageSize, so the latter is a fault worth a line.
    void SendFailed(const ENetPeer* p, uint32_t conn, size_t size) {
        if (p->state != ENET_PEER_STATE_CONNECTED) return;
        config.log("[RoomServer] could not send a " + std::to_string(size) + "-byte message to connection " +
                   std::to_string(conn));
    }

    void Disconnect(uint32_t conn, uint32_t cause) override {
        // Only starts the disconnect. The id stays in use until Handle sees the disconnect event.
        if (ENetPeer* p = PeerOf(conn)) enet_peer_disconnect(p, cause);
    }

    bool Open() {
        // A second call on an open server changes nothing and reports success.
        if (!hosts.empty()) return true;
        if (!NetEnsureEnetInitialized()) return false;
        ENetAddress addr{};
        if (config.host.empty() || config.host == "0.0.0.0")
            addr.host = ENET_HOST_ANY;
        else if (enet_address_set_host_ip(&addr, config.host.c_str()) != 0 &&
                 enet_address_set_host(&addr, config.host.c_str()) != 0) {
            config.log("[RoomServer] cannot resolve host \"" + config.host + "\"");
            return false;
        }
        addr.port = config.port;
        const int shards = std::max(1, config.shards);
        // The kernel spreads clients over shared sockets by address hash, unevenly: give each the
        // full peer table then. One socket needs only what the client limit allows (ENet walks the
        // whole table on every service call).
        const size_t perHost =
            shards == 1 ? std::min(kMaxPeersPerHost, static_cast<size_t>(config.maxClients) + 64) : kMaxPeersPerHost;
        for (int i = 0; i < shards; ++i) {
            ENetHost* h = nullptr;
            if (shards == 1) {
                h = enet_host_create(&addr, perHost, netproto::kChannelCount, 0, 0);
                if (h) port = h->address.port;
            } else {
                uint16_t bound = 0;
                ENetAddress a = addr;
                // The first socket settles the port and the others join it. With port 0
                // configured, the first might get 50000 and the rest then bind 50000 too.
                if (i > 0) a.port = port;
                ENetSocket fd = SharedSocket(a, bound);
                if (fd != ENET_SOCKET_NULL) {
                    h = enet_host_create(nullptr, perHost, netproto::kChannelCount, 0, 0);
                    if (h) {
                        // ENet made a socket of its own for this host; it is closed and the shared
                        // one takes its place, owned by the host from here on.
                        enet_socket_destroy(h->socket);
                        h->socket = fd;
                        h->address = a;
                        h->address.port = bound;
                        if (i == 0) port = bound;
                    } else {
                        ::close(fd);
                    }
                }
            }
            if (!h) {
                config.log("[RoomServer] cannot listen on " + config.host + ":" + std::to_string(config.port));
                // One failed socket fails the whole call; the hosts opened before it are closed
                // again.
                Close();
                return false;
            }
            h->maximumPacketSize = kEnetMaxPacket;
            h->maximumWaitingData = kEnetMaxWaiting;
            enet_socket_set_option(h->socket, ENET_SOCKOPT_RCVBUF, kSocketBuffer);
            enet_socket_set_option(h->socket, ENET_SOCKOPT_SNDBUF, kSocketBuffer);
            hosts.push_back(h);
            fds.push_back({h->socket, POLLIN, 0});
        }
        // Zero point of Now(), set before the core exists because the core gets Now() as its
        // clock.
        opened = std::chrono::steady_clock::now();
        core = std::make_unique<ServerCore>(config, *this);
        core->SetStatsSource([this] { return cpu; }, [this] { return Now(); });
        config.log("[RoomServer] listening on " + config.host + ":" + std::to_string(port) + " (" +
                   std::to_string(hosts.size()) + " socket" + (hosts.size() > 1 ? "s" : "") + ")");
        return true;
    }

    void Close() {
        for (ENetHost* h : hosts) {
            for (size_t i = 0; i < h->peerCount; ++i) {
                ENetPeer* p = &h->peers[i];
                // The immediate disconnect tells the client without waiting for an answer and
                // raises no event, so the core hears of no disconnects here; it is dropped below.
                if (p->state != ENET_PEER_STATE_DISCONNECTED && p->state != ENET_PEER_STATE_ZOMBIE)
                    enet_peer_disconnect_now(p,
                                             static_cast<uint32_t>(DisconnectCause::DisconnectByServerReasonUnknown));
            }
            enet_host_destroy(h);
        }
        hosts.clear();
        fds.clear();
        peers.clear();
        freeIds.clear();
        core.reset();
    }

    void Handle(ENetEvent& ev, double now) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                // A new client takes a freed id if there is one, else the next index. With three
                // entries in use and none free it gets id 3.
                uint32_t id;
                if (!freeIds.empty()) {
                    id = freeIds.back();
                    freeIds.pop_back();
                } else {
                    id = static_cast<uint32_t>(peers.size());
                    peers.push_back(nullptr);
                }
                peers[id] = ev.peer;
                // Stored as id + 1, so that id 0 differs from the null of a peer without an id.
                ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id) + 1);
                // Called after the table entry is set, so the core can already send to the new id
                // from inside OnConnect.
                core->OnConnect(id, now);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                if (ev.peer->data) {
                    uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ev.peer->data) - 1);
                    core->OnReceive(id, (ev.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0, ev.packet->data,
                                    ev.packet->dataLength, now);
                }
                // The packet is freed right after the core returns, so its data pointer is valid
                // only during OnReceive.
                enet_packet_destroy(ev.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                if (ev.peer->data) {
                    uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ev.peer->data) - 1);
                    ev.peer->data = nullptr;
                    core->OnDisconnect(id);
                    peers[id] = nullptr;
                    // Given back last, after the core has been told and the entry cleared, so a
                    // new client cannot get an id that is still in use.
                    freeIds.push_back(id);
                }
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }

    void Poll(int timeoutMs) {
        if (hosts.empty()) return;
        if (config.minRoundInterval > 0) {
            // Spaces rounds out: with an interval of 0.02, a last round at 1.000 and the clock at
            // 1.005, it sleeps 0.015 s.
            const double wait = lastRound + config.minRoundInterval - Now();
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        const double cpu0 = ThreadCpuSeconds();
        // The poll is just a wake-up; its result is not used, and the hosts are serviced whether
        // or not it reports data.
        if (timeoutMs > 0) {
            for (auto& f : fds) f.revents = 0;
            ::poll(fds.data(), fds.size(), timeoutMs);
        }
        // Taken after the waits, and one value for the whole round, so the events and the tick
        // share the same time.
        const double now = Now();
        // enet_host_service walks every peer of its host twice, so it is called once per batch of
        // datagrams (it reads up to 256) and the batch is dispatched with enet_host_check_events.
        // Bounded, so a saturated socket still lets the others, the lobby tick and the stats run.
        ENetEvent ev;
        for (int batch = 0; batch < kMaxBatchesPerRound; ++batch) {
            bool any = false;
            for (ENetHost* h : hosts) {
                if (enet_host_service(h, &ev, 0) <= 0) continue;
                any = true;
                do Handle(ev, now);
                while (enet_host_check_events(h, &ev) > 0);
            }
            // Stops early once a pass over the hosts has brought no event.
            if (!any) break;
        }
        core->Tick(now);
        // Handling one socket's traffic queues sends on the others.
        for (ENetHost* h : hosts) enet_host_flush(h);
        // Added after the tick, so the figure the core can ask for covers the rounds before this
        // one.
        cpu += ThreadCpuSeconds() - cpu0;
        lastRound = now;

        std::lock_guard<std::mutex> lock(statsMutex);
        const ServerCounters& c = core->Counters();
        stats.cpuSeconds = cpu;
        stats.wallSeconds = now;
        stats.messagesIn = c.messagesIn;
        stats.deliveries = c.deliveries;
        stats.kicked = c.kicked;
        stats.clients = core->ClientCount();
        stats.rooms = core->RoomCount();
    }

    void Serve() {
        // A negative number leaves the choice of processor to the scheduler.
        if (config.cpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(config.cpu, &set);
            pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        }
        while (running.load(std::memory_order_relaxed)) Poll(2);
        // Closing on the serving thread keeps the hosts and the core with the thread that used
        // them.
        Close();
    }
};

RoomServer::RoomServer(ServerConfig config) : impl(std::make_unique<Impl>(std::move(config))) {}

RoomServer::~RoomServer() { Stop(); }

bool RoomServer::Open() { return impl->Open(); }

bool RoomServer::Start() {
    if (impl->running) return true;
    // Opened on the caller's thread, so a failure is returned here and Port() is known before the
    // thread starts.
    if (!impl->Open()) return false;
    impl->running = true;
    impl->thread = std::thread([this] { impl->Serve(); });
    return true;
}

void RoomServer::Stop() {
    if (impl->thread.joinable()) {
        impl->running = false;
        impl->thread.join();
    }
    // Does the closing for a server that was opened and polled by hand; after a joined thread
    // there is nothing left to close.
    impl->Close();
}

void RoomServer::Poll(int timeoutMs) {
    // Does nothing while the thread runs, since that thread is then the one using the hosts.
    if (!impl->running) impl->Poll(timeoutMs);
}

bool RoomServer::IsOpen() const { return !impl->hosts.empty() || impl->running; }

uint16_t RoomServer::Port() const { return impl->port; }

RoomServerStats RoomServer::Stats() const {
    std::lock_guard<std::mutex> lock(impl->statsMutex);
    return impl->stats;
}

// Keeps one server for the process. Later calls ignore bindHost and the application id and just
// write the running port into the settings.
bool RoomServer::EnsureEmbedded(ServerSettings& settings, const std::string& bindHost) {
    static std::mutex m;
    static std::unique_ptr<RoomServer> embedded;
    std::lock_guard<std::mutex> lock(m);
    if (!embedded) {
        ServerConfig cfg;
        cfg.host = bindHost;
        cfg.port = settings.Port;
        cfg.appId = settings.AppId;
        cfg.maxClients = 64;
        auto server = std::make_unique<RoomServer>(cfg);
        if (!server->Start()) return false;
        // Stored only after a successful start, so a failed attempt can be repeated by the next
        // call.
        embedded = std::move(server);
    }
    settings.Port = embedded->Port();
    return true;
}
