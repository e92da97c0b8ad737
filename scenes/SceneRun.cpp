/*
 * Runs a reset once at engine shutdown, then disarms so the next run can register again.
 */
#include "scenes/SceneRun.h"

#include "engine/object/Engine.h"

void OnRunEnd(bool& armed, std::function<void()> reset) {
    if (armed || !Engine::IsInitialized()) return;
    armed = true;
    Engine::AddShutdownHook([&armed, reset = std::move(reset)] {
        reset();
        armed = false;
    });
}
