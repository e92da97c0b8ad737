#pragma once
// Static state of the boot and loading flow belongs to one engine run: a new run (a relaunch in the same
// process, the next test) starts clean.
#include <functional>

// Calls `reset` when the current engine run shuts down. `armed` keeps it to one hook per run; outside a
// run nothing is registered.
void OnRunEnd(bool& armed, std::function<void()> reset);
