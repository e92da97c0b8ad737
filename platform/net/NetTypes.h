#pragma once
// Small enumerations and records of the room service's client API.
#include <cstdint>
#include <string>

#include "net/NetProtocol.h"

// Why a connection ended, numbered as the game's connection manager expects them.
enum class DisconnectCause : int {
    None = 0,
    ExceptionOnConnect = 1,     // the server did not answer the connection attempt
    DnsExceptionOnConnect = 2,  // the host name did not resolve
    ServerAddressInvalid = 3,   // empty host or port 0
    Exception = 4,              // the transport could not be set up
    ServerTimeout = 5,
    ClientTimeout = 6,                    // nothing heard from the server for the timeout
    DisconnectByServerLogic = 7,          // the server refused a malformed message
    DisconnectByServerReasonUnknown = 8,  // the server went away (shut down, or gave no reason)
    InvalidAuthentication = 9,            // wrong app id or protocol version
    CustomAuthenticationFailed = 10,
    AuthenticationTicketExpired = 11,
    MaxCcuReached = 12,  // the server holds its maximum number of clients
    InvalidRegion = 13,
    OperationNotAllowedInCurrentState = 14,
    DisconnectByClientLogic = 15,     // this client called Disconnect
    DisconnectByOperationLimit = 16,  // a message size or rate limit was broken
    DisconnectByDisconnectMessage = 17,
};

enum class ClientState : int {
    PeerCreated,
    ConnectingToMasterServer,
    Authenticating,
    ConnectedToMasterServer,
    JoiningLobby,
    JoinedLobby,
    Joining,
    Joined,
    Leaving,
    Disconnecting,
    Disconnected,
};

enum class RpcTarget : uint8_t {
    All = 0,  // here at once, everybody else through the server
    Others = 1,
    MasterClient = 2,
    AllBuffered = 3,  // as All, and kept by the server for players who join later
    OthersBuffered = 4,
    AllViaServer = 5,  // everybody, this client included, in the order the server saw the calls
    AllBufferedViaServer = 6,
};

// 16-bit return codes of failed operations (OnCreateRoomFailed, OnJoinRoomFailed, OnJoinRandomFailed,
// OnErrorInfo).
namespace ReturnCode {
constexpr int16_t Ok = 0;
constexpr int16_t InternalServerError = -1;
constexpr int16_t InvalidOperation = -2;
constexpr int16_t OperationNotAllowedInCurrentState = -3;
constexpr int16_t OperationDenied = -4;  // not yours to change
constexpr int16_t GameIdAlreadyExists = 32766;
constexpr int16_t GameFull = 32765;
constexpr int16_t GameClosed = 32764;
constexpr int16_t ServerFull = 32762;
constexpr int16_t NoRandomMatchFound = 32760;
constexpr int16_t GameDoesNotExist = 32758;
constexpr int16_t WrongJoinSecret = 32740;
}  // namespace ReturnCode

struct LobbyStatistics {
    std::string Name;  // "" is the default lobby
    int PeerCount = 0;
    int RoomCount = 0;
};

// Who called an RPC (stamped by the server) and on which view.
struct RpcInfo {
    int SenderActor = 0;
    int ViewId = 0;
};

// Where the client connects (the project's service settings).
struct ServerSettings {
    std::string Host = "127.0.0.1";
    uint16_t Port = netproto::kDefaultPort;
    std::string AppId = netproto::kDefaultAppId;
    // Ask the embedded-server starter (if one is installed) to serve this port before connecting.
    bool StartEmbeddedServer = true;
    uint32_t ConnectTimeoutMs = 5000;
};

const char* ClientStateName(ClientState s);
const char* DisconnectCauseName(DisconnectCause c);
