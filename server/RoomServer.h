#pragma once
// The room service over ENet: one process (or one thread of a client) holding the lobbies and rooms
// of ServerCore. Open() binds and leaves the driving to Poll() on the caller's thread (tests);
// Start() serves on a thread of its own until Stop().
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/NetTypes.h"
#include "server/ServerConfig.h"

struct RoomServerStats {
    double cpuSeconds = 0;   // CPU time spent serving, on the serving thread
    double wallSeconds = 0;  // since Open
    uint64_t messagesIn = 0;
    uint64_t deliveries = 0;
    uint64_t kicked = 0;
    size_t clients = 0;
    size_t rooms = 0;
};

class RoomServer {
public:
    explicit RoomServer(ServerConfig config = ServerConfig());
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    bool Open();
    bool Start();
    // Tells every client the server is going (cause 8), closes the sockets and joins the thread.
    void Stop();
    // One round: waits up to timeoutMs for traffic, handles everything that arrived, sends.
    void Poll(int timeoutMs);

    bool IsOpen() const;
    uint16_t Port() const;
    RoomServerStats Stats() const;

    // The server a client embeds, started once per process on a thread of its own, serving
    // settings.Port (0: any free port, written back into settings) on bindHost; "0.0.0.0" lets
    // players on the same network join. False when the port is taken: another process on this
    // machine is then expected to serve it. The app installs it as NetClient's embedded starter:
    //   NetClient::SetEmbeddedServerStarter([](ServerSettings& s) { return RoomServer::EnsureEmbedded(s); });
    static bool EnsureEmbedded(ServerSettings& settings, const std::string& bindHost = "0.0.0.0");

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
