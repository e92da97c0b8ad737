/*
 * Recognizes one rich-text tag at a given position by walking a single index over an optional
 * slash, the letters of the name, an optional value and the closing bracket. The caller's tag is
 * written only after everything has matched, so a failed match leaves it as it was.
 */
#include "text/RichTextTag.h"

namespace {
char32_t Lower(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + 32 : c; }
bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
}  // namespace

bool MatchRichTextTag(std::u32string_view text, size_t pos, RichTextTag& tag) {
    if (pos >= text.size() || text[pos] != U'<') return false;
    size_t i = pos + 1;
    const bool closing = i < text.size() && text[i] == U'/';
    if (closing) ++i;
    std::u32string name;
    while (i < text.size() && IsAsciiLetter(text[i])) name.push_back(Lower(text[i++]));
    if (i >= text.size()) return false;

    const bool needsValue = name == U"color" || name == U"size";
    const bool bare = name == U"b" || name == U"i";
    if (!needsValue && !bare && !(name == U"br" && !closing)) return false;

    // A value ends at the first '>'; a '<' or a line end before that makes the last check fail.
    // For a size tag with value 20, the value starts at offset 6 and the '>' at offset 8 gives
    // length 9.
    if (!closing && needsValue) {
        if (text[i] != U'=') return false;
        const size_t valueStart = ++i;
        while (i < text.size() && text[i] != U'>' && text[i] != U'<' && text[i] != U'\n' && text[i] != U'\r') ++i;
        if (i == valueStart || i >= text.size()) return false;
    }
    if (name == U"br" && !closing) {  // also <br/> and <br />
        if (text[i] == U' ' && i + 1 < text.size() && text[i + 1] == U'/') ++i;
        if (text[i] == U'/') ++i;
        if (i >= text.size()) return false;
    }
    if (text[i] != U'>') return false;

    tag.kind = closing ? RichTextTagKind::Close : (name == U"br" ? RichTextTagKind::LineBreak : RichTextTagKind::Open);
    tag.name = std::move(name);
    tag.length = i + 1 - pos;
    return true;
}
