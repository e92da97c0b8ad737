#pragma once
// A named node of a scene carrying a Transform and components.
// Game objects are made with GameObject::Create (or by a prefab or scene builder) and owned by the engine.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"

class GameObject final : public Object {
public:
    // A new active object in the scene being built (during a scene build) or else the active scene.
    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
    // The same with `transform` as its transform (a RectTransform for UI: CreateUIObject).
    static GameObject* Create(const std::string& name, Transform* parent, std::unique_ptr<Transform> transform);
    ~GameObject() override;

    Transform* transform() const { return transform_; }
    Scene scene() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    const std::string& tag() const { return tag_; }
    void SetTag(const std::string& tag) { tag_ = tag; }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    // Adds a component of type T (default-constructed). On an active object its Awake and OnEnable run at
    // once (or, inside a prefab or scene build, when the build ends); Start runs before its first Update.
    // Adding a RectTransform replaces the plain Transform.
    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto c = std::make_unique<T>();
        T* raw = c.get();
        if constexpr (std::is_base_of_v<Transform, T>)
            ReplaceTransform(std::move(c));
        else
            Attach(std::move(c));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && Object::IsAlive(t)) return t;
        return nullptr;
    }
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && Object::IsAlive(t)) out.push_back(t);
        return out;
    }
    // Depth first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitHierarchy(includeInactive, [&](Component* c) {
            if (!found) found = dynamic_cast<T*>(c);
            return found != nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitHierarchy(includeInactive, [&](Component* c) {
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
            return false;
        });
        return out;
    }
    // This object, then its parents.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->ParentObject())
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // First active object with this name (a path "A/B" descends from a root named A).
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    // Visits components depth first; `fn` returns true to stop.
    void VisitHierarchy(bool includeInactive, const std::function<bool(Component*)>& fn) const;

private:
    friend class Engine;
    friend struct EngineAccess;
    friend class Transform;
    explicit GameObject(const std::string& name);
    void Attach(std::unique_ptr<Component> c);
    void ReplaceTransform(std::unique_ptr<Transform> t);
    GameObject* ParentObject() const;
    void UpdateActiveInHierarchy(bool parentActive);

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    int sceneHandle_ = -1;
    size_t registryIndex_ = 0;
};

// Searches the live objects of the loaded scenes (including the persistent one) in creation order.
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

namespace engine_detail {
// Visits every live game object of the loaded scenes in creation order; `fn` returns true to stop.
void ForEachGameObject(bool includeInactive, const std::function<bool(GameObject*)>& fn);
}  // namespace engine_detail

template <class T>
T* FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    engine_detail::ForEachGameObject(includeInactive, [&](GameObject* g) {
        for (auto& c : g->components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && Object::IsAlive(t)) {
                found = t;
                return true;
            }
        return false;
    });
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    engine_detail::ForEachGameObject(includeInactive, [&](GameObject* g) {
        for (auto& c : g->components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && Object::IsAlive(t)) {
                out.push_back(t);
            }
        return false;
    });
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}
