#pragma once
// The one lock in the game: other threads (SDK callbacks, network) queue work here and the main thread
// runs it at the start of the next Update stage, in the order it was queued.
#include <functional>

class MainThreadDispatcher {
public:
    static void Enqueue(std::function<void()> action);
    // Runs everything queued so far; called by the engine once per frame.
    static void RunPending();
    static int PendingCount();
    static void Clear();
};
