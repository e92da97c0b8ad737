/*
 * Finds the words on each row of a laid-out label by shaping ever longer runs of words until one
 * equals the row's text.
 */
#include "support/ShapedRows.h"

#include <algorithm>

#include "engine/ui/Text.h"
#include "text/ArabicShaper.h"

std::vector<std::string> RowPhrases(const Text& label, const std::string& logical) {
    std::vector<std::string> words;
    for (size_t at = 0; at <= logical.size();) {
        // After the last space find returns npos; min cuts it to the size, so the last word is
        // taken and the loop ends.
        const size_t space = std::min(logical.find(' ', at), logical.size());
        words.push_back(logical.substr(at, space - at));
        at = space + 1;
    }
    std::vector<std::string> phrases;
    size_t next = 0;
    for (const TextLine& line : label.GetLayout().lines) {
        std::string shown;
        for (const TextRun& run : line.runs) shown += run.text;
        std::string phrase, match = "?";
        // Without a match next stays put, and the following row tries from the same word.
        for (size_t k = next; k < words.size(); ++k) {
            phrase += (k > next ? " " : "") + words[k];
            if (ShapeArabic(phrase, true, false) == shown) {
                match = phrase;
                next = k + 1;
                break;
            }
        }
        phrases.push_back(match);
    }
    return phrases;
}
