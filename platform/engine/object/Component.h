#pragma once
#include <string>

#include "engine/object/Object.h"

class GameObject;
class Transform;

// Something attached to a game object. Components are created only through GameObject::AddComponent.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const override;
    void SetName(const std::string& name) override;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

private:
    friend class GameObject;
    friend class Engine;
    friend struct EngineAccess;
    GameObject* gameObject_ = nullptr;
};

// The templates above are defined with GameObject; every user of a component gets them.
#include "engine/object/GameObject.h"
