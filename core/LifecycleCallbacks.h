#pragma once
// Re-raises the engine's lifecycle moments of its object as events other components listen to.
#include "engine/object/Behaviour.h"
#include "engine/object/Event.h"

namespace Orvan {

using VoidCallbackEvent = Event<>;

class LifecycleCallbacks : public Behaviour {
public:
    VoidCallbackEvent AwakeCallbacks;
    VoidCallbackEvent StartCallbacks;
    VoidCallbackEvent OnEnableCallbacks;
    VoidCallbackEvent OnDisableCallbacks;
    VoidCallbackEvent OnDestroyCallbacks;

    void Awake() override { AwakeCallbacks.Invoke(); }
    void Start() override { StartCallbacks.Invoke(); }
    void OnEnable() override { OnEnableCallbacks.Invoke(); }
    void OnDisable() override { OnDisableCallbacks.Invoke(); }
    void OnDestroy() override { OnDestroyCallbacks.Invoke(); }
};

}  // namespace Orvan
