#pragma once
// Character classes shared by the shaper and the word filter.

// Arabic combining marks: harakat and tanween (U+064B..U+065F), superscript alef (U+0670), and the
// Quranic annotation marks. Tatweel (U+0640) is a letter-like joiner, not a mark.
inline bool IsArabicMark(char32_t c) {
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED);
}

constexpr char32_t kTatweel = 0x0640;

// Invisible format characters that only steer bidi ordering or joining, plus U+FEFF (the shaper's
// lam-alef filler and a stray byte-order mark). Once text is shaped and ordered they have no job left
// and a plain renderer would draw them as boxes.
inline bool IsInvisibleFormat(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0x061C || c == 0xFEFF;
}
