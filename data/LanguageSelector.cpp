/*
 * Fills one label with the translation of its key. Awake finds the Text, fills it once and
 * subscribes to language changes; each change runs UpdateText again until OnDestroy removes the
 * listener.
 */
#include "data/LanguageSelector.h"

#include <cmath>

#include "data/GameSettings.h"
#include "data/Translator.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Text.h"

using Brimors::GameSettings;

void LanguageSelector::Awake() {
    // The label has to be found before the first UpdateText, which does nothing without one.
    text = GetComponent<Text>();
    UpdateText();
    languageListener = GameSettings::OnLanguageChange().AddListener([this] { UpdateText(); }, this);
}

void LanguageSelector::OnDestroy() { GameSettings::OnLanguageChange().RemoveListener(languageListener); }

void LanguageSelector::UpdateText() {
    Text* label = text.get();
    if (!label) return;
    if (DontFixArabic) {
        label->SetText(Translator::GetRaw(Key));
        return;
    }
    std::string value;
    // When the key is missing the label keeps the text it had, and the layout below is still
    // applied.
    if (Translator::Get(Key, value))
        label->SetText(value);
    else
        Debug::LogError("Missing translation key " + Key, this);
    ApplyLanguageLayout(label, OverrideAlignment, ArabicAlignment, EnglishAlignment, OverrideSize, ArabicSize,
                        EnglishSize);
}

void LanguageSelector::ApplyLanguageLayout(Text* label, bool overrideAlignment, TextAnchor arabicAlignment,
                                           TextAnchor englishAlignment, bool overrideSize, float arabicSize,
                                           float englishSize) {
    if (!label) return;
    const bool arabic = GameSettings::IsArabic();
    // Both languages write a value, so switching back restores the other side; with an override
    // off, the label's own setting stays.
    if (overrideAlignment) label->SetAlignment(arabic ? arabicAlignment : englishAlignment);
    // Font sizes are whole numbers here, and lround takes halves away from zero: 14.5 becomes 15.
    if (overrideSize) label->SetFontSize(static_cast<int>(std::lround(arabic ? arabicSize : englishSize)));
}
