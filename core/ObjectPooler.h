#pragma once
// A pool of scene objects made from a prefab: items are handed out, reset and reused, never destroyed.
#include <functional>
#include <string>
#include <vector>

#include "core/PoolObjectBase.h"
#include "engine/math/Random.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/object/Ref.h"

namespace Orvan {

namespace pool_detail {
// Upper bound (exclusive) of generated ids.
constexpr int kMaxId = 89897787;
}  // namespace pool_detail

template <class T>
class ObjectPooler {
public:
    using SetParentAction = std::function<void(T* poolObject, Transform* transform)>;

    // Weak handles: an item destroyed elsewhere reads null and is skipped.
    std::vector<Ref<T>> PooledObjects;
    int32_t MaxPooledObjects = -1;
    const Prefab* pooledObject = nullptr;
    Ref<Transform> defaultParent;
    Ref<Transform> inactiveParent;
    bool worldPositionStays = false;
    SetParentAction customSetParentAction;
    bool autoGenerateObjectIds = false;

    ObjectPooler(const Prefab* pooledObject, int prePooledObjectsCount = 0, Transform* defaultParent = nullptr,
                 bool worldPositionStays = false, bool autoGenerateObjectIds = false,
                 SetParentAction customSetParentAction = nullptr, Transform* inactiveParent = nullptr) {
        if (!pooledObject) {
            Debug::LogError("Pooled Object CAN NOT BE NULL!!");
            return;
        }
        this->pooledObject = pooledObject;
        this->defaultParent = defaultParent;
        this->worldPositionStays = worldPositionStays;
        this->autoGenerateObjectIds = autoGenerateObjectIds;
        this->customSetParentAction = std::move(customSetParentAction);
        this->inactiveParent = inactiveParent;
        for (int i = 0; i < prePooledObjectsCount; ++i) {
            T* item = Clone();
            if (!item) break;
            if (this->customSetParentAction)
                this->customSetParentAction(item, item->transform());
            else if (this->inactiveParent)
                item->transform()->SetParent(this->inactiveParent.get(), this->worldPositionStays);
            else if (this->defaultParent)
                item->transform()->SetParent(this->defaultParent.get(), this->worldPositionStays);
            item->gameObject()->SetActive(false);
            AssignId(item);
            PooledObjects.push_back(item);
        }
    }

    T* GetObject() {
        if (!pooledObject) {
            Debug::LogError("Pooled Object is invalid.");
            return nullptr;
        }
        for (T* item : PooledObjects) {
            if (!item || item->gameObject()->activeSelf()) continue;
            if (inactiveParent) item->transform()->SetParent(defaultParent.get(), worldPositionStays);
            item->gameObject()->SetActive(true);
            if (defaultParent) item->transform()->SetAsLastSibling();
            ++activeCount;
            return item;
        }
        if (MaxPooledObjects > 0 && static_cast<int32_t>(PooledObjects.size()) >= MaxPooledObjects)
            // Items destroyed elsewhere give their places back before the oldest live one is recycled.
            std::erase_if(PooledObjects, [](const Ref<T>& item) { return !item; });
        if (MaxPooledObjects > 0 && static_cast<int32_t>(PooledObjects.size()) >= MaxPooledObjects) {
            // Full: the oldest item is reused as it is and moves to the end of the list.
            T* oldest = PooledObjects.front();
            PooledObjects.erase(PooledObjects.begin());
            PooledObjects.push_back(oldest);
            oldest->transform()->SetAsFirstSibling();
            return oldest;
        }
        T* item = Clone();
        if (!item) return nullptr;
        if (customSetParentAction)
            customSetParentAction(item, item->transform());
        else if (defaultParent)
            item->transform()->SetParent(defaultParent.get(), worldPositionStays);
        item->gameObject()->SetActive(true);
        AssignId(item);
        item->transform()->SetAsLastSibling();
        PooledObjects.push_back(item);
        ++activeCount;
        return item;
    }

    T* GetObjectById(int id) {
        for (T* item : PooledObjects) {
            if (!item || item->ObjectUniqueId != id) continue;
            // An item already handed out is counted once: counting it again would send ResetRange past the end.
            const bool wasActive = item->gameObject()->activeSelf();
            if (inactiveParent) item->transform()->SetParent(defaultParent.get(), worldPositionStays);
            item->gameObject()->SetActive(true);
            if (!wasActive) ++activeCount;
            return item;
        }
        return nullptr;
    }

    std::vector<T*> GetAllActive() const {
        std::vector<T*> out;
        for (T* item : PooledObjects)
            if (item && item->gameObject()->activeSelf()) out.push_back(item);
        return out;
    }

    void ResetAllPooledObjects() {
        for (T* item : PooledObjects) {
            if (!item) continue;
            if (inactiveParent) item->transform()->SetParent(inactiveParent.get(), worldPositionStays);
            item->gameObject()->SetActive(false);
        }
        activeCount = 0;
    }

    void ResetRange(int startingIndex, int count) {
        if (startingIndex < 0 || count < 0 || activeCount - startingIndex < count ||
            startingIndex + count > PooledObjectsCount()) {
            Debug::LogError("[ObjectPooler]::ResetRange : Index out of range.");
            return;
        }
        for (int i = startingIndex; i < startingIndex + count; ++i) {
            if (T* item = PooledObjects[static_cast<size_t>(i)]) {
                item->gameObject()->SetActive(false);
                if (inactiveParent) item->transform()->SetParent(inactiveParent.get(), worldPositionStays);
            }
            --activeCount;
        }
    }

    void ForceUpdateActiveCount() { activeCount = static_cast<int32_t>(GetAllActive().size()); }

    int32_t PooledObjectsCount() const { return static_cast<int32_t>(PooledObjects.size()); }
    int32_t ActiveCount() const { return activeCount; }
    bool IsAnyActive() const { return activeCount != 0; }

private:
    T* Clone() {
        GameObject* go = Instantiate(pooledObject);
        if (!go) return nullptr;
        T* item = go->GetComponent<T>();
        if (!item) {
            Debug::LogError("Pooled Object is invalid.");
            Object::Destroy(go);
            return nullptr;
        }
        return item;
    }
    void AssignId(T* item) {
        if (autoGenerateObjectIds) item->ObjectUniqueId = Random::Range(1, pool_detail::kMaxId);
        item->gameObject()->SetName(std::to_string(item->ObjectUniqueId));
    }

    int32_t activeCount = 0;
};

}  // namespace Orvan
