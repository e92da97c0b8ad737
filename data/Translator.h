#pragma once
// The translation table (data asset "Translation") and the lookups every screen uses. Lookups follow
// GameSettings::SelectedLanguage (any value other than Arabic reads the English column) and search the
// table in order, first match wins.
#include <string>
#include <vector>

#include "data/LocalizedText.h"
#include "engine/json/JsonUtility.h"
#include "engine/object/ScriptableObject.h"

class Translator : public ScriptableObject {
public:
    std::vector<LocalizedText> WordList;

    static Translator* Instance();
    static void SetInstance(Translator* translator);

    // The text in the current language, shaped for display when Arabic (diacritics kept, Western digits).
    // "NULL:" + key when the key is not listed; empty when the table is missing or the row has no text
    // for the language.
    static std::string Get(const std::string& key);
    // The same text in `value`; false when the table is missing, the key is not listed or the row has no
    // entry for the language (`value` is then what Get would return).
    static bool Get(const std::string& key, std::string& value);
    // As Get, without shaping: the stored text.
    static std::string GetRaw(const std::string& key);

    // Editor helpers: a new row with two empty texts; the rows ordered by key (ordinal).
    void AddNewItem();
    void Sort();

    BRIMOR_FIELDS(Translator, WordList)

private:
    enum class Lookup { Found, MissingTable, MissingKey, MissingEntry };
    static Lookup Find(const std::string& key, std::string& value);
};
