#pragma once
// Reading what the simulated analytics SDK wrote (one JSON object per line) in tests.
#include <string>
#include <vector>

// The events in the file at `path`, in order, as "name:parameter=value:parameter=value"; numbers are
// written as JSON writes them. No file reads as no events.
std::vector<std::string> ReadAnalyticsEvents(const std::string& path);
