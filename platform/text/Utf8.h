#pragma once
// The one UTF-8 codec of the game (text tools, UI, renderer, wire reader). Bad input never fails: each
// maximal subpart of an ill-formed sequence becomes one U+FFFD, the way browsers do it. A maximal
// subpart is the longest run of bytes that starts a well-formed sequence without finishing it, or else
// one byte. So a sequence cut short (at the end or by any other byte) is one U+FFFD, and a stray
// continuation byte, a lead C0, C1 or F5..FF, and each byte of an overlong form, a surrogate
// (D800..DFFF) or a value past U+10FFFF is one U+FFFD each.
#include <cstddef>
#include <string>
#include <string_view>

constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Utf8Char {
    char32_t codePoint = kReplacementCharacter;  // U+FFFD for a bad subpart
    size_t length = 1;                           // bytes taken, 1 to 4
    bool valid = false;
};

// The code point starting at byte `pos` (pos < text.size()), or U+FFFD for the bad subpart there.
Utf8Char DecodeUtf8At(std::string_view text, size_t pos);
std::u32string DecodeUtf8(std::string_view text);
// Code points that cannot be encoded (surrogates, past U+10FFFF) are written as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(std::u32string_view text);
bool IsValidUtf8(std::string_view text);
// The text with each bad subpart replaced by U+FFFD; valid text comes back unchanged.
std::string SanitizeUtf8(std::string_view text);
