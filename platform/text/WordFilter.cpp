/*
 * Finds listed words in a text by folding both to the same plain letters and comparing runs of
 * them. Fold gives a code point its class and folded letters; AddWord stores list entries in that
 * form, indexed by first letter. Find collects runs of one class from the decoded text, matches
 * each run when it ends and returns sorted, disjoint spans of code points. Contains,
 * ReplaceBadWords and MarkBadWords decode the text and work from those spans. Words have to be
 * loaded before a search, since an empty list matches nothing.
 */
#include "text/WordFilter.h"

#include <fribidi.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "text/ArabicChars.h"
#include "text/RichTextTag.h"
#include "text/Utf8.h"

namespace {

enum class CharClass { Separator, Skipped, Arabic, Other };

// A text code point as the matcher sees it: up to two folded letters (a lam-alef ligature is two).
struct Folded {
    CharClass cls = CharClass::Separator;
    char32_t first = 0;
    char32_t second = 0;
    bool presentationForm = false;  // shaped text: the word is in visual order
};

// Presentation forms back to their letters, taken from FriBidi's own shaping so that whatever the shaper
// writes reads back here.
const std::unordered_map<char32_t, char32_t>& PresentationForms() {
    // Built on the first call and kept. Each letter is shaped alone under four joining masks; a
    // result equal to the letter means no form, and emplace keeps the lowest letter if two share a
    // form.
    static const std::unordered_map<char32_t, char32_t> table = [] {
        std::unordered_map<char32_t, char32_t> forms;
        const FriBidiArabicProp joins[] = {0, FRIBIDI_MASK_JOINS_RIGHT, FRIBIDI_MASK_JOINS_LEFT,
                                           FRIBIDI_MASK_JOINS_RIGHT | FRIBIDI_MASK_JOINS_LEFT};
        for (char32_t letter = 0x0620; letter <= 0x06FF; ++letter) {
            for (FriBidiArabicProp join : joins) {
                FriBidiChar c = letter;
                FriBidiArabicProp props = FRIBIDI_MASK_ARAB_SHAPES | join;
                const FriBidiLevel level = 1;
                fribidi_shape_arabic(FRIBIDI_FLAG_SHAPE_ARAB_PRES, &level, 1, &props, &c);
                if (c != letter) forms.emplace(c, letter);
            }
        }
        return forms;
    }();
    return table;
}

bool IsArabicLetter(char32_t c) {
    return (c >= 0x0620 && c <= 0x063F) || (c >= 0x0641 && c <= 0x064A) || c == 0x066E || c == 0x066F ||
           (c >= 0x0671 && c <= 0x06D3) || c == 0x06D5 || c == 0x06EE || c == 0x06EF || (c >= 0x06FA && c <= 0x06FC) ||
           c == 0x06FF;
}

// Takes a character already lowered by FoldLatin, which is why A-Z has no range here. 0xF7, the
// division sign, separates words.
bool IsOtherWordChar(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= 0xDF && c <= 0x24F && c != 0xF7) ||
           (c >= 0x0370 && c <= 0x052F) || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

// Spellings that readers take for the same letter.
char32_t FoldArabic(char32_t c) {
    switch (c) {
        case 0x0622:
        case 0x0623:
        case 0x0625:
        case 0x0671: return 0x0627;  // alef with hamza/madda/wasla
        case 0x0649:
        case 0x06CC: return 0x064A;  // alef maksura, Persian yeh
        case 0x0629: return 0x0647;  // teh marbuta
        case 0x06A9: return 0x0643;  // keheh
        default: return c;
    }
}

char32_t FoldLatin(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

Folded Fold(char32_t c) {
    Folded f;
    // A skipped character neither joins a run nor ends it, so a word written with harakat or
    // tatweel still matches its bare spelling.
    if (IsArabicMark(c) || c == kTatweel || IsInvisibleFormat(c) || (c >= 0xFE70 && c <= 0xFE7F)) {
        f.cls = CharClass::Skipped;
        return f;
    }
    if (c >= 0xFEF5 && c <= 0xFEFC) {
        static constexpr char32_t kAlefs[] = {0x0622, 0x0623, 0x0625, 0x0627};
        f.cls = CharClass::Arabic;
        f.presentationForm = true;
        f.first = 0x0644;
        // Two neighbouring code points, isolated and final, share an alef: 0xFEF8 gives 3 / 2 = 1,
        // so 0x0623, which folds to 0x0627.
        f.second = FoldArabic(kAlefs[(c - 0xFEF5) / 2]);
        return f;
    }
    if ((c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE80 && c <= 0xFEF4)) {
        const auto& forms = PresentationForms();
        const auto it = forms.find(c);
        f.cls = CharClass::Arabic;
        f.presentationForm = true;
        f.first = FoldArabic(it != forms.end() ? it->second : c);
        return f;
    }
    if (IsArabicLetter(c)) {
        f.cls = CharClass::Arabic;
        f.first = FoldArabic(c);
        return f;
    }
    const char32_t lower = FoldLatin(c);
    if (IsOtherWordChar(lower)) {
        f.cls = CharClass::Other;
        f.first = lower;
    }
    return f;
}

std::string Trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end + 1 - begin);
}

}  // namespace

