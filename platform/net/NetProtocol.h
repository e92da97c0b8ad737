#pragma once
// The room service's wire protocol, shared by NetClient and the server. docs/net-protocol.md is the
// maintainer's description; keep both in step. Every message is one ENet packet: a kind byte, then
// the fields of that kind in the order of the structs below.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/NetHashtable.h"
#include "net/NetValue.h"

class NetReader;
class NetWriter;

namespace netproto {

constexpr uint16_t kProtocolVersion = 1;
constexpr uint16_t kDefaultPort = 47600;
constexpr const char* kDefaultAppId = "brimor";

// Channel 0 carries everything reliable and ordered; channel 1 the unreliable, sequenced state stream.
constexpr uint8_t kReliableChannel = 0;
constexpr uint8_t kStateChannel = 1;
constexpr size_t kChannelCount = 2;

// An unreliable message fits one datagram of the default ENet MTU with room for ENet's headers.
constexpr size_t kMaxUnreliableSize = 1200;
// A reliable message from a client; ENet itself would take 32 MB.
constexpr size_t kMaxReliableSize = 64 * 1024;
constexpr size_t kMaxNameLength = 128;  // room names, nick names, user ids, app id, game version
constexpr size_t kMaxSecretLength = 64;
constexpr size_t kMaxMethodLength = 128;
constexpr size_t kMaxPrefabLength = 256;
constexpr size_t kMaxTableEntries = 128;  // keys of one properties table
constexpr size_t kMaxViewsPerObject = 16;
constexpr size_t kMaxRpcArgs = 64;
constexpr size_t kMaxObservers = 16;  // observed segments of one view's state
constexpr size_t kMaxLobbyKeys = 32;
// View ids of actor a are a * kViewIdsPerActor + 1 ... + kViewIdsPerActor - 1; ids below
// kViewIdsPerActor belong to the scene and are driven by the master client.
constexpr int32_t kViewIdsPerActor = 1000;
constexpr int32_t kMaxActorNumber = 2000000;
// The largest view id any reader takes (the last of the highest actor's range); the server refuses
// beyond it exactly as a client's reader does.
constexpr uint32_t kMaxViewId = static_cast<uint32_t>(kMaxActorNumber) * kViewIdsPerActor + kViewIdsPerActor - 1;

// ---- What one room, actor or listing may hold (docs/net-protocol.md, "Limits") ----
// The server's ENet host refuses packets above kMaxServerMessageSize, so nothing it sends may be
// bigger; room lists and the join burst are cut into messages of about kSplitMessageSize.
constexpr size_t kMaxServerMessageSize = 256 * 1024;
constexpr size_t kSplitMessageSize = 64 * 1024;
// Encoded bytes of a properties table (keys and values, as on the wire).
constexpr size_t kMaxRoomPropertyBytes = 128 * 1024;
constexpr size_t kMaxPlayerPropertyBytes = 32 * 1024;
constexpr size_t kMaxListingPropertyBytes = 16 * 1024;  // the lobby-published part of a room's
// Per actor in a room: what it may keep there for late joiners. 64 actors at their quota fill a
// room's buffer of 4096 calls.
constexpr size_t kMaxBufferedRpcsPerActor = 64;
constexpr size_t kMaxBufferedRpcBytesPerActor = 256 * 1024;
constexpr size_t kMaxObjectsPerActor = 256;
constexpr size_t kMaxObjectBytesPerActor = 1024 * 1024;
// Wrong join secrets a room takes per minute, over all connections; then every join with a
// secret is refused with WrongJoinSecret until the minute is over.
constexpr int kMaxWrongSecretsPerRoomPerMinute = 20;
// ---- end of the room and actor limits ----

enum class Msg : uint8_t {
    // client -> server
    Hello = 1,
    JoinLobby = 2,
    LeaveLobby = 3,
    CreateRoom = 4,
    JoinRoom = 5,
    JoinRandomRoom = 6,
    LeaveRoom = 7,
    SetPlayerProps = 8,
    SetRoomProps = 9,
    SetNickName = 10,
    Instantiate = 11,
    Destroy = 12,
    Rpc = 13,
    State = 14,
    SetRoomFlags = 15,
    SetMasterClient = 16,
    StatsRequest = 17,
    // server -> client
    Welcome = 101,
    JoinedLobby = 102,
    LeftLobby = 103,
    RoomList = 104,
    LobbyStats = 105,
    OpFailed = 106,
    JoinedRoom = 107,
    JoinBurstEnd = 108,
    PlayerJoined = 109,
    PlayerLeft = 110,
    MasterSwitched = 111,
    PlayerPropsChanged = 112,
    RoomPropsChanged = 113,
    NickChanged = 114,
    InstantiateEvent = 115,
    DestroyEvent = 116,
    RpcEvent = 117,
    StateEvent = 118,
    ErrorInfo = 119,
    RoomFlagsChanged = 120,
    LeftRoom = 121,
    StatsReply = 122,
};

// Operations a failure answers (OpFailed.op).
enum class Op : uint8_t { CreateRoom = 1, JoinRoom = 2, JoinRandomRoom = 3 };

// ---- client -> server ------------------------------------------------------------------------

struct Hello {
    uint16_t protocolVersion = kProtocolVersion;
    std::string appId;
    std::string gameVersion;
    std::string nickName;
    std::string userId;  // empty: the server makes one
};

struct CreateRoom {
    std::string name;         // empty: the server makes one
    uint32_t maxPlayers = 0;  // 0: no limit beyond the server's
    bool isVisible = true;
    bool isOpen = true;
    bool publishUserId = false;
    NetHashtable properties;
    std::vector<std::string> lobbyKeys;
    std::string joinSecret;  // checked on join, never sent to anybody
    NetHashtable playerProperties;
};

struct JoinRoom {
    std::string name;
    std::string joinSecret;
    NetHashtable playerProperties;
};

struct JoinRandomRoom {
    NetHashtable playerProperties;
};

struct SetPlayerProps {
    int32_t actor = 0;
    NetHashtable properties;
};

struct SetRoomProps {
    NetHashtable properties;
};

struct SetNickName {
    std::string nickName;
};

struct SetRoomFlags {
    bool setOpen = false, isOpen = true;
    bool setVisible = false, isVisible = true;
};

struct SetMasterClient {
    int32_t actor = 0;
};

struct Instantiate {
    std::string prefab;
    NetVector3 position;
    NetQuaternion rotation;
    uint8_t group = 0;
    std::vector<int32_t> viewIds;
    NetValue data;  // usually an Array
};

struct Destroy {
    int32_t viewId = 0;  // any view id of the object
};

struct Rpc {
    int32_t viewId = 0;
    std::string method;
    uint8_t target = 0;  // RpcTarget
    std::vector<NetValue> args;
};

// One view's observed state: one encoded segment per observer, in the view's observer order.
struct ViewState {
    int32_t viewId = 0;
    std::vector<std::vector<uint8_t>> segments;
};

struct State {
    std::vector<ViewState> views;
};

// ---- server -> client ------------------------------------------------------------------------

struct Welcome {
    std::string userId;
};

struct RoomInfoWire {
    std::string name;
    bool removed = false;
    bool isVisible = true;
    bool isOpen = true;
    uint32_t playerCount = 0;
    uint32_t maxPlayers = 0;
    NetHashtable properties;  // only the lobby-published keys
};

struct RoomList {
    bool full = false;  // true: replaces everything the client knew
    std::vector<RoomInfoWire> rooms;
};

struct LobbyStatsEntry {
    std::string name;
    uint32_t peerCount = 0;
    uint32_t roomCount = 0;
};

struct LobbyStats {
    std::vector<LobbyStatsEntry> lobbies;
};

struct OpFailed {
    uint8_t op = 0;
    int16_t code = 0;
    std::string message;
};

struct PlayerWire {
    int32_t actor = 0;
    std::string nickName;
    std::string userId;  // empty when the room does not publish user ids
    NetHashtable properties;
};

struct JoinedRoom {
    bool created = false;
    std::string name;
    uint32_t maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool publishUserId = false;
    NetHashtable properties;
    std::vector<std::string> lobbyKeys;
    int32_t localActor = 0;
    int32_t masterActor = 0;
    std::vector<PlayerWire> players;
};

struct PlayerJoined {
    PlayerWire player;
};

struct PlayerLeft {
    int32_t actor = 0;
};

struct MasterSwitched {
    int32_t actor = 0;
};

struct PlayerPropsChanged {
    int32_t actor = 0;
    NetHashtable changed;
};

struct RoomPropsChanged {
    NetHashtable changed;
};

struct NickChanged {
    int32_t actor = 0;
    std::string nickName;
};

struct InstantiateEvent {
    int32_t owner = 0;
    Instantiate object;
    std::vector<ViewState> states;  // the latest state of its views, for late joiners
};

struct DestroyEvent {
    std::vector<int32_t> viewIds;
};

struct RpcEvent {
    int32_t sender = 0;
    int32_t viewId = 0;
    std::string method;
    uint8_t target = 0;
    std::vector<NetValue> args;
};

struct StateEvent {
    int32_t sender = 0;
    std::vector<ViewState> views;
};

struct ErrorInfo {
    int16_t code = 0;
    std::string message;
};

struct RoomFlagsChanged {
    bool isOpen = true;
    bool isVisible = true;
};

struct StatsReply {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    uint64_t messagesIn = 0;
    uint64_t deliveries = 0;  // messages relayed to one recipient each
    uint32_t clients = 0;
    uint32_t rooms = 0;
};

// Writers: each appends the kind byte and the fields.
void Write(NetWriter& w, const Hello& m);
void Write(NetWriter& w, const CreateRoom& m);
void Write(NetWriter& w, const JoinRoom& m);
void Write(NetWriter& w, const JoinRandomRoom& m);
void Write(NetWriter& w, const SetPlayerProps& m);
void Write(NetWriter& w, const SetRoomProps& m);
void Write(NetWriter& w, const SetNickName& m);
void Write(NetWriter& w, const SetRoomFlags& m);
void Write(NetWriter& w, const SetMasterClient& m);
void Write(NetWriter& w, const Instantiate& m);
void Write(NetWriter& w, const Destroy& m);
void Write(NetWriter& w, const Rpc& m);
void Write(NetWriter& w, const State& m);
void Write(NetWriter& w, const Welcome& m);
void Write(NetWriter& w, const RoomList& m);
void Write(NetWriter& w, const LobbyStats& m);
void Write(NetWriter& w, const OpFailed& m);
void Write(NetWriter& w, const JoinedRoom& m);
void Write(NetWriter& w, const PlayerJoined& m);
void Write(NetWriter& w, const PlayerLeft& m);
void Write(NetWriter& w, const MasterSwitched& m);
void Write(NetWriter& w, const PlayerPropsChanged& m);
void Write(NetWriter& w, const RoomPropsChanged& m);
void Write(NetWriter& w, const NickChanged& m);
void Write(NetWriter& w, const InstantiateEvent& m);
void Write(NetWriter& w, const DestroyEvent& m);
void Write(NetWriter& w, const RpcEvent& m);
void Write(NetWriter& w, const StateEvent& m);
void Write(NetWriter& w, const ErrorInfo& m);
void Write(NetWriter& w, const RoomFlagsChanged& m);
void Write(NetWriter& w, const StatsReply& m);
void WriteEmpty(NetWriter& w, Msg kind);  // kinds without fields

// Readers: read the fields after the kind byte; true only when the whole message was well formed
// and nothing is left over.
bool Read(NetReader& r, Hello& m);
bool Read(NetReader& r, CreateRoom& m);
bool Read(NetReader& r, JoinRoom& m);
bool Read(NetReader& r, JoinRandomRoom& m);
bool Read(NetReader& r, SetPlayerProps& m);
bool Read(NetReader& r, SetRoomProps& m);
bool Read(NetReader& r, SetNickName& m);
bool Read(NetReader& r, SetRoomFlags& m);
bool Read(NetReader& r, SetMasterClient& m);
bool Read(NetReader& r, Instantiate& m);
bool Read(NetReader& r, Destroy& m);
bool Read(NetReader& r, Rpc& m);
bool Read(NetReader& r, State& m);
bool Read(NetReader& r, Welcome& m);
bool Read(NetReader& r, RoomList& m);
bool Read(NetReader& r, LobbyStats& m);
bool Read(NetReader& r, OpFailed& m);
bool Read(NetReader& r, JoinedRoom& m);
bool Read(NetReader& r, PlayerJoined& m);
bool Read(NetReader& r, PlayerLeft& m);
bool Read(NetReader& r, MasterSwitched& m);
bool Read(NetReader& r, PlayerPropsChanged& m);
bool Read(NetReader& r, RoomPropsChanged& m);
bool Read(NetReader& r, NickChanged& m);
bool Read(NetReader& r, InstantiateEvent& m);
bool Read(NetReader& r, DestroyEvent& m);
bool Read(NetReader& r, RpcEvent& m);
bool Read(NetReader& r, StateEvent& m);
bool Read(NetReader& r, ErrorInfo& m);
bool Read(NetReader& r, RoomFlagsChanged& m);
bool Read(NetReader& r, StatsReply& m);

// Pieces the server reads and relays without rebuilding values.
void WriteInstantiateBody(NetWriter& w, const Instantiate& m);
bool ReadInstantiateBody(NetReader& r, Instantiate& m);
void WriteViewStates(NetWriter& w, const std::vector<ViewState>& views);
bool ReadViewStates(NetReader& r, std::vector<ViewState>& views);

// Decodes any message of either direction into its struct and throws it away: the fuzz entry and
// the robustness tests drive this. Returns whether the bytes were a well-formed message.
bool DecodeAny(const uint8_t* data, size_t size);

// Whether a value nests shallowly enough for the reader on the other side.
bool ValueFitsWire(const NetValue& v);
bool TableFitsWire(const NetHashtable& t);

}  // namespace netproto
