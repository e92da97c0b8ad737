#pragma once
// What the room logic asks of its transport. Connection ids are the transport's small integers.
#include <cstddef>
#include <cstdint>

class ServerOutput {
public:
    virtual ~ServerOutput() = default;
    virtual void Send(uint32_t conn, bool reliable, const uint8_t* data, size_t size) = 0;
    // One message to many connections, so the transport can share one packet.
    virtual void SendMany(const uint32_t* conns, size_t count, bool reliable, const uint8_t* data, size_t size) = 0;
    // Ends a connection; `cause` reaches the client as its disconnect cause.
    virtual void Disconnect(uint32_t conn, uint32_t cause) = 0;
};
