#pragma once
// The analytics SDK, simulated: events go to a JSON-lines file in the user's data folder
// (Application::persistentDataPath()/analytics-events.jsonl), one object per line:
//
//     {"name":"buy_bttn","parameters":[{"name":"car_purchase","value":"Hyundai_Sonata"}],"timestamp":1700000000000}
//
// "parameters" keeps the order given; a value is a JSON string, integer or floating-point number as it
// was passed (a double always carries a decimal point or exponent). "timestamp" is milliseconds since
// the Unix epoch, UTC (SetClock replaces the clock).
//
// The readiness check answers like the real service: later, and on a thread of its own. The answer is
// due once CheckDelay() seconds of the engine's real-time clock (Time::realtimeSinceStartup, stepped in
// deterministic mode) have passed; the frame that finds it due starts a worker thread that calls the
// continuation with CheckResult(). WaitForAnswers joins every started worker, so a test steps the engine
// past the delay and then joins. Engine shutdown cancels checks not yet answered and joins the workers.
//
// Every member is safe to call from any thread, except that checks are started and made due on the
// main thread. Include it as "platform/services/..." : the game's own services/ folder shares the short
// path.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/AnalyticsParameter.h"

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdating = 5,
    UnavailableUpdaterequired = 6,
    UnavailableOther = 7,
};

class AnalyticsSdk {
public:
    using DependencyCallback = std::function<void(DependencyStatus)>;

    // The status as the SDK spells it ("Available", "UnavailableMissing", ...).
    static const char* StatusName(DependencyStatus status);

    // The build's analytics application id. A check made while it is empty answers UnavailableInvalid.
    static void Configure(const std::string& appId);
    static bool IsConfigured();
    static std::string AppId();

    // Checks (and in the real SDK repairs) the platform services the SDK needs; `continuation` runs on a
    // worker thread with the answer. Without a running engine the answer is started at once.
    static void CheckAndFixDependenciesAsync(DependencyCallback continuation);

    // Collection is on by default; while off, events are dropped.
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool IsAnalyticsCollectionEnabled();

    // Records one event. An empty name is refused with a warning.
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::string& parameterName, const std::string& value);
    static void LogEvent(const std::string& name, const std::string& parameterName, const char* value);
    static void LogEvent(const std::string& name, const std::string& parameterName, std::int64_t value);
    static void LogEvent(const std::string& name, const std::string& parameterName, int value);
    static void LogEvent(const std::string& name, const std::string& parameterName, double value);
    static void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);

    static std::string EventsFilePath();

    // Simulation settings (tests, bots): the answer's delay in seconds (default 0.5) and its status
    // (default Available); the timestamp clock in milliseconds since the epoch (empty: the system clock).
    static void SetCheckDelay(float seconds);
    static float CheckDelay();
    static void SetCheckResult(DependencyStatus status);
    static DependencyStatus CheckResult();
    static void SetClock(std::function<std::int64_t()> millisecondsSinceEpoch);

    // Checks asked for and not yet answered (their worker not yet started).
    static int PendingChecks();
    // Joins every worker started so far: their continuations have returned.
    static void WaitForAnswers();
    // Cancels unanswered checks and joins the workers; the engine calls it at shutdown.
    static void Shutdown();
    // Shutdown, then every setting back to its start value (configuration, collection, simulation).
    static void Reset();
};
