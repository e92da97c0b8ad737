/*
 * Decodes UTF-8 one sequence at a time and encodes code points back to bytes. The string decoder,
 * the validity check and the sanitizer share one stepping loop: they ask DecodeUtf8At for the
 * sequence at the current byte and advance by its length, which is at least 1 even for bad input,
 * so the loop cannot stall. Encoding goes through AppendUtf8, which picks one to four bytes by the
 * size of the code point.
 */
#include "text/Utf8.h"

Utf8Char DecodeUtf8At(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) return {lead, 1, true};
    size_t len = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07;
    } else {
        return {};
    }
    // j counts the bytes accepted so far, the lead included. For E2 82 AC, cp goes from 2 to 0x82
    // and then to 0x20AC.
    size_t j = 1;
    for (; j < len && pos + j < text.size(); ++j) {
        const auto c = static_cast<unsigned char>(text[pos + j]);
        unsigned char lo = 0x80, hi = 0xBF;
        // The second byte's range rules out overlongs, surrogates and values past U+10FFFF.
        if (j == 1) {
            if (lead == 0xE0)
                lo = 0xA0;
            else if (lead == 0xED)
                hi = 0x9F;
            else if (lead == 0xF0)
                lo = 0x90;
            else if (lead == 0xF4)
                hi = 0x8F;
        }
        if (c < lo || c > hi) break;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The byte that did not fit is left out of the length, so it is decoded next as a possible
    // lead. ED A0 80 gives length 1 here, then A0 and 80 fail as leads, three U+FFFD in all.
    if (j < len) return {kReplacementCharacter, j, false};
    return {cp, len, true};
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeUtf8At(text, i);
        out.push_back(c.codePoint);
        i += c.length;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeUtf8At(text, i);
        // Tests the flag and not the code point, since a correctly encoded U+FFFD is valid text.
        if (!c.valid) return false;
        i += c.length;
    }
    return true;
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeUtf8At(text, i);
        if (c.valid)
            out.append(text, i, c.length);
        else
            AppendUtf8(out, kReplacementCharacter);
        i += c.length;
    }
    return out;
}
