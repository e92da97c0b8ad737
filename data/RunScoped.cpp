/*
 * Hangs a caller's reset on engine shutdown; the flag is captured by reference and must outlive
 * the hook.
 */
#include "data/RunScoped.h"

#include "engine/object/Engine.h"

void ResetAtShutdown(bool& armed, std::function<void()> reset) {
    if (armed || !Engine::IsInitialized()) return;
    armed = true;
    Engine::AddShutdownHook([&armed, reset = std::move(reset)] {
        reset();
        armed = false;
    });
}
