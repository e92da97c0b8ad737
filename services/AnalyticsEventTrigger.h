#pragma once
// Scene component: logs one configured event through AnalyticsMan when the standard button or the
// touch-controls button on its object is pressed (both, when it carries both), and each time a collider
// tagged "Player" or "Car" enters its trigger volume.
#include <string>

#include "engine/object/Behaviour.h"

enum class AnalyticsType {
    LogEvent = 0,            // the event name alone
    EventWithParameter = 1,  // the event with one text parameter
};

class AnalyticsEventTrigger : public MonoBehaviour {
public:
    std::string Title;  // event name
    AnalyticsType analyticsType = AnalyticsType::LogEvent;
    std::string ParameterTitle;
    std::string ParameterValue;

    void Start() override;
    void OnTriggerEnter(Collider* other) override;

    void LogEvent();
};
