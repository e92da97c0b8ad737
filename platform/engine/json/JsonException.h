#pragma once
// Thrown by JsonUtility::FromJson / FromJsonOverwrite when the text is not valid JSON (the message says
// where) or is not a JSON object.
#include <stdexcept>
#include <string>

class JsonException : public std::runtime_error {
public:
    explicit JsonException(const std::string& message) : std::runtime_error(message) {}
};