// Strips the stars into flags, then folds the rest as Find folds the text, so spellings that fold
// alike count as one entry. The same letters with different stars are separate entries. A lone
// star leaves no letters and is refused.
bool WordFilter::AddWord(const std::string& rawWord) {
    std::string word = Trim(rawWord);
    Word w;
    if (!word.empty() && word.front() == '*') {
        w.insideBefore = true;
        word.erase(0, 1);
    }
    if (!word.empty() && word.back() == '*') {
        w.insideAfter = true;
        word.pop_back();
    }
    CharClass cls = CharClass::Separator;
    for (char32_t c : DecodeUtf8(word)) {
        const Folded f = Fold(c);
        if (f.cls == CharClass::Skipped) continue;
        // A word that mixes scripts or holds a separator could never match a run of the text.
        if (f.cls == CharClass::Separator || (cls != CharClass::Separator && f.cls != cls)) return false;
        cls = f.cls;
        // Lam goes in before alef here because entries are compared in reading order; Find pushes
        // the pair the other way round, before it reverses the run.
        w.letters.push_back(f.first);
        if (f.second) w.letters.push_back(f.second);
    }
    if (w.letters.empty()) return false;
    // Holds positions in words_, so entries may not be moved or erased singly; Clear empties both
    // containers together.
    auto& sameStart = byFirstLetter_[w.letters.front()];
    for (size_t index : sameStart) {
        const Word& other = words_[index];
        if (other.letters == w.letters && other.insideBefore == w.insideBefore && other.insideAfter == w.insideAfter)
            return false;
    }
    sameStart.push_back(words_.size());
    words_.push_back(std::move(w));
    return true;
}

size_t WordFilter::LoadFromString(const std::string& list) {
    size_t added = 0;
    std::istringstream lines(list);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        // Drops a UTF-8 byte order mark, which would otherwise hide a leading '#' or '*' on the
        // first line.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        first = false;
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        if (AddWord(line)) ++added;
    }
    return added;
}

size_t WordFilter::LoadFromFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return 0;
    std::ostringstream content;
    content << file.rdbuf();
    return LoadFromString(content.str());
}

size_t WordFilter::LoadFromFolder(const std::string& folder) {
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // The error_code overloads keep a missing folder from throwing: the loop ends at once and the
    // result is 0.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == ".txt") files.push_back(it->path());
    }
    // Directory order is unspecified, so sorting makes the load order repeatable.
    std::sort(files.begin(), files.end());
    size_t added = 0;
    for (const auto& file : files) added += LoadFromFile(file.string());
    return added;
}

void WordFilter::Clear() {
    words_.clear();
    byFirstLetter_.clear();
}

