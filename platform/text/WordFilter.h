#pragma once
// The bad-word filter for names, room names and chat.
//
// Lists hold one word per line (UTF-8; blank lines and lines starting with '#' are skipped). A word
// matches whole words only, unless it starts or ends with '*': "*word" also matches at the end of a
// longer word, "word*" at the start, "*word*" anywhere inside one; the whole longer word is then what
// gets replaced or marked ("motherfucker", not "mother****er"). Words are runs of letters and digits;
// everything else (spaces, punctuation, rich-text tags) separates them, and a word of Arabic letters
// ends where Latin letters or digits begin. Latin letters match without regard to case (ASCII and
// Latin-1). Arabic matches on letters only: diacritics, tatweel and invisible joiners are skipped, and
// the spelling variants alef with hamza or madda / alef, alef maksura / yeh, teh marbuta / heh, and the
// Persian keheh and yeh count as the same letter.
//
// Texts may be raw (logical order) or already shaped by ShapeArabic: an Arabic word written in
// presentation forms is read in visual order, so a shaped name or chat line is checked against the same
// lists. Phrases (entries with spaces) are not supported.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class WordFilter {
public:
    // Each returns how many new words it added.
    size_t LoadFromString(const std::string& list);
    size_t LoadFromFile(const std::string& path);      // 0 when the file cannot be read
    size_t LoadFromFolder(const std::string& folder);  // every *.txt in it, in name order
    bool AddWord(const std::string& word);             // false for an empty, malformed or repeated word
    void Clear();
    size_t WordCount() const { return words_.size(); }

    bool Contains(const std::string& text) const;
    // Every letter of every listed word becomes `replacement` (one per letter; a lam-alef ligature counts
    // two); diacritics and tatweel inside the word are dropped with it. The rest is untouched.
    std::string ReplaceBadWords(const std::string& text, char32_t replacement = U'*') const;
    // Wraps every listed word (with its diacritics) in prefix and suffix, e.g. "<b><color=red>" and
    // "</color></b>"; overlapping or touching words are wrapped once.
    std::string MarkBadWords(const std::string& text, const std::string& prefix, const std::string& suffix) const;

    // The game's filter, loaded once at start from content/Resources/WordFilter (main thread).
    static WordFilter& Shared();

private:
    struct Word {
        std::u32string letters;  // folded
        bool insideBefore = false;
        bool insideAfter = false;
    };
    struct Span {
        size_t begin = 0;  // code point indices into the decoded text
        size_t end = 0;
    };
    std::vector<Span> Find(const std::u32string& text, bool firstOnly) const;

    std::vector<Word> words_;
    std::unordered_map<char32_t, std::vector<size_t>> byFirstLetter_;
};
