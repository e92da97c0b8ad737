#pragma once
// A text or binary file from content/Resources or a bundle: Resources::Load<TextAsset>("Texts/Tips").
// text() is the content with a leading UTF-8 byte-order mark removed; bytes() is the file as it is.
#include <cstddef>
#include <span>
#include <string>

#include "engine/object/Object.h"

class TextAsset : public Object {
public:
    TextAsset() = default;
    explicit TextAsset(std::string content) : bytes_(std::move(content)) {}

    std::string_view text() const {
        std::string_view t = bytes_;
        if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
        return t;
    }
    std::span<const unsigned char> bytes() const {
        return {reinterpret_cast<const unsigned char*>(bytes_.data()), bytes_.size()};
    }
    std::size_t dataSize() const { return bytes_.size(); }
    std::string ToString() const { return std::string(text()); }

private:
    std::string bytes_;
};
