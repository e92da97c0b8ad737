#pragma once
// The rich-text tags a label renders (<b>, <i>, <color=..>, <size=..>, their closers, and <br> or <br/>),
// found so that the shaper and the word filter can step over them instead of treating them as letters.
// Names are matched without regard to case; anything else that looks like a tag is ordinary text.
#include <cstddef>
#include <string>
#include <string_view>

enum class RichTextTagKind { Open, Close, LineBreak };

struct RichTextTag {
    RichTextTagKind kind = RichTextTagKind::Open;
    std::u32string name;  // lower case: "b", "i", "color", "size", "br"
    size_t length = 0;    // code points from '<' to '>' inclusive
};

// True when a tag starts at text[pos]; fills tag.
bool MatchRichTextTag(std::u32string_view text, size_t pos, RichTextTag& tag);
