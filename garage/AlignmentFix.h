#pragma once
// Put on a text label whose text is set by code: 1 s after start it takes the current language's
// alignment and font size, once (as a translated label does).
#include "engine/object/Behaviour.h"
#include "engine/ui/TextAnchor.h"

class AlignmentFix : public Behaviour {
public:
    static constexpr float kDelay = 1.0f;

    bool OverrideAlignment = false;
    TextAnchor ArabicAlignment = TextAnchor::MiddleRight;
    TextAnchor EnglishAlignment = TextAnchor::MiddleLeft;
    bool OverrideSize = false;
    float ArabicSize = 14.0f;
    float EnglishSize = 14.0f;

    AlignmentFix();
    void Start() override;
    void Apply();
};
