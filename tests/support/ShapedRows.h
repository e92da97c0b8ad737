#pragma once
// Reading wrapped Arabic labels in tests.
#include <string>
#include <vector>

class Text;

// Which words of `logical` each row of a label shows: a row is matched to the next words when it is
// exactly their shaped text; a row that matches no next words comes out as "?".
std::vector<std::string> RowPhrases(const Text& label, const std::string& logical);
