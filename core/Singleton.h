#pragma once
// Single-instance component bases.
//
// Singleton<T>: one persistent instance, created on first use when no scene holds one.
// Instancer<T>: one instance per scene, only ever found, never created; gone with its scene.
//
// Derived classes that override Awake, OnDestroy or OnApplicationQuit call the base version first.
#include <string>

#include "core/TypeName.h"
#include "engine/object/Application.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

namespace Orvan::Common {

template <class T>
class Singleton : public Behaviour {
public:
    static inline Ref<T> _instance;

    static T* Instance() {
        if (!_instance) {
            if (T* found = FindObjectOfType<T>()) {
                _instance = found;
            } else {
                const std::string full = TypeFullName<T>();
                GameObject* go = GameObject::Create("[" + ShortTypeName(full) + "]");
                T* created = go->AddComponent<T>();  // its Awake registers it
                _instance = created;
                Debug::Log("A New Instance of [" + full + "] Created.");
            }
        }
        return _instance.get();
    }
    static bool HasInstance() { return static_cast<bool>(_instance); }
    static bool IsDestroyed() { return !HasInstance(); }

    void Awake() override {
        if (!_instance || _instance.get() == static_cast<T*>(this)) {
            _instance = static_cast<T*>(this);
            Object::DontDestroyOnLoad(gameObject());
        } else {
            Object::Destroy(this);
        }
    }
    void OnDestroy() override {
        if (_instance.get() == static_cast<T*>(this)) _instance = nullptr;
    }
    void OnApplicationQuit() override {
        if (_instance.get() == static_cast<T*>(this)) _instance = nullptr;
    }
};

template <class T>
class Instancer : public Behaviour {
public:
    static inline Ref<T> _instance;
    static inline bool _applicationIsQuitting = false;

    static T* Instance() {
        if (_applicationIsQuitting) {
            // A new run of the engine (tests, a restarted client) is not quitting any more.
            if (Application::isQuitting() || !Application::isPlaying()) return nullptr;
            _applicationIsQuitting = false;
        }
        if (!_instance) _instance = FindObjectOfType<T>();
        return _instance.get();
    }
    static bool HasInstance() { return static_cast<bool>(_instance); }
    static bool IsDestroyed() { return !HasInstance(); }

    void Awake() override {
        if (!_instance)
            _instance = static_cast<T*>(this);
        else if (_instance.get() != static_cast<T*>(this))
            Object::Destroy(this);
    }
    void OnDestroy() override {
        if (_instance.get() == static_cast<T*>(this)) _instance = nullptr;
    }
    void OnApplicationQuit() override {
        _instance = nullptr;
        _applicationIsQuitting = true;
    }
};

}  // namespace Orvan::Common
