#pragma once
// One row of the translation table: a key and its text per language, indexed by Brimors::Language.
// The Arabic entry is stored in logical (typing) order with ordinary Arabic letters.
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"

struct LocalizedText {
    std::string Key;
    std::vector<std::string> Value = std::vector<std::string>(2);  // [0] English, [1] Arabic

    BRIMOR_FIELDS(LocalizedText, Key, Value)
};