std::vector<WordFilter::Span> WordFilter::Find(const std::u32string& text, bool firstOnly) const {
    struct Unit {
        char32_t letter;
        size_t source;
    };
    std::vector<Span> spans;
    if (words_.empty()) return spans;

    // The letters of the word being read, each with its index in the text, so that a match can be
    // traced back after folding and reversal.
    std::vector<Unit> run;
    CharClass runClass = CharClass::Separator;
    bool visual = false;
    auto matchRun = [&] {
        // One presentation form marks the whole run as displayed right to left, so reversing it
        // restores reading order. The indices move with their letters.
        if (visual) std::reverse(run.begin(), run.end());
        for (size_t start = 0; start < run.size() && !(firstOnly && !spans.empty()); ++start) {
            const auto candidates = byFirstLetter_.find(run[start].letter);
            if (candidates == byFirstLetter_.end()) continue;
            for (size_t index : candidates->second) {
                const Word& w = words_[index];
                const size_t end = start + w.letters.size();
                // Without stars an entry has to cover the whole run. In the run "classic" the
                // entry "class" ends at 5, not 7, and is passed over, while "class*" is accepted
                // and its span widened to all 7 letters.
                if (end > run.size() || (start != 0 && !w.insideBefore) || (end != run.size() && !w.insideAfter))
                    continue;
                bool same = true;
                for (size_t k = 0; k < w.letters.size() && same; ++k) same = run[start + k].letter == w.letters[k];
                if (!same) continue;
                // A word found inside a longer one hides that whole word.
                const size_t from = w.insideBefore ? 0 : start;
                const size_t to = w.insideAfter ? run.size() : end;
                Span s{run[from].source, run[from].source + 1};
                // A reversed run has falling indices, so the span is taken from the lowest and the
                // highest; skipped marks between the letters fall inside it.
                for (size_t k = from; k < to; ++k) {
                    s.begin = std::min(s.begin, run[k].source);
                    s.end = std::max(s.end, run[k].source + 1);
                }
                spans.push_back(s);
                if (firstOnly) break;
            }
        }
        run.clear();
        runClass = CharClass::Separator;
        visual = false;
    };

    RichTextTag tag;
    for (size_t i = 0; i < text.size() && !(firstOnly && !spans.empty());) {
        if (text[i] == U'<' && MatchRichTextTag(text, i, tag)) {
            matchRun();
            i += tag.length;
            continue;
        }
        const Folded f = Fold(text[i]);
        if (f.cls == CharClass::Separator) {
            matchRun();
        } else if (f.cls != CharClass::Skipped) {
            // Ends the old run before visual is set for the new one, because matchRun clears that
            // flag.
            if (f.cls != runClass) matchRun();
            runClass = f.cls;
            visual = visual || f.presentationForm;
            // A ligature in visual order holds alef then lam, so the run reads lam-alef once reversed.
            if (f.second) run.push_back({f.second, i});
            run.push_back({f.first, i});
        }
        ++i;
    }
    matchRun();

    // A word takes the diacritics that follow its letters.
    for (Span& s : spans) {
        while (s.end < text.size() && (IsArabicMark(text[s.end]) || (text[s.end] >= 0xFE70 && text[s.end] <= 0xFE7F)))
            ++s.end;
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    std::vector<Span> merged;
    // Relies on the order by begin. Touching spans merge too, [0,3) and [3,5) into [0,5), so the
    // callers can walk the result with a single counter.
    for (const Span& s : spans) {
        if (!merged.empty() && s.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, s.end);
        else
            merged.push_back(s);
    }
    return merged;
}

bool WordFilter::Contains(const std::string& text) const { return !Find(DecodeUtf8(text), true).empty(); }

std::string WordFilter::ReplaceBadWords(const std::string& text, char32_t replacement) const {
    const std::u32string u = DecodeUtf8(text);
    const std::vector<Span> spans = Find(u, false);
    // Encoding again, even with no match, turns malformed input bytes into U+FFFD, as the decoder
    // read them.
    if (spans.empty()) return EncodeUtf8(u);
    std::u32string out;
    out.reserve(u.size());
    size_t next = 0;
    for (size_t i = 0; i < u.size(); ++i) {
        while (next < spans.size() && i >= spans[next].end) ++next;
        if (next == spans.size() || i < spans[next].begin) {
            out.push_back(u[i]);
            continue;
        }
        const Folded f = Fold(u[i]);
        if (f.cls == CharClass::Skipped) continue;
        // Skipped marks write nothing, so a lam-alef ligature, a mark and one more letter become
        // three replacements.
        out.append(f.second ? 2 : 1, replacement);
    }
    return EncodeUtf8(out);
}

std::string WordFilter::MarkBadWords(const std::string& text, const std::string& prefix,
                                     const std::string& suffix) const {
    const std::u32string u = DecodeUtf8(text);
    const std::vector<Span> spans = Find(u, false);
    std::string out;
    out.reserve(text.size() + spans.size() * (prefix.size() + suffix.size()));
    size_t next = 0;
    for (size_t i = 0; i < u.size(); ++i) {
        if (next < spans.size() && i == spans[next].begin) out += prefix;
        AppendUtf8(out, u[i]);
        // Moves on only after the suffix, so prefix and suffix stay paired; with disjoint spans no
        // second prefix can fall inside an open one.
        if (next < spans.size() && i + 1 == spans[next].end) {
            out += suffix;
            ++next;
        }
    }
    return out;
}

WordFilter& WordFilter::Shared() {
    static WordFilter filter;
    return filter;
}
