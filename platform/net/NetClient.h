#pragma once
// The room service's client: connection, lobby, rooms, players and properties, networked objects,
// RPCs and the state stream, over ENet, or entirely local in offline mode with the same calls.
//
// Polled: nothing happens between calls to Service(), which pumps the connection, sends the state
// stream at SerializationRate() and dispatches queued callbacks in arrival order; every callback runs
// inside Service() on the caller's thread. While the message queue is switched off, incoming messages
// are held and dispatched in order once it is on again. The client's picture of the room (players,
// properties, objects) changes only when the message that changes it is dispatched, so what a callback
// sees always agrees with the callbacks that came before it.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/NetCallbacks.h"
#include "net/NetHashtable.h"
#include "net/NetInstantiation.h"
#include "net/NetPlayer.h"
#include "net/NetRoom.h"
#include "net/NetTypes.h"
#include "net/NetValue.h"
#include "net/NetworkView.h"
#include "net/RoomOptions.h"

struct _ENetHost;
struct _ENetPeer;
class NetReader;
class NetWriter;

class NetClient {
public:
    using InstantiateHandler = std::function<void(NetInstantiation&)>;
    using DestroyHandler = std::function<void(NetInstantiation&)>;
    // Starts a server for these settings when the app embeds one (installed by the app, which links
    // the server); it may fill in the port it bound. Returns whether it serves there.
    using EmbeddedServerStarter = std::function<bool(ServerSettings&)>;

    NetClient();
    ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // The process's client for the game; tests make their own.
    static NetClient& Default();
    static void SetEmbeddedServerStarter(EmbeddedServerStarter starter);

    // ---- connection ----
    void SetGameVersion(const std::string& version) { gameVersion = version; }
    const std::string& GameVersion() const { return gameVersion; }
    // Starts connecting; OnConnected, then OnConnectedToMaster, or OnDisconnected with the cause.
    bool ConnectUsingSettings(const ServerSettings& settings);
    void Disconnect();
    void Service();

    ClientState State() const { return state; }
    const char* StateName() const { return ClientStateName(state); }
    bool IsConnected() const;
    bool IsConnectedAndReady() const;
    bool InLobby() const { return state == ClientState::JoinedLobby; }
    bool InRoom() const { return state == ClientState::Joined; }
    bool OfflineMode() const { return offline; }
    // On: connected at once (OnConnectedToMaster); rooms, objects and RPCs then run locally.
    void SetOfflineMode(bool on);
    bool IsMessageQueueRunning() const { return queueRunning; }
    void SetMessageQueueRunning(bool running) { queueRunning = running; }
    int SerializationRate() const { return serializationRate; }
    void SetSerializationRate(int perSecond);
    int RoundTripTimeMs() const;
    // Seconds; the state stream's timing reads this clock (tests step their own).
    void SetClock(std::function<double()> clock);

    // ---- identity ----
    void SetNickName(const std::string& nick);
    const std::string& NickName() const;
    // Empty: the server makes one on connecting.
    void SetUserId(const std::string& id);
    const std::string& UserId() const;

    // ---- lobby and rooms ----
    bool JoinLobby();
    bool LeaveLobby();
    bool CreateRoom(const std::string& name, const RoomOptions& options);
    bool JoinRoom(const std::string& name, const std::string& joinSecret = "");
    bool JoinRandomRoom();
    bool LeaveRoom();

    const NetRoom* CurrentRoom() const { return room.get(); }
    const std::shared_ptr<NetPlayer>& LocalPlayer() const { return localPlayer; }
    // The room's players by actor number (empty outside a room).
    const std::vector<std::shared_ptr<NetPlayer>>& PlayerList() const;
    std::shared_ptr<NetPlayer> GetPlayer(int actorNumber) const;
    std::shared_ptr<NetPlayer> MasterClient() const;
    bool IsMasterClient() const;

    // Sent to everybody in the room and applied when the server's echo is dispatched
    // (OnPlayerPropertiesUpdate). Outside a room the local player's changes are kept and sent on the
    // next join. A null value removes the key.
    bool SetPlayerCustomProperties(int actorNumber, const NetHashtable& properties);
    bool SetLocalPlayerCustomProperties(const NetHashtable& properties);
    // Changes only this client's copy of its own properties; nothing is sent.
    void SetLocalPlayerPropertiesWithoutSending(const NetHashtable& properties);
    bool SetRoomCustomProperties(const NetHashtable& properties);
    bool SetRoomOpen(bool open);
    bool SetRoomVisible(bool visible);
    // Only the master client may hand the role over.
    bool SetMasterClient(int actorNumber);

    // ---- networked objects ----
    // Called for every networked object, this client's own (inside Instantiate) and other players'
    // (during Service), before anything else sees its views.
    void SetInstantiateHandler(InstantiateHandler handler) { onInstantiate = std::move(handler); }
    void SetDestroyHandler(DestroyHandler handler) { onDestroy = std::move(handler); }
    // Creates the object here at once and on every other client; null when not in a room (logged).
    std::shared_ptr<NetInstantiation> Instantiate(const std::string& prefab, NetVector3 position,
                                                  NetQuaternion rotation, int group = 0, NetValue data = NetValue(),
                                                  int viewCount = 1);
    // Destroys one of this client's objects (by any of its view ids) here and everywhere.
    bool Destroy(int viewId);
    // A view that lives in the scene (id 1 to 999), the same on every client; the master drives it.
    std::shared_ptr<NetworkView> RegisterSceneView(int viewId);
    void UnregisterSceneView(int viewId);
    std::shared_ptr<NetworkView> GetView(int viewId) const;
    std::shared_ptr<NetInstantiation> GetInstantiation(int viewId) const;
    size_t InstantiationCount() const { return objects.size(); }
    bool Rpc(int viewId, const std::string& method, RpcTarget target, std::vector<NetValue> args = {});
    bool IsViewMine(int ownerActor) const;

