#pragma once
// The room service's logic, independent of the transport: lobbies per game version, rooms, players,
// properties, networked objects, buffered RPCs, relays and the late-joiner burst, and the checks that
// make the server the authority on who says what. Single-threaded; RoomServer drives it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "server/ServerConfig.h"
#include "server/ServerOutput.h"

struct ServerCounters {
    uint64_t messagesIn = 0;
    uint64_t deliveries = 0;  // messages sent, one per recipient
    uint64_t kicked = 0;
    uint64_t refused = 0;        // operations answered with an error
    uint64_t statesDropped = 0;  // state entries for views the sender does not drive
};

class ServerCore {
public:
    ServerCore(const ServerConfig& config, ServerOutput& out);
    ~ServerCore();
    ServerCore(const ServerCore&) = delete;
    ServerCore& operator=(const ServerCore&) = delete;

    void OnConnect(uint32_t conn, double now);
    void OnDisconnect(uint32_t conn);
    void OnReceive(uint32_t conn, bool reliable, const uint8_t* data, size_t size, double now);
    // Periodic work: room-list updates to lobby clients, empty lobbies removed, connection deadlines.
    void Tick(double now);

    size_t ClientCount() const;
    size_t RoomCount() const;
    // Lobbies (one per game version) that exist now: an empty one goes at the next lobby update.
    size_t LobbyCount() const;
    const ServerCounters& Counters() const;
    // Filled into stats replies; the transport knows its thread's CPU time.
    void SetStatsSource(std::function<double()> cpuSeconds, std::function<double()> wallSeconds);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
