/*
 * Builds game objects, keeps their active state in step with their parents, and searches them by
 * name, path or tag. Creation registers the object first, then installs its transform, then
 * parents it. Attached behaviours are registered and either woken at once, queued while a build is
 * open, or left until their object becomes active. Activation changes walk down the hierarchy and
 * reach the hooks through CallAwakeAndEnable and SafeCall. The registry, the hook lists and the
 * build queues live in the shared state returned by S().
 */
#include "engine/object/GameObject.h"

#include <algorithm>

#include "engine/object/Debug.h"
#include "internal/EngineState.h"

using namespace engine_detail;

GameObject::GameObject(const std::string& name) : Object(name) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent, std::unique_ptr<Transform> transform) {
    auto owned = EngineAccess::NewGameObject(name);
    GameObject* go = owned.get();
    EngineAccess::sceneHandle(go) = DefaultSceneForNewObjects();
    RegisterGameObject(std::move(owned));
    // Must come before SetParent, because transform() is null until this installs one.
    go->ReplaceTransform(std::move(transform));
    if (parent) go->transform()->SetParent(parent, false);
    return go;
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    return Create(name, parent, std::make_unique<Transform>());
}

Scene GameObject::scene() const { return Scene{sceneHandle_}; }

GameObject* GameObject::ParentObject() const {
    return transform_ && transform_->parent() ? transform_->parent()->gameObject() : nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    EngineAccess::owner(raw) = this;
    components_.push_back(std::move(c));
    // The component is already in the list, so its own Awake can find it with GetComponent. On an
    // inactive object outside a build neither branch runs, and Awake waits for
    // UpdateActiveInHierarchy.
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        RegisterBehaviour(b);
        if (S().buildDepth > 0) {
            EngineAccess::awaitingBuild(b) = true;
            S().pendingAwake.push_back(b->Life());
        } else if (activeInHierarchy_) {
            CallAwakeAndEnable(b);
        }
    }
}

void GameObject::ReplaceTransform(std::unique_ptr<Transform> t) {
    Transform* raw = t.get();
    EngineAccess::owner(raw) = this;
    // The old transform's values are copied while it still exists, and the new one takes over its
    // slot, so the component order does not change. The assignment to the slot deletes the old
    // transform.
    if (transform_) {
        raw->CopyFrom(*transform_);
        for (auto& c : components_)
            if (c.get() == transform_) {
                EngineAccess::KillLife(c.get());
                c = std::move(t);
                break;
            }
    } else {
        components_.insert(components_.begin(), std::move(t));
    }
    transform_ = raw;
    raw->OnBecameTransform();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    GameObject* p = ParentObject();
    // A root has no parent to hold it back, so it counts as having an active one.
    UpdateActiveInHierarchy(p ? p->activeInHierarchy_ : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // An unchanged result ends the walk for this whole branch. A child with activeSelf_ false
    // computes false whether its parent is on or off, so nothing below it is notified.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Components first, then children, as a scene graph walk would reach them.
    for (size_t i = 0; i < components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(components_[i].get());
        // Behaviours still awaiting a build are left to EndBuild, which wakes them in creation
        // order.
        if (!b || !Object::IsAlive(b) || EngineAccess::awaitingBuild(b)) continue;
        if (now) {
            CallAwakeAndEnable(b);
        } else {
            b->StopAllCoroutines();
            if (EngineAccess::enabledCalled(b)) {
                // Cleared before the call, so a hook that toggles the object again cannot get a
                // second OnDisable for the same OnEnable.
                EngineAccess::enabledCalled(b) = false;
                SafeCall(b, "OnDisable", [b] { b->OnDisable(); });
            }
        }
    }
    if (!transform_) return;
    auto kids = transform_->children();  // a hook may reparent
    for (Transform* child : kids)
        if (Object::IsAlive(child)) child->gameObject()->UpdateActiveInHierarchy(now);
}

void GameObject::VisitHierarchy(bool includeInactive, const std::function<bool(Component*)>& fn) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (Object::IsAlive(c.get()) && fn(c.get())) return;
    if (!transform_) return;
    for (Transform* child : transform_->children()) {
        // Returning true inside the nested visit ends only that child's walk. The flag carries the
        // stop up to this level, so the remaining siblings are skipped too.
        bool stop = false;
        child->gameObject()->VisitHierarchy(includeInactive, [&](Component* c) {
            stop = fn(c);
            return stop;
        });
        if (stop) return;
    }
}

