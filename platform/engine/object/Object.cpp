/*
 * Gives each object an increasing id and a shared life record that points back to it, and turns
 * destruction requests into queue entries for the engine. Requests go through IsAlive first, so
 * null and already dead objects are ignored.
 */
#include "engine/object/Object.h"

#include "engine/object/Component.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Time.h"
#include "internal/EngineState.h"

namespace {
int g_nextInstanceId = 1;
}

Object::Object() : Object(std::string()) {}
Object::Object(std::string name)
    : name_(std::move(name)), instanceId_(g_nextInstanceId++), life_(std::make_shared<ObjectLife>()) {
    life_->object = this;
}
Object::~Object() { KillLife(); }

void Object::KillLife() {
    if (life_) life_->object = nullptr;
}

// Reads through obj, so its memory must still exist. Code that may hold a pointer for longer needs
// a Ref.
bool Object::IsAlive(const Object* obj) { return obj && obj->life_ && obj->life_->object == obj; }

void Object::Destroy(Object* obj, float delay) {
    if (!IsAlive(obj)) return;
    auto& s = engine_detail::S();
    if (delay > 0.0f) {
        // The entry is keyed by the life record, not the raw pointer, as the object may die sooner
        // by another path. At time 10 a delay of 2.5 gives 12.5.
        s.delayedDestroys.push_back({obj->life_, s.time + delay});
        return;
    }
    if (obj->destroyPending_) return;
    obj->destroyPending_ = true;
    s.destroyQueue.push_back(obj->life_);
}

void Object::DestroyImmediate(Object* obj) {
    if (!IsAlive(obj)) return;
    engine_detail::DestroyNow(obj);
}

void Object::DontDestroyOnLoad(Object* obj) {
    if (!IsAlive(obj)) return;
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    if (!go) {
        Debug::LogWarning("DontDestroyOnLoad only works for game objects and components.");
        return;
    }
    Transform* root = go->transform()->root();
    engine_detail::MoveToScene(root->gameObject(), 0);
}
