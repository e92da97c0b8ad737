#pragma once
// The game's analytics wrapper. Every call hands its event to the analytics SDK only while
// AnalyticsInit reports the SDK ready (IsAvailable and not IsChecking); otherwise the event is dropped
// at once: never queued, retried or buffered. Nothing is reported back.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/AnalyticsParameter.h"

class AnalyticsMan {
public:
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue);
    static void LogEvent(const std::string& name, const std::string& parameterName, const char* parameterValue);
    static void LogEvent(const std::string& name, const std::string& parameterName, double parameterValue);
    static void LogEvent(const std::string& name, const std::string& parameterName, std::int64_t parameterValue);
    static void LogEvent(const std::string& name, const std::string& parameterName, int parameterValue);
    // The parameters in the order given.
    static void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);

    // The SDK would take an event now.
    static bool IsReady();
};