GameObject* GameObject::Find(const std::string& nameOrPath) {
    const auto slash = nameOrPath.find('/');
    if (slash == std::string::npos) {
        GameObject* found = nullptr;
        ForEachGameObject(false, [&](GameObject* g) {
            if (g->name() == nameOrPath) found = g;
            return found != nullptr;
        });
        return found;
    }
    const std::string rootName = nameOrPath.substr(0, slash);
    const std::string rest = nameOrPath.substr(slash + 1);
    GameObject* found = nullptr;
    ForEachGameObject(false, [&](GameObject* g) {
        // For "A/B/C" the root name is "A" and the rest "B/C". If one root named "A" lacks that
        // path, the search goes on to the next root of that name.
        if (g->transform()->parent() || g->name() != rootName) return false;
        Transform* t = g->transform()->Find(rest);
        // The walk has checked only that the root is active; a descendant can still be switched
        // off.
        if (t && t->gameObject()->activeInHierarchy()) found = t->gameObject();
        return found != nullptr;
    });
    return found;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    GameObject* found = nullptr;
    ForEachGameObject(false, [&](GameObject* g) {
        if (g->tag_ == tag) found = g;
        return found != nullptr;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    ForEachGameObject(false, [&](GameObject* g) {
        if (g->tag_ == tag) out.push_back(g);
        return false;
    });
    return out;
}

namespace engine_detail {

void ForEachGameObject(bool includeInactive, const std::function<bool(GameObject*)>& fn) {
    auto& s = S();
    // Indexing with a fresh size check survives a callback that creates objects and makes the
    // vector reallocate. Those new objects are visited as well.
    for (size_t i = 0; i < s.objects.size(); ++i) {
        GameObject* g = s.objects[i].get();
        if (!g || !Object::IsAlive(g) || g->IsDestroyPending()) continue;
        if (!includeInactive && !g->activeInHierarchy()) continue;
        SceneRecord* sc = FindScene(EngineAccess::sceneHandle(g));
        if (!sc || !sc->loaded) continue;
        if (fn(g)) return;
    }
}

void RegisterGameObject(std::unique_ptr<GameObject> go) {
    auto& s = S();
    // The size before the push is the slot the object will get: with 5 entries it gets index 5.
    EngineAccess::registryIndex(go.get()) = s.objects.size();
    s.objects.push_back(std::move(go));
    ++s.liveObjects;
}

void RegisterBehaviour(Behaviour* b) {
    auto& s = S();
    EngineAccess::behaviourIndex(b) = s.behaviours.size();
    s.behaviours.push_back(b);
    // The lists hold indices into s.behaviours, not pointers. The third entry adds 2 to every
    // list.
    for (auto& list : s.hookLists) list.push_back(s.behaviours.size() - 1);
    ++s.liveBehaviours;
}

void CallAwakeAndEnable(Component* c) {
    auto* b = dynamic_cast<Behaviour*>(c);
    if (!b || !Object::IsAlive(b)) return;
    if (!EngineAccess::awoken(b)) {
        // Set before the call, so an Awake that switches its object off and on is not entered
        // again. An Awake that throws is logged and not retried.
        EngineAccess::awoken(b) = true;
        SafeCall(b, "Awake", [b] { b->Awake(); });
        if (!Object::IsAlive(b)) return;
    }
    // Awake may have deactivated the object or disabled the behaviour.
    if (b->enabled() && b->gameObject()->activeInHierarchy() && !EngineAccess::enabledCalled(b)) {
        EngineAccess::enabledCalled(b) = true;
        SafeCall(b, "OnEnable", [b] { b->OnEnable(); });
    }
    // Reached even when the behaviour is disabled. The queue holds the life record, not a bare
    // pointer.
    if (!EngineAccess::started(b)) S().pendingStart.push_back(b->Life());
}

void BeginBuild() { ++S().buildDepth; }

void EndBuild() {
    auto& s = S();
    // Builds nest, and only the outermost end wakes anything.
    if (--s.buildDepth > 0) return;
    // Awake and OnEnable of everything the build made, in the order it was made.
    for (size_t i = 0; i < s.pendingAwake.size(); ++i) {
        auto life = s.pendingAwake[i];
        auto* b = life && life->object ? dynamic_cast<Behaviour*>(life->object) : nullptr;
        if (!b) continue;
        // All flags are cleared before the first Awake runs. If that Awake activates another
        // object of the same build, UpdateActiveInHierarchy can then wake its behaviours instead
        // of skipping them.
        EngineAccess::awaitingBuild(b) = false;
    }
    // Taken out of the shared state because an Awake may open a build of its own, which fills and
    // drains the same queue.
    auto pending = std::move(s.pendingAwake);
    s.pendingAwake.clear();
    for (auto& life : pending) {
        auto* b = life && life->object ? dynamic_cast<Behaviour*>(life->object) : nullptr;
        // Behaviours on inactive objects are dropped from the queue here and wake when their
        // object is activated.
        if (b && b->gameObject()->activeInHierarchy()) CallAwakeAndEnable(b);
    }
}

// An exception from a hook ends here as a log entry, so the caller's loop carries on with the next
// behaviour.
void SafeCall(Object* context, const char* hookName, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Exception in ") + hookName + ": " + e.what(), context);
    } catch (...) {
        Debug::LogError(std::string("Unknown exception in ") + hookName, context);
    }
}

}  // namespace engine_detail
