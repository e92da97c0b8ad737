#pragma once
// A template of a hierarchy: a named builder registered at start-up. Instantiate runs the builder to make
// a fresh hierarchy; the built objects' Awake/OnEnable run when the builder returns, Start before their
// first Update.
#include <functional>
#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/object/Object.h"

class GameObject;
class Transform;

class Prefab : public Object {
public:
    // The builder makes the hierarchy's root (and children) and returns the root.
    using Builder = std::function<GameObject*()>;

    // Registers (or replaces) a prefab by its resource name, e.g. "Characters/Tovel-Character".
    static Prefab* Register(const std::string& name, Builder builder);
    static Prefab* Find(const std::string& name);
    static void UnregisterAll();

    explicit Prefab(const std::string& name, Builder builder);

    const Builder& builder() const { return builder_; }

private:
    Builder builder_;
};

// Builds a fresh hierarchy. A null prefab logs an error and returns nullptr. The root is placed at the
// given world position and rotation, under `parent` when given.
GameObject* Instantiate(const Prefab* prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const Prefab* prefab, Transform* parent = nullptr);
