#pragma once
// UTF-8 <-> code points for the text tools. Decoding never fails: each ill-formed sequence (stray
// continuation byte, overlong form, surrogate, value past U+10FFFF, truncated sequence) becomes one
// U+FFFD per maximal bad subpart, the way browsers do it.
#include <string>
#include <string_view>

std::u32string DecodeUtf8(std::string_view text);
// Code points that cannot be encoded (surrogates, past U+10FFFF) are written as U+FFFD.
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t c);
