#pragma once
// A component with an enabled switch and the engine's lifecycle hooks.
//
// Hooks are virtual; override the ones you need. Never call the base class's hook (Behaviour::Update()
// and friends): the base versions tell the engine the hook is unused so it stops calling it.
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/object/Component.h"
#include "engine/object/Routine.h"

class Collider;
struct Collision;

class Behaviour : public Component {
public:
    Behaviour() = default;
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // enabled and its game object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Routines. A behaviour's routines stop when its object is deactivated or destroyed.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine routine);
    void StopAllCoroutines();

    // Timers by name; the name must have been registered with RegisterInvokable. Scaled time.
    // They keep running while the behaviour is disabled and stop when it is destroyed.
    void Invoke(const std::string& methodName, float time);
    void InvokeRepeating(const std::string& methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(const std::string& methodName);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& methodName) const;

    // Lifecycle, in the order the engine calls them (see Engine.h for the frame).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

protected:
    // Makes `fn` callable by Invoke/InvokeRepeating under `methodName` (usually done in Awake or the constructor).
    void RegisterInvokable(const std::string& methodName, std::function<void()> fn);

private:
    friend class Engine;
    friend struct EngineAccess;
    friend class GameObject;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
    unsigned unusedHooks_ = 0;    // bits of hooks whose base version ran
    bool awaitingBuild_ = false;  // made inside a prefab or scene build that has not ended
    size_t behaviourIndex_ = static_cast<size_t>(-1);
    std::unordered_map<std::string, std::function<void()>> invokables_;
};

// Convenience alias used by game code: every game component is a Behaviour.
using MonoBehaviour = Behaviour;
