#pragma once
// A networked view as a plain object: its id, its owner, whether this client drives it, the observed
// state callbacks (written on the owner, read everywhere else, in registration order) and the RPC
// handlers it answers by name. NetClient creates the views of networked objects and of the scene;
// a game component owns one through a shared pointer and registers its handlers on it.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/NetStream.h"
#include "net/NetTypes.h"
#include "net/NetValue.h"

class NetClient;

class NetworkView {
public:
    using Serializer = std::function<void(NetStream&)>;
    using RpcHandler = std::function<void(const std::vector<NetValue>& args, const RpcInfo& info)>;

    NetworkView(int viewId, int ownerActor);
    NetworkView(const NetworkView&) = delete;
    NetworkView& operator=(const NetworkView&) = delete;

    int ViewId() const { return viewId; }
    // 0 for a scene view, which the master client drives.
    int OwnerActor() const { return ownerActor; }
    bool IsSceneView() const { return ownerActor == 0; }
    // True when this client writes the view's state: its owner, the master for a scene view, and
    // always in offline mode or when the view belongs to no client.
    bool IsMine() const;
    // The instantiation data of the object this view came with (null for scene views).
    const NetValue& InstantiationData() const { return instantiationData; }
    const std::string& PrefabName() const { return prefab; }
    // False once the client has destroyed the view's object or left the room.
    bool IsAlive() const { return client != nullptr; }

    // One callback for both directions (it asks the stream whether it is writing), or a pair.
    // The key (usually the component) makes a second registration of the same observer a no-op.
    void AddObserved(const void* key, Serializer serialize);
    void AddObserved(const void* key, Serializer write, Serializer read);
    bool IsObserved(const void* key) const;
    void RemoveObserved(const void* key);
    int ObservedCount() const { return static_cast<int>(observers.size()); }

    void RegisterRpc(const std::string& method, RpcHandler handler);
    void UnregisterRpc(const std::string& method);
    bool HasRpc(const std::string& method) const { return rpcs.count(method) != 0; }
    // Calls a method of this view on the target players; false when not possible (logged).
    bool RPC(const std::string& method, RpcTarget target, std::vector<NetValue> args = {});

    // Free slot for the game (its component or object handle).
    std::any& UserData() { return userData; }

private:
    friend class NetClient;

    struct Observer {
        const void* key;
        Serializer write;
        Serializer read;
    };

    // Owner side: one segment per observer.
    void WriteState(std::vector<std::vector<uint8_t>>& segments);
    // Reader side: segments without a reader yet wait until one registers.
    void ReceiveState(const std::vector<std::vector<uint8_t>>& segments);
    // Applies waiting segments that now have readers; true when something was applied.
    bool ApplyPending();
    bool HasPending() const;
    bool Dispatch(const std::string& method, const std::vector<NetValue>& args, const RpcInfo& info);

    int viewId;
    int ownerActor;
    std::string prefab;
    NetValue instantiationData;
    NetClient* client = nullptr;
    std::vector<Observer> observers;
    std::vector<std::vector<uint8_t>> pending;
    std::vector<bool> pendingSet;
    std::map<std::string, RpcHandler> rpcs;
    std::any userData;
};
