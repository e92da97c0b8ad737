/*
 * Sends log lines to stderr and to registered sinks. The public log calls differ only in level and
 * text and meet in Emit, which holds one mutex while it prints and calls the sinks. The same mutex
 * guards adding and removing sinks and the console settings. LogCapture is a sink that stores what
 * it receives for as long as it lives.
 */
#include "engine/object/Debug.h"

#include <cstdio>
#include <exception>
#include <mutex>

#include "engine/object/Object.h"

namespace {
struct SinkEntry {
    int id;
    Debug::Sink fn;
};
struct LogState {
    // The mutex is not recursive, so a sink must not log or add or remove sinks.
    std::mutex mutex;  // lines may come from any thread; sinks run under the lock
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool console = true;
    LogLevel consoleMin = LogLevel::Info;
};
LogState& L() {
    // Built on first use, so logging also works from other files' static initializers.
    static LogState s;
    return s;
}

void Emit(LogLevel level, const std::string& message, const Object* context) {
    // The name is copied here, before the lock; a destroyed context gives an empty one.
    LogEntry e{level, message, context && Object::IsAlive(context) ? context->name() : std::string()};
    auto& s = L();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The switch and the minimum level affect stderr only; sinks get every line.
    if (s.console && level >= s.consoleMin) {
        // Indexed by the LogLevel value, so a new level needs an entry here.
        static const char* tags[] = {"", "Warning: ", "Error: "};
        std::fprintf(stderr, "%s%s\n", tags[static_cast<int>(level)], message.c_str());
    }
    for (auto& sink : s.sinks) sink.fn(e);
}
}  // namespace

void Debug::Log(const std::string& message, const Object* context) { Emit(LogLevel::Info, message, context); }
void Debug::LogWarning(const std::string& message, const Object* context) { Emit(LogLevel::Warning, message, context); }
void Debug::LogError(const std::string& message, const Object* context) { Emit(LogLevel::Error, message, context); }
void Debug::LogException(const std::exception& e, const Object* context) {
    Emit(LogLevel::Error, std::string("Exception: ") + e.what(), context);
}

int Debug::AddSink(Sink sink) {
    auto& s = L();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sinks.push_back({s.nextId, std::move(sink)});
    // Ids count up from 1 and are not reused, so removing an old id twice cannot hit a newer sink.
    return s.nextId++;
}
void Debug::RemoveSink(int id) {
    auto& s = L();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (size_t i = 0; i < s.sinks.size(); ++i)
        if (s.sinks[i].id == id) {
            s.sinks.erase(s.sinks.begin() + static_cast<long>(i));
            return;
        }
}
void Debug::SetConsoleEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(L().mutex);
    L().console = enabled;
}
void Debug::SetConsoleMinLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(L().mutex);
    L().consoleMin = level;
}

LogCapture::LogCapture() {
    // The sink holds this, so the capture must stay at one address and unregister itself in its
    // destructor.
    sinkId = Debug::AddSink([this](const LogEntry& e) { entries.push_back(e); });
}
LogCapture::~LogCapture() { Debug::RemoveSink(sinkId); }

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.push_back(e.message);
    return out;
}
bool LogCapture::Contains(const std::string& exactLine) const { return Count(exactLine) > 0; }
// Matches the whole message without the console prefix, so "Error: x" does not find an error
// logged as "x".
int LogCapture::Count(const std::string& exactLine) const {
    int n = 0;
    for (auto& e : entries)
        if (e.message == exactLine) ++n;
    return n;
}