    // ---- callbacks ----
    void AddCallbackTarget(NetCallbacks* target);
    void RemoveCallbackTarget(NetCallbacks* target);

    // Maps what ENet reports at a disconnect to a cause: the number the server sent, else what the
    // client was doing when the link went.
    static DisconnectCause CauseFromTransport(uint32_t serverData, bool wasConnected, bool closedByClient);

private:
    struct Incoming {
        enum Kind { Connected, Disconnected, Message, Local };
        explicit Incoming(Kind k) : kind(k) {}
        Kind kind;
        int epoch = 0;  // the connection it belongs to; older ones are stale
        DisconnectCause cause = DisconnectCause::None;
        std::vector<uint8_t> bytes;
        std::function<void()> local;
    };

    void Pump();
    void Dispatch();
    void HandleMessage(const std::vector<uint8_t>& bytes);
    // One per message the server sends; false: malformed, nothing changed.
    bool HandleWelcome(NetReader& r);
    bool HandleJoinedLobby(NetReader& r);
    bool HandleLeftLobby(NetReader& r);
    bool HandleRoomList(NetReader& r);
    bool HandleLobbyStats(NetReader& r);
    bool HandleOpFailed(NetReader& r);
    bool HandleJoinedRoom(NetReader& r);
    bool HandleLeftRoom(NetReader& r);
    bool HandleErrorInfo(NetReader& r);
    // Room messages, dispatched only while in the room.
    bool HandlePlayerJoined(NetReader& r);
    bool HandlePlayerLeft(NetReader& r);
    bool HandleMasterSwitched(NetReader& r);
    bool HandlePlayerPropsChanged(NetReader& r);
    bool HandleRoomPropsChanged(NetReader& r);
    bool HandleNickChanged(NetReader& r);
    bool HandleRoomFlagsChanged(NetReader& r);
    bool HandleInstantiateEvent(NetReader& r);
    bool HandleDestroyEvent(NetReader& r);
    bool HandleRpcEvent(NetReader& r);
    bool HandleStateEvent(NetReader& r);
    void HandleDisconnected(DisconnectCause cause);
    void QueueLocal(std::function<void()> fn);
    void QueueDisconnected(DisconnectCause cause);
    void Raise(const std::function<void(NetCallbacks&)>& fn);
    bool Send(const NetWriter& w, bool reliable);
    void KeepAlive();
    void CloseTransport();
    void SendState();
    double Now() const;
    int LocalActor() const;

    void EnterRoom(bool created, const std::string& name, int maxPlayers, bool open, bool visible, bool publishUserId,
                   const NetHashtable& props, const std::vector<std::string>& lobbyKeys, int localActor, int master);
    void LeaveRoomLocally();
    void EnterOfflineRoom(const std::string& name, const RoomOptions& options, bool created);
    std::shared_ptr<NetPlayer> AddRoomPlayer(int actor, const std::string& nick, const std::string& userId,
                                             const NetHashtable& props);
    void UpdateMasterFlags();
    std::shared_ptr<NetInstantiation> CreateObject(const std::string& prefab, NetVector3 pos, NetQuaternion rot,
                                                   int group, const NetValue& data, int owner,
                                                   const std::vector<int32_t>& viewIds);
    void DestroyObjectLocally(const std::shared_ptr<NetInstantiation>& obj);
    bool AllocateViewIds(int count, std::vector<int32_t>& ids) const;
    void DispatchRpc(int viewId, const std::string& method, const std::vector<NetValue>& args, int sender);
    void ApplyPendingStates();
    ClientState OutOfRoomState() const;

    std::string gameVersion;
    ServerSettings settings;
    _ENetHost* host = nullptr;
    _ENetPeer* peer = nullptr;
    ClientState state = ClientState::PeerCreated;
    bool offline = false;
    bool queueRunning = true;
    bool dispatching = false;
    bool transportConnected = false;
    bool lobbyMember = false;  // stays in the lobby while a join is pending
    int epoch = 0;
    std::deque<Incoming> incoming;
    std::map<int, bool> oversizeLogged;

    std::function<double()> clock;
    int serializationRate = 10;
    double nextSerialize = 0;

    std::string nickName;
    std::string userId;
    std::shared_ptr<NetPlayer> localPlayer;
    std::unique_ptr<NetRoom> room;

    std::map<int, std::shared_ptr<NetworkView>> views;         // by view id: deterministic stream order
    std::map<int, std::shared_ptr<NetInstantiation>> objects;  // by first view id
    std::map<int, std::shared_ptr<NetInstantiation>> objectOfView;
    std::map<int, std::vector<std::vector<uint8_t>>> sceneStatesWaiting;

    std::vector<NetCallbacks*> targets;
    InstantiateHandler onInstantiate;
    DestroyHandler onDestroy;
    // Outside a room the server drops a connection that sends nothing for its idle deadline (10 min): a
    // player waiting in the garage or the room list sends a cheap message now and then.
    static constexpr double kKeepAliveSeconds = 60.0;
    double lastSendTime = 0.0;
};
