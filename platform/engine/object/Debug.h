#pragma once
// Engine log: plain lines at info, warning or error level, delivered to every registered sink.
// The default sink prints to stderr; tests install a LogCapture and read the exact lines.
#include <functional>
#include <string>
#include <vector>

class Object;

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogEntry {
    LogLevel level;
    std::string message;
    std::string context;  // name of the object the line is about, empty when none
};

class Debug {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void Log(const std::string& message, const Object* context = nullptr);
    static void LogWarning(const std::string& message, const Object* context = nullptr);
    static void LogError(const std::string& message, const Object* context = nullptr);
    static void LogException(const std::exception& e, const Object* context = nullptr);

    // Returns an id for RemoveSink. Sinks are called in registration order.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Turns the built-in stderr sink on or off (headless tests keep the console quiet).
    static void SetConsoleEnabled(bool enabled);
    static void SetConsoleMinLevel(LogLevel level);
};

// Records every line while it lives; the lines tests compare against.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries; }
    std::vector<std::string> Lines() const;
    bool Contains(const std::string& exactLine) const;
    int Count(const std::string& exactLine) const;
    void Clear() { entries.clear(); }

private:
    std::vector<LogEntry> entries;
    int sinkId;
};
