#pragma once
// The client layer's log hook. The game points it at its own log; by default warnings and errors go
// to stderr. Called only from the thread that drives NetClient (the server has its own hook).
#include <functional>
#include <string>

enum class NetLogLevel { Info = 0, Warning = 1, Error = 2 };

class NetLog {
public:
    using Sink = std::function<void(NetLogLevel, const std::string&)>;

    // An empty sink restores the default.
    static void SetSink(Sink sink);
    static void Info(const std::string& line);
    static void Warning(const std::string& line);
    static void Error(const std::string& line);
};
