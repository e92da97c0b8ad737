/*
 * Funnels button presses and trigger entries into LogEvent, which reads the configured fields at
 * the moment of the event, so a change made after Start still takes effect.
 */
#include "services/AnalyticsEventTrigger.h"

#include "engine/input/TouchButton.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "physics/Collider.h"
#include "services/AnalyticsMan.h"

void AnalyticsEventTrigger::Start() {
    if (Button* button = GetComponent<Button>()) button->onClick().AddListener([this] { LogEvent(); }, this);
    if (TouchButton* touch = GetComponent<TouchButton>())
        touch->onPressDown().AddListener([this] { LogEvent(); }, this);
}

void AnalyticsEventTrigger::OnTriggerEnter(Collider* other) {
    // Every entry counts again: no once-only guard.
    if (other && (other->CompareTag("Player") || other->CompareTag("Car"))) LogEvent();
}

// Only EventWithParameter sends the parameter, as a one-entry list; any other value logs Title
// alone and ignores both parameter fields.
void AnalyticsEventTrigger::LogEvent() {
    if (analyticsType == AnalyticsType::EventWithParameter)
        AnalyticsMan::LogEvent(Title, {AnalyticsParameter(ParameterTitle, ParameterValue)});
    else
        AnalyticsMan::LogEvent(Title);
}
