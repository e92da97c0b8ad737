#pragma once
// Keeps the label on its object in the selected language: translates `Key` when created and again on
// every language change, for as long as the label exists (hidden ones too).
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/TextAnchor.h"

class Text;

class LanguageSelector : public MonoBehaviour {
public:
    std::string Key;
    bool DontFixArabic = false;  // show the stored text as it is, without shaping or overrides
    bool OverrideAlignment = false;
    TextAnchor ArabicAlignment = TextAnchor::MiddleRight;
    TextAnchor EnglishAlignment = TextAnchor::MiddleLeft;
    bool OverrideSize = false;
    float ArabicSize = 14.0f;
    float EnglishSize = 14.0f;

    void UpdateText();

    // The per-language alignment and size a label gets, for components that share these switches.
    static void ApplyLanguageLayout(Text* label, bool overrideAlignment, TextAnchor arabicAlignment,
                                    TextAnchor englishAlignment, bool overrideSize, float arabicSize,
                                    float englishSize);

    void Awake() override;
    void OnDestroy() override;

private:
    Ref<Text> text;
    int languageListener = 0;
};
