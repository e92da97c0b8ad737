/*
 * Keeps a process-wide map from names to prefabs and makes live hierarchies by running a prefab's
 * builder. Both Instantiate overloads run the builder and attach the root between BeginBuild and
 * EndBuild, so the hierarchy is in place before the build closes.
 */
#include "engine/object/Prefab.h"

#include <map>
#include <memory>

#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "internal/EngineState.h"

namespace {
// Prefabs are program data: registered once, kept across engine restarts.
std::map<std::string, std::unique_ptr<Prefab>>& Registry() {
    static std::map<std::string, std::unique_ptr<Prefab>> r;
    return r;
}
}  // namespace

Prefab::Prefab(const std::string& name, Builder builder) : Object(name), builder_(std::move(builder)) {}

Prefab* Prefab::Register(const std::string& name, Builder builder) {
    auto& r = Registry();
    auto it = r.find(name);
    if (it != r.end()) {
        // Swapping only the builder keeps the Prefab object itself, so pointers handed out earlier
        // stay valid and use the new builder from now on.
        it->second->builder_ = std::move(builder);
        return it->second.get();
    }
    auto p = std::make_unique<Prefab>(name, std::move(builder));
    Prefab* raw = p.get();
    r.emplace(name, std::move(p));
    return raw;
}

Prefab* Prefab::Find(const std::string& name) {
    auto& r = Registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second.get();
}

// Deletes the prefabs: raw pointers from Register and Find dangle afterwards, while a Ref to one
// reads null.
void Prefab::UnregisterAll() { Registry().clear(); }

GameObject* Instantiate(const Prefab* prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    if (!prefab || !Object::IsAlive(prefab) || !prefab->builder()) {
        Debug::LogError("The Object you want to instantiate is null.");
        return nullptr;
    }
    engine_detail::BeginBuild();
    GameObject* root = nullptr;
    // root is assigned only when the builder returns, so a builder cut short by an exception
    // leaves it null and the placement is skipped.
    engine_detail::SafeCall(nullptr, "prefab builder", [&] { root = prefab->builder()(); });
    if (root) {
        if (parent) root->transform()->SetParent(parent, false);
        // Set after parenting, so that the requested pose is applied with the final parent in
        // place.
        root->transform()->SetPositionAndRotation(position, rotation);
    }
    engine_detail::EndBuild();
    return root;
}

GameObject* Instantiate(const Prefab* prefab, Transform* parent) {
    if (!prefab || !Object::IsAlive(prefab) || !prefab->builder()) {
        Debug::LogError("The Object you want to instantiate is null.");
        return nullptr;
    }
    engine_detail::BeginBuild();
    GameObject* root = nullptr;
    engine_detail::SafeCall(nullptr, "prefab builder", [&] { root = prefab->builder()(); });
    if (root && parent) root->transform()->SetParent(parent, false);
    engine_detail::EndBuild();
    return root;
}
