#pragma once
// State that belongs to one engine run (listeners, captured values) and must not leak into the next.
#include <functional>

// Calls `reset` when the current engine run shuts down. `armed` is the caller's own flag and keeps the
// hook to one per run; outside a run nothing is registered.
void ResetAtShutdown(bool& armed, std::function<void()> reset);
