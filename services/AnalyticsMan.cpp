/*
 * Gates each event on the two flags kept by AnalyticsInit. Every LogEvent overload asks IsReady
 * first and then passes its arguments on unchanged, so the overloads differ only in the parameter
 * type the SDK receives.
 */
#include "services/AnalyticsMan.h"

#include "platform/services/AnalyticsSdk.h"
#include "services/AnalyticsInit.h"

// Both flags are needed: a later readiness check raises IsChecking while IsAvailable is still
// true, and events are dropped until the answer arrives. The acquire loads pair with the release
// stores in AnalyticsInit.
bool AnalyticsMan::IsReady() {
    return AnalyticsInit::IsAvailable.load(std::memory_order_acquire) &&
           !AnalyticsInit::IsChecking.load(std::memory_order_acquire);
}

void AnalyticsMan::LogEvent(const std::string& name) {
    if (IsReady()) AnalyticsSdk::LogEvent(name);
}
void AnalyticsMan::LogEvent(const std::string& name, const std::string& parameterName,
                            const std::string& parameterValue) {
    if (IsReady()) AnalyticsSdk::LogEvent(name, parameterName, parameterValue);
}
void AnalyticsMan::LogEvent(const std::string& name, const std::string& parameterName, const char* parameterValue) {
    if (IsReady()) AnalyticsSdk::LogEvent(name, parameterName, parameterValue);
}
void AnalyticsMan::LogEvent(const std::string& name, const std::string& parameterName, double parameterValue) {
    if (IsReady()) AnalyticsSdk::LogEvent(name, parameterName, parameterValue);
}
void AnalyticsMan::LogEvent(const std::string& name, const std::string& parameterName, std::int64_t parameterValue) {
    if (IsReady()) AnalyticsSdk::LogEvent(name, parameterName, parameterValue);
}
// Without this overload an int argument would be ambiguous between double and std::int64_t.
void AnalyticsMan::LogEvent(const std::string& name, const std::string& parameterName, int parameterValue) {
    if (IsReady()) AnalyticsSdk::LogEvent(name, parameterName, parameterValue);
}
void AnalyticsMan::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    if (IsReady()) AnalyticsSdk::LogEvent(name, parameters);
}
