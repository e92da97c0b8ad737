/*
 * Keeps callbacks in one mutex-guarded queue and later runs them, in insertion order, on whichever
 * thread calls RunPending.
 */
#include "engine/object/MainThreadDispatcher.h"

#include <mutex>
#include <vector>

#include "engine/object/Debug.h"

namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
}  // namespace

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    if (!action) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_queue.push_back(std::move(action));
}

void MainThreadDispatcher::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Swapping the queue out lets the callbacks run without the lock held, so one of them may
        // call Enqueue without deadlock. What it adds waits for the next RunPending.
        batch.swap(g_queue);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("[MainThreadDispatcher] ") + e.what());
        }
    }
}

int MainThreadDispatcher::PendingCount() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<int>(g_queue.size());
}

void MainThreadDispatcher::Clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_queue.clear();
}
