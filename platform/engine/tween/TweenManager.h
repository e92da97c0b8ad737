#pragma once
// Runs every tween. Install hooks Update into the frame's tween stage (after Invoke timers, before
// LateUpdate) and KillAll into the engine's shutdown.
//
// Re-entrancy: callbacks may create, kill, complete or restart tweens, including the one calling.
// A tween created during Update first moves in the next Update. Complete and Restart of a tween
// that is in the middle of its own update are carried out right after that update.
#include <functional>
#include <string>

#include "engine/tween/Tween.h"

class Object;

class TweenManager {
public:
    // Called by Engine::Init.
    static void Install();
    static void Update(float deltaTime, float unscaledDeltaTime);

    // Kills every tween (OnKill is called; with complete each first jumps to its end).
    static void KillAll(bool complete = false);
    // Kill the tweens with this id, or on this target (nested tweens included); return how many.
    static int Kill(int id, bool complete = false);
    static int Kill(const std::string& id, bool complete = false);
    static int KillTarget(const Object* target, bool complete = false);

    // Some live tween with this id or target has not completed yet (paused ones count).
    static bool IsTweening(int id);
    static bool IsTweening(const std::string& id);
    static bool IsTweening(const Object* target);
    // Top-level tweens and sequences that are live, not paused and not complete.
    static int PlayingCount();
    // Top-level tweens and sequences not yet killed.
    static int ActiveCount();

    // Calls `callback` after `delay` seconds (scaled, or unscaled with independentUpdate).
    static Tween DelayedCall(float delay, Tween::Callback callback, bool independentUpdate = false);

    // Room for this many tweens without growing during play.
    static void Reserve(int count);
};
