// brimor-server: the room service as its own process.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/RoomServer.h"

namespace {

// The caller picks the stream: --help prints to stdout and ends with status 0, while an unknown
// option prints to stderr and ends with status 2. The default port and application id are filled
// in from the netproto constants, so the text follows them when they change.
void Usage(FILE* to) {
    std::fprintf(to,
                 "usage: brimor-server [--host ADDRESS] [--port PORT] [options]\n"
                 "  --host ADDRESS     address to listen on (default 0.0.0.0, every interface)\n"
                 "  --port PORT        UDP port (default %u; 0 picks a free one and prints it)\n"
                 "  --app-id ID        application id clients must present (default \"%s\")\n"
                 "  --max-clients N    clients served at once (default 4000)\n"
                 "  --shards N         sockets sharing the port, for more than 4000 clients (default 1)\n"
                 "  --cpu N            pin the serving thread to core N\n"
                 "  --hello-timeout S  drop a connection without Hello after S seconds (default 5; 0: never)\n"
                 "  --idle-timeout S   drop a client silent outside a room for S seconds (default 600; 0: never)\n"
                 "  --help             this text\n"
                 "Stops cleanly on SIGINT or SIGTERM; clients are told the server is going.\n",
                 netproto::kDefaultPort, netproto::kDefaultAppId);
}

// Accepts a decimal number only when the whole string is used up and the value lies within lo to
// hi, both included. On failure out keeps its old value.
bool ParseInt(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    // An empty string is caught by s[0], because strtol would report it as 0. Trailing text is
    // caught by *end: "80x" stops at the x and is refused. A number too large for long comes back
    // clamped to the limit of long, which the range test then turns down.
    if (!s[0] || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ServerConfig cfg;
    cfg.host = "0.0.0.0";
    cfg.port = netproto::kDefaultPort;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current option and moves i, captured by reference, past it,
        // so the loop does not read the value as an option. With "--port 7000" at i = 1 it returns
        // argv[2] and the loop goes on at 3. A missing value ends the process with status 2.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "brimor-server: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        long n = 0;
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--host") {
            cfg.host = value("--host");
        } else if (a == "--port") {
            // The comma expression prints the message and then yields 2 as the exit status. The
            // limit of 65535 keeps the cast to uint16_t below from losing bits.
            if (!ParseInt(value("--port"), 0, 65535, n)) return std::fprintf(stderr, "brimor-server: bad port\n"), 2;
            cfg.port = static_cast<uint16_t>(n);
        } else if (a == "--app-id") {
            cfg.appId = value("--app-id");
        } else if (a == "--max-clients") {
            if (!ParseInt(value("--max-clients"), 1, 1000000, n))
                return std::fprintf(stderr, "brimor-server: bad --max-clients\n"), 2;
            cfg.maxClients = static_cast<int>(n);
        } else if (a == "--shards") {
            if (!ParseInt(value("--shards"), 1, 64, n)) return std::fprintf(stderr, "brimor-server: bad --shards\n"), 2;
            cfg.shards = static_cast<int>(n);
        } else if (a == "--cpu") {
            if (!ParseInt(value("--cpu"), 0, 4095, n)) return std::fprintf(stderr, "brimor-server: bad --cpu\n"), 2;
            cfg.cpu = static_cast<int>(n);
        } else if (a == "--hello-timeout") {
            if (!ParseInt(value("--hello-timeout"), 0, 3600, n))
                return std::fprintf(stderr, "brimor-server: bad --hello-timeout\n"), 2;
            cfg.helloTimeout = static_cast<double>(n);
        } else if (a == "--idle-timeout") {
            // The upper limit is one week, 604800 seconds; 0 is accepted and turns the timeout
            // off.
            if (!ParseInt(value("--idle-timeout"), 0, 7 * 24 * 3600, n))
                return std::fprintf(stderr, "brimor-server: bad --idle-timeout\n"), 2;
            cfg.lobbyIdleTimeout = static_cast<double>(n);
        } else {
            std::fprintf(stderr, "brimor-server: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }

    // The signals are taken here, by sigwait, never by the serving thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before Start: threads inherit the mask of the thread that creates them. A signal
    // that arrives before sigwait is reached stays pending instead of ending the process without
    // Stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    RoomServer server(cfg);
    // Status 1 means the server could not start; status 2 is kept for a bad command line.
    if (!server.Start()) return 1;
    std::printf("brimor-server listening on %s:%u\n", cfg.host.c_str(), server.Port());
    // Stdout is usually block-buffered when it is a pipe or a file, so without the flush a reader
    // would not see the port while main waits below.
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stopSignals, &sig);
    std::printf("brimor-server: %s, stopping\n", sig == SIGINT ? "SIGINT" : "SIGTERM");
    server.Stop();
    RoomServerStats s = server.Stats();
    std::printf("brimor-server stopped after %.1f s: %llu messages in, %llu delivered\n", s.wallSeconds,
                static_cast<unsigned long long>(s.messagesIn), static_cast<unsigned long long>(s.deliveries));
    return 0;
}
