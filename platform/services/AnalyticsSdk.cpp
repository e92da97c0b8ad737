/*
 * Simulates an analytics service within the process: events are appended to a local file as they
 * are logged, and dependency checks are answered later from worker threads. The LogEvent overloads
 * all go through Record, which builds one JSON line and writes it under the settings mutex. A
 * check waits in a pending list until a per-frame hook finds it due and hands its continuation to
 * a new thread, whose handle is kept until it is joined. Two mutexes split this state and are not
 * held together, so a continuation may use the settings while another thread joins it.
 */
#include "platform/services/AnalyticsSdk.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "engine/object/Application.h"
#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/Time.h"

namespace {

constexpr float kDefaultDelay = 0.5f;
constexpr const char* kEventsFile = "analytics-events.jsonl";

// The status is fixed when the check is asked for, so a later SetCheckResult or Configure does not
// change an answer that is already waiting. The due time is in seconds on the engine's real-time
// clock.
struct PendingCheck {
    double due;
    DependencyStatus status;
    AnalyticsSdk::DependencyCallback continuation;
};

// The flag is shared with the thread's own function, so it stays valid wherever this record is
// moved.
struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

struct SdkState {
    // Settings, the pending list and the events file.
    std::mutex mutex;
    std::string appId;
    float delay = kDefaultDelay;
    DependencyStatus result = DependencyStatus::Available;
    std::function<std::int64_t()> clock;
    std::vector<PendingCheck> pending;
    std::set<std::string> unwritable;  // files already reported as unwritable
    bool hooked = false;               // frame and shutdown hooks installed in this engine session

    // Atomic, so Record can drop an event without taking the mutex.
    std::atomic<bool> collection{true};

    // Kept apart: workers are joined without holding `mutex`, which their continuations may need.
    std::mutex workerMutex;
    std::vector<Worker> workers;
};

// Built on first use, so a caller that runs during static initialisation still gets a constructed
// state.
SdkState& S() {
    static SdkState s;
    return s;
}

// Runs the continuation on a new thread and keeps the handle for JoinWorkers. A std::exception is
// caught and logged here, because one that leaves a thread function ends the process through
// std::terminate. An empty continuation still makes a worker, which just sets its flag.
void StartWorker(DependencyStatus status, AnalyticsSdk::DependencyCallback continuation) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread t([status, continuation = std::move(continuation), done] {
        try {
            if (continuation) continuation(status);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("[AnalyticsSdk] Dependency check continuation failed: ") + e.what());
        }
        // Last step of the thread, whether the continuation returned or threw; the release store
        // pairs with the acquire load in JoinWorkers.
        done->store(true, std::memory_order_release);
    });
    std::lock_guard<std::mutex> lock(S().workerMutex);
    S().workers.push_back({std::move(t), std::move(done)});
}

