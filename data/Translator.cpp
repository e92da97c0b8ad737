/*
 * Finds a text by scanning the word list for its key and reading the column of the current
 * language. Find does the lookup for the Get overloads and GetRaw; only Get adds Arabic shaping.
 */
#include "data/Translator.h"

#include <algorithm>

#include "data/GameSettings.h"
#include "data/NamedDataAsset.h"
#include "text/ArabicShaper.h"

using Brimors::GameSettings;

namespace {
Ref<Translator> held;
}

Translator* Translator::Instance() { return LoadNamedDataAsset(held, DataAssets::Translator); }
void Translator::SetInstance(Translator* translator) { held = translator; }

Translator::Lookup Translator::Find(const std::string& key, std::string& value) {
    value.clear();
    Translator* table = Instance();
    if (!table) return Lookup::MissingTable;
    for (const LocalizedText& row : table->WordList) {
        if (row.Key != key) continue;
        const size_t column = GameSettings::IsArabic() ? 1 : 0;
        // A row with a single text serves English (column 0) but gives MissingEntry and an empty
        // value in Arabic (column 1).
        if (column >= row.Value.size()) return Lookup::MissingEntry;
        value = row.Value[column];
        return Lookup::Found;
    }
    value = "NULL:" + key;
    return Lookup::MissingKey;
}

bool Translator::Get(const std::string& key, std::string& value) {
    const Lookup result = Find(key, value);
    // Only found text is shaped, so the "NULL:" marker stays readable.
    if (result == Lookup::Found && GameSettings::IsArabic()) value = ShapeArabic(value, true, false);
    return result == Lookup::Found;
}

std::string Translator::Get(const std::string& key) {
    std::string value;
    Get(key, value);
    return value;
}

std::string Translator::GetRaw(const std::string& key) {
    std::string value;
    Find(key, value);
    return value;
}

void Translator::AddNewItem() { WordList.emplace_back(); }

void Translator::Sort() {
    // Stable, so rows sharing a key keep their order and lookups still hit the same one first.
    std::stable_sort(WordList.begin(), WordList.end(),
                     [](const LocalizedText& a, const LocalizedText& b) { return a.Key < b.Key; });
}
