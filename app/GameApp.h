#pragma once
#include <csignal>

#include "AppOptions.h"

// Registers the game's scenes, runs the frame loop until a bound, a quit or a stop signal, then shuts down.
// Returns the process exit code.
int RunGame(const AppOptions& options, volatile std::sig_atomic_t* stopFlag);
