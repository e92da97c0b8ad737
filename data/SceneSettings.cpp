/*
 * Broadcasts a map's top-camera switch through a static event whose listeners are dropped at
 * engine shutdown.
 */
#include "data/SceneSettings.h"

#include "data/RunScoped.h"

Event<bool>& SceneSettings::OnMapStart() {
    static Event<bool> event;
    static bool armed = false;
    ResetAtShutdown(armed, [] { event.RemoveAllListeners(); });
    return event;
}

void SceneSettings::Start() { OnMapStart().Invoke(EnableTopCamera); }
