#pragma once
// Start-up component: on creation asks the analytics SDK whether it is ready and records the answer in
// two static flags that AnalyticsMan reads. The answer arrives on the SDK's thread and only sets the
// flags and switches collection on; its log line is handed to the main thread. The flags are atomic so
// that the main thread's unlocked reads are well defined; a reader that sees old values only drops an
// event. They last for the whole run (engine shutdown clears them) and outlive scene changes.
#include <atomic>

#include "engine/object/Behaviour.h"

class AnalyticsInit : public MonoBehaviour {
public:
    // True from the start of a readiness check until its answer arrives.
    static inline std::atomic<bool> IsChecking{false};
    // True once the SDK answered that it is ready; never set back to false during a run.
    static inline std::atomic<bool> IsAvailable{false};

    void Awake() override;
};