// Joins the workers that have finished (or all of them).
void JoinWorkers(bool all) {
    // Workers are moved out under the lock and joined after it is released, so a continuation that
    // starts another check can still register its worker. Such a late worker is not in this batch
    // and waits for the next call. With `all` set this blocks until the continuations return, so
    // it must not be called from a worker, which cannot join itself.
    std::vector<Worker> joinable;
    {
        std::lock_guard<std::mutex> lock(S().workerMutex);
        auto& list = S().workers;
        for (size_t i = 0; i < list.size();) {
            if (all || list[i].done->load(std::memory_order_acquire)) {
                joinable.push_back(std::move(list[i]));
                // The next entry slides into slot i, so the index advances only when nothing was
                // removed.
                list.erase(list.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
    for (auto& w : joinable)
        if (w.thread.joinable()) w.thread.join();
}

// Each frame: start the answers that are due, reap finished workers.
void OnFrame() {
    const double now = Time::realtimeSinceStartup();
    // Due checks leave the list under the lock but start after it is released, so the settings
    // mutex is free when StartWorker takes its own.
    std::vector<PendingCheck> due;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        auto& list = S().pending;
        for (size_t i = 0; i < list.size();) {
            // The tolerance absorbs rounding in the clock: a check due at 10.5 still starts in a
            // frame that reads 10.4999995.
            if (now + 1e-6 >= list[i].due) {
                due.push_back(std::move(list[i]));
                list.erase(list.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
    for (auto& c : due) StartWorker(c.status, std::move(c.continuation));
    JoinWorkers(false);
}

// Called for each check made while the engine runs, but adds the hooks once per session: the flag
// is claimed under the lock, and the engine is called after it is released. The shutdown hook
// clears the flag so that the next session installs hooks again.
void InstallHooks() {
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        if (S().hooked) return;
        S().hooked = true;
    }
    Engine::AddStageHook(FrameStage::Input, OnFrame);
    Engine::AddShutdownHook([] {
        AnalyticsSdk::Shutdown();
        std::lock_guard<std::mutex> lock(S().mutex);
        S().hooked = false;
    });
}

// Record calls this with the settings mutex held, so a replacement clock must not call SDK members
// that lock it.
std::int64_t Now(const std::function<std::int64_t()>& clock) {
    if (clock) return clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The name is tested before the collection switch, so the warning appears even while collection is
// off. The parameters are converted before the lock is taken, which keeps the locked part short.
void Record(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    if (name.empty()) {
        Debug::LogWarning("[AnalyticsSdk] Event refused: empty name");
        return;
    }
    auto& s = S();
    if (!s.collection.load(std::memory_order_acquire)) return;

    // The ordered type writes keys as they were inserted; the plain json type would sort them.
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const AnalyticsParameter& p : parameters) {
        nlohmann::ordered_json entry;
        entry["name"] = p.name;
        switch (p.kind) {
            case AnalyticsParameter::Kind::Text: entry["value"] = p.text; break;
            case AnalyticsParameter::Kind::Integer: entry["value"] = p.integer; break;
            case AnalyticsParameter::Kind::Real: entry["value"] = p.real; break;
        }
        params.push_back(std::move(entry));
    }

    // One lock covers both the timestamp and the write, so lines from several threads stay whole
    // and in the order their times were taken.
    std::lock_guard<std::mutex> lock(s.mutex);
    nlohmann::ordered_json line;
    line["name"] = name;
    line["parameters"] = std::move(params);
    line["timestamp"] = Now(s.clock);
    // Parameter values may be any text: bad UTF-8 is replaced rather than throwing.
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

    const std::string path = AnalyticsSdk::EventsFilePath();
    std::error_code ec;
    // The error code is not examined: if the folder is still missing, the open below fails and
    // that is what gets reported.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Binary mode keeps the line end a single byte on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (out) out.flush();
    if (!out) {
        // The insert succeeds just the first time for a path, so a lasting failure is logged once
        // and not for each event.
        if (s.unwritable.insert(path).second) Debug::LogError("[AnalyticsSdk] Cannot write events to " + path);
        return;
    }
    // A successful write arms the report again for a later failure.
    s.unwritable.erase(path);
}

}  // namespace

const char* AnalyticsSdk::StatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

void AnalyticsSdk::Configure(const std::string& appId) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().appId = appId;
}
bool AnalyticsSdk::IsConfigured() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return !S().appId.empty();
}
std::string AnalyticsSdk::AppId() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().appId;
}

// Without an engine no frame would find the check due, so the worker starts at once and the delay
// is ignored. Otherwise the check is queued: asked for at 10.0 with a delay of 0.5, it is due at
// 10.5.
void AnalyticsSdk::CheckAndFixDependenciesAsync(DependencyCallback continuation) {
    auto& s = S();
    if (!Engine::IsInitialized()) {
        DependencyStatus status;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            status = s.appId.empty() ? DependencyStatus::UnavailableInvalid : s.result;
        }
        StartWorker(status, std::move(continuation));
        return;
    }
    // Must stay ahead of the lock below, because it takes the same mutex.
    InstallHooks();
    std::lock_guard<std::mutex> lock(s.mutex);
    const DependencyStatus status = s.appId.empty() ? DependencyStatus::UnavailableInvalid : s.result;
    s.pending.push_back({Time::realtimeSinceStartup() + s.delay, status, std::move(continuation)});
}

void AnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) {
    S().collection.store(enabled, std::memory_order_release);
}
bool AnalyticsSdk::IsAnalyticsCollectionEnabled() { return S().collection.load(std::memory_order_acquire); }

void AnalyticsSdk::LogEvent(const std::string& name) { Record(name, {}); }
void AnalyticsSdk::LogEvent(const std::string& name, const std::string& parameterName, const std::string& value) {
    Record(name, {AnalyticsParameter(parameterName, value)});
}
void AnalyticsSdk::LogEvent(const std::string& name, const std::string& parameterName, const char* value) {
    Record(name, {AnalyticsParameter(parameterName, value)});
}
void AnalyticsSdk::LogEvent(const std::string& name, const std::string& parameterName, std::int64_t value) {
    Record(name, {AnalyticsParameter(parameterName, value)});
}
void AnalyticsSdk::LogEvent(const std::string& name, const std::string& parameterName, int value) {
    Record(name, {AnalyticsParameter(parameterName, value)});
}
void AnalyticsSdk::LogEvent(const std::string& name, const std::string& parameterName, double value) {
    Record(name, {AnalyticsParameter(parameterName, value)});
}
void AnalyticsSdk::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    Record(name, parameters);
}

std::string AnalyticsSdk::EventsFilePath() { return Application::persistentDataPath() + "/" + kEventsFile; }

void AnalyticsSdk::SetCheckDelay(float seconds) {
    std::lock_guard<std::mutex> lock(S().mutex);
    // Negative values and NaN both become 0. Checks already queued keep the due time they were
    // given.
    S().delay = seconds > 0.0f ? seconds : 0.0f;
}
float AnalyticsSdk::CheckDelay() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().delay;
}
void AnalyticsSdk::SetCheckResult(DependencyStatus status) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().result = status;
}
DependencyStatus AnalyticsSdk::CheckResult() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().result;
}
void AnalyticsSdk::SetClock(std::function<std::int64_t()> millisecondsSinceEpoch) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().clock = std::move(millisecondsSinceEpoch);
}

int AnalyticsSdk::PendingChecks() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return static_cast<int>(S().pending.size());
}

void AnalyticsSdk::WaitForAnswers() { JoinWorkers(true); }

// The continuations of dropped checks are never called. The settings lock is released before
// joining, since a running continuation may need it.
void AnalyticsSdk::Shutdown() {
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().pending.clear();
    }
    JoinWorkers(true);
}

void AnalyticsSdk::Reset() {
    // Shutdown takes the mutex itself, so it has to finish before the lock below. The hooked flag
    // is left alone because the hooks stay installed in the running session.
    Shutdown();
    auto& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.appId.clear();
    s.delay = kDefaultDelay;
    s.result = DependencyStatus::Available;
    s.clock = nullptr;
    s.unwritable.clear();
    s.collection.store(true, std::memory_order_release);
}
