#pragma once
// Settings of one room server.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "net/NetProtocol.h"

// Per-client limits; breaking one disconnects the client with cause 16 (operation limit).
struct ServerLimits {
    size_t maxUnreliableSize = netproto::kMaxUnreliableSize;
    size_t maxReliableSize = netproto::kMaxReliableSize;
    // Token buckets: sustained rate per second and the burst allowed on top.
    double reliablePerSecond = 60;
    double reliableBurst = 200;
    double unreliablePerSecond = 60;
    double unreliableBurst = 120;
    double bytesPerSecond = 256 * 1024;
    double bytesBurst = 1024 * 1024;
    // Beyond this, buffered RPCs of a room are still relayed live but no longer kept (the sender is told).
    size_t maxBufferedRpcsPerRoom = 4096;
    uint32_t maxPlayersPerRoom = 1000;
    // Actor numbers a room hands out (they are never reused: members stay in join order); a join past
    // the last is refused with "Game full". At most netproto::kMaxActorNumber, whose view ids are the last.
    int32_t maxActorNumber = netproto::kMaxActorNumber;
};

struct ServerConfig {
    std::string host = "127.0.0.1";  // "0.0.0.0" for every interface
    uint16_t port = 0;               // 0: any free port (see RoomServer::Port)
    std::string appId = netproto::kDefaultAppId;
    int maxClients = 4000;
    // Listening sockets sharing the port (SO_REUSEPORT), each an ENet host of up to 4095 peers;
    // more than one only where a single host's peer limit is too small.
    int shards = 1;
    int cpu = -1;                      // pin the server thread to this core when >= 0
    double lobbyUpdateInterval = 0.1;  // seconds between room-list updates to lobby clients
    // Shortest time between two service rounds. ENet walks its whole peer table several times per
    // round, so with thousands of clients, rounds of one datagram each would spend the core on that;
    // a wait this short lets datagrams gather and costs at most this much latency.
    double minRoundInterval = 0.0005;
    ServerLimits limits;
    // Deadlines, on the time ServerCore is given (OnConnect, OnReceive, Tick); a connection past one
    // is dropped with cause 5 (ServerTimeout). 0 turns a deadline off.
    // Hello must come this soon after connecting: a client sends it at once, so anything slower
    // only holds a slot of the ENet host.
    double helloTimeout = 5;
    // A client outside any room (said Hello, maybe listening to the room list) that sends nothing
    // for this long. Ten minutes leaves a player reading the list or sitting in a menu alone, yet
    // gives back a slot left by a process that connects and forgets within minutes.
    double lobbyIdleTimeout = 600;
    // Log lines of the server; called on the server's thread. Default: stderr.
    std::function<void(const std::string&)> log;
};
