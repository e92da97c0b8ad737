#pragma once
// Base of everything the engine hands out by pointer: game objects, components, assets.
//
// Lifetime rules (see docs/design.md):
// - Game objects belong to the engine; components belong to their game object; assets belong to whoever
//   loaded them (Resources, a bundle, a renderer). Nobody deletes an Object by hand.
// - Destroy is deferred to the end of the frame. Once an object is really destroyed, every Ref<T> to it
//   reads null. A raw pointer never outlives the frame it was obtained in.
#include <memory>
#include <string>

class Object;
struct EngineAccess;  // the engine's own code reaches private state through it

// Shared by an object and every handle to it; `object` is cleared when the object is destroyed.
struct ObjectLife {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const std::string& name() const { return name_; }
    virtual void SetName(const std::string& name) { name_ = name; }
    int GetInstanceID() const { return instanceId_; }

    // Destroys a game object (with its children), a component, or marks an asset dead, at the end of this
    // frame, or after `delay` seconds of scaled time.
    static void Destroy(Object* obj, float delay = 0.0f);
    // Destroys at once. Only for code outside the frame loop (shutdown, tests) or objects not yet started.
    static void DestroyImmediate(Object* obj);
    // Moves a root game object (or the root of a component's object) into the scene that survives loads.
    static void DontDestroyOnLoad(Object* obj);

    // The handle-free form of "obj != null": false for nullptr and for objects already destroyed.
    static bool IsAlive(const Object* obj);
    // Destroy was called and the end of the frame has not come yet.
    bool IsDestroyPending() const { return destroyPending_; }

    const std::shared_ptr<ObjectLife>& Life() const { return life_; }

protected:
    // Called by the engine when the object really goes away: clears every handle.
    void KillLife();

private:
    friend class Engine;
    friend struct EngineAccess;
    std::string name_;
    int instanceId_;
    bool destroyPending_ = false;
    std::shared_ptr<ObjectLife> life_;
};
