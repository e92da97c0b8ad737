#pragma once
// One event parameter as the analytics SDK takes it: a name and a value that is text, a 64-bit integer
// or a double.
#include <cstdint>
#include <string>

struct AnalyticsParameter {
    enum class Kind { Text = 0, Integer = 1, Real = 2 };

    AnalyticsParameter(std::string name, std::string value)
        : name(std::move(name)), kind(Kind::Text), text(std::move(value)) {}
    AnalyticsParameter(std::string name, const char* value)
        : name(std::move(name)), kind(Kind::Text), text(value ? value : "") {}
    AnalyticsParameter(std::string name, std::int64_t value)
        : name(std::move(name)), kind(Kind::Integer), integer(value) {}
    AnalyticsParameter(std::string name, int value) : name(std::move(name)), kind(Kind::Integer), integer(value) {}
    AnalyticsParameter(std::string name, double value) : name(std::move(name)), kind(Kind::Real), real(value) {}

    std::string name;
    Kind kind;
    std::string text;
    std::int64_t integer = 0;
    double real = 0.0;
};
