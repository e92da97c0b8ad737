#include "services/AnalyticsInit.h"

#include <string>

#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/MainThreadDispatcher.h"
#include "platform/services/AnalyticsSdk.h"
#include "services/ServicesBuildSettings.h"

namespace {

bool g_runHooked = false;  // main thread only

// Runs on the SDK's thread: flags and collection only; the log line goes to the main thread.
void OnDependencyStatus(DependencyStatus status) {
    AnalyticsInit::IsChecking.store(false, std::memory_order_release);
    const std::string name = AnalyticsSdk::StatusName(status);
    if (status != DependencyStatus::Available) {
        MainThreadDispatcher::Enqueue(
            [name] { Debug::LogError("[AnalyticsInit] Could not resolve all AnalyticsSdk dependencies: " + name); });
        return;
    }
    MainThreadDispatcher::Enqueue([name] { Debug::Log("[AnalyticsInit] AnalyticsSdk dependency status: " + name); });
    AnalyticsSdk::SetAnalyticsCollectionEnabled(true);
    AnalyticsInit::IsAvailable.store(true, std::memory_order_release);
}

// The flags belong to the run: when the engine shuts down, no answer may arrive afterwards and the next
// run starts from "not started".
void HookRunEnd() {
    if (g_runHooked || !Engine::IsInitialized()) return;
    g_runHooked = true;
    Engine::AddShutdownHook([] {
        AnalyticsSdk::Shutdown();
        AnalyticsInit::IsChecking.store(false);
        AnalyticsInit::IsAvailable.store(false);
        g_runHooked = false;
    });
}

}  // namespace

void AnalyticsInit::Awake() {
    if (!AnalyticsSdk::IsConfigured()) AnalyticsSdk::Configure(ServicesBuildSettings::Load().AnalyticsAppId);
    HookRunEnd();
    IsChecking.store(true, std::memory_order_release);
    AnalyticsSdk::CheckAndFixDependenciesAsync(OnDependencyStatus);
}
