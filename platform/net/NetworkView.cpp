/*
 * Runs the observer list and the RPC table of one view. On the writing side each observer yields
 * one byte segment; on the reading side segment i is handed to observer i, so both sides must
 * register observers in the same order. Segments that arrive before their observer stay in pending
 * until a later ApplyPending finds one. Outgoing RPCs go through the attached client, while
 * incoming ones are looked up by method name and run here.
 */
#include "net/NetworkView.h"

#include "net/NetClient.h"
#include "net/NetLog.h"

NetworkView::NetworkView(int viewId, int ownerActor) : viewId(viewId), ownerActor(ownerActor) {}

bool NetworkView::IsMine() const { return client ? client->IsViewMine(ownerActor) : true; }

void NetworkView::AddObserved(const void* key, Serializer serialize) { AddObserved(key, serialize, serialize); }

void NetworkView::AddObserved(const void* key, Serializer write, Serializer read) {
    // The first registration wins: a repeated key keeps its old callbacks and its old index.
    if (IsObserved(key)) return;
    observers.push_back({key, std::move(write), std::move(read)});
}

bool NetworkView::IsObserved(const void* key) const {
    for (const auto& o : observers)
        if (o.key == key) return true;
    return false;
}

void NetworkView::RemoveObserved(const void* key) {
    for (size_t i = 0; i < observers.size(); ++i) {
        if (observers[i].key == key) {
            // Later observers move down one index, which changes the segment they are paired with.
            observers.erase(observers.begin() + static_cast<long>(i));
            return;
        }
    }
}

// Registering a name again replaces its earlier handler.
void NetworkView::RegisterRpc(const std::string& method, RpcHandler handler) { rpcs[method] = std::move(handler); }

void NetworkView::UnregisterRpc(const std::string& method) { rpcs.erase(method); }

bool NetworkView::RPC(const std::string& method, RpcTarget target, std::vector<NetValue> args) {
    if (!client) {
        NetLog::Error("[NetworkView] RPC \"" + method + "\" on view " + std::to_string(viewId) +
                      " refused: the view is not attached to a client.");
        return false;
    }
    return client->Rpc(viewId, method, target, std::move(args));
}

void NetworkView::WriteState(std::vector<std::vector<uint8_t>>& segments) {
    segments.clear();
    for (size_t i = 0; i < observers.size(); ++i) {
        NetStream s = NetStream::ForWriting();
        if (observers[i].write) observers[i].write(s);
        // Pushed even when there is no write callback: the empty segment keeps later ones at their
        // observers' indexes.
        segments.push_back(s.Bytes());
    }
}

void NetworkView::ReceiveState(const std::vector<std::vector<uint8_t>>& segments) {
    if (pending.size() < segments.size()) {
        pending.resize(segments.size());
        pendingSet.resize(segments.size(), false);
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        // A newer segment overwrites one still waiting, so only the latest state per index is
        // kept.
        pending[i] = segments[i];
        pendingSet[i] = true;
    }
    ApplyPending();
}

bool NetworkView::ApplyPending() {
    bool applied = false;
    // Index-based: a reader may add or remove observers.
    for (size_t i = 0; i < pending.size() && i < observers.size(); ++i) {
        if (!pendingSet[i]) continue;
        // Cleared before the reader runs, so a nested ApplyPending can't deliver the same segment
        // twice.
        pendingSet[i] = false;
        std::vector<uint8_t> bytes = std::move(pending[i]);
        pending[i].clear();
        NetStream s = NetStream::ForReading(bytes.data(), bytes.size());
        // Copied because a reader that changes the observer list could otherwise destroy the
        // function while it runs.
        Serializer read = observers[i].read;
        if (read) read(s);
        applied = true;
    }
    return applied;
}

bool NetworkView::HasPending() const {
    for (size_t i = 0; i < pendingSet.size(); ++i)
        if (pendingSet[i] && i < observers.size()) return true;
    return false;
}

bool NetworkView::Dispatch(const std::string& method, const std::vector<NetValue>& args, const RpcInfo& info) {
    auto it = rpcs.find(method);
    if (it == rpcs.end()) {
        NetLog::Error("[NetworkView] RPC method \"" + method + "\" not found on view " + std::to_string(viewId) + ".");
        return false;
    }
    RpcHandler handler = it->second;  // a handler may unregister itself
    handler(args, info);
    return true;
}
