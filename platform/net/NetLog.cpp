/*
 * Passes each line to the installed sink; without one, warnings and errors go to stderr and info
 * lines are dropped.
 */
#include "net/NetLog.h"

#include <cstdio>

namespace {
// Built on first use, so logging works even from another file's static initialiser.
NetLog::Sink& CurrentSink() {
    static NetLog::Sink sink;
    return sink;
}

void Emit(NetLogLevel level, const std::string& line) {
    auto& sink = CurrentSink();
    if (sink) {
        sink(level, line);
        return;
    }
    if (level != NetLogLevel::Info) std::fprintf(stderr, "%s\n", line.c_str());
}
}  // namespace

void NetLog::SetSink(Sink sink) { CurrentSink() = std::move(sink); }
void NetLog::Info(const std::string& line) { Emit(NetLogLevel::Info, line); }
void NetLog::Warning(const std::string& line) { Emit(NetLogLevel::Warning, line); }
void NetLog::Error(const std::string& line) { Emit(NetLogLevel::Error, line); }
