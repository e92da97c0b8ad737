// Presentation helpers: grid fitter, fading image, button sound, alignment fix, dropdown arrow.
#include "data/LanguageSelector.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenShortcuts.h"
#include "garage/AlignmentFix.h"
#include "garage/ButtonSound.h"
#include "garage/DropdownArrow.h"
#include "garage/FadingEffect.h"
#include "garage/GridFitter.h"

// ---- GridFitter ------------------------------------------------------------------------------------

void GridFitter::Start() { StartCoroutine(Fit()); }

// Runs as a coroutine so that the width is read after two frame ends, when the layout has had time
// to size the rect; read in Start, it could still be unset.
Routine GridFitter::Fit() {
    co_await WaitForEndOfFrame();
    co_await WaitForEndOfFrame();
    GridLayoutGroup* grid = LayoutGroup ? LayoutGroup.get() : GetComponent<GridLayoutGroup>();
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!grid || !rt) co_return;
    Vector2 cell = grid->cellSize();
    // Sizes the cells for two columns: a width of 800 gives 400 less the margin. The cell height
    // stays as it was.
    cell.x = rt->rect().width / 2.0f - kCellMargin;
    grid->SetCellSize(cell);
}

// ---- FadingEffect ----------------------------------------------------------------------------------

void FadingEffect::OnEnable() {
    Image* img = GetComponent<Image>();
    if (!img) return;
    // Ends a fade-out still running from DisableIt, so the two tweens do not pull the alpha in
    // opposite directions.
    TweenManager::KillTarget(img);
    TweenShortcuts::AlphaTo(img, 1.0f, kFadeDuration);
}

void FadingEffect::DisableIt() {
    Image* img = GetComponent<Image>();
    // With no image there is nothing to fade, so the object goes off at once.
    if (!img) {
        gameObject()->SetActive(false);
        return;
    }
    TweenManager::KillTarget(img);
    // The object may be destroyed during the fade, so the completion holds a Ref and checks it
    // instead of using this.
    Ref<GameObject> go(gameObject());
    TweenShortcuts::AlphaTo(img, 0.0f, kFadeDuration).OnComplete([go] {
        if (go) go->SetActive(false);
    });
}

// ---- ButtonSound -----------------------------------------------------------------------------------

namespace Brimors::Sounds {

void ButtonSound::Start() {
    // The button gets a source of its own, so setting the clip in Play disturbs no other sound.
    AudioSource* source = gameObject()->AddComponent<AudioSource>();
    source->SetPlayOnAwake(false);
    if (mixer) {
        auto groups = mixer->FindMatchingGroups("SoundEffects");
        // If the mixer has no matching group, the source keeps its default output.
        if (!groups.empty()) source->SetOutputAudioMixerGroup(groups.front());
    }
    source_ = source;
    if (Button* b = GetComponent<Button>()) b->onClick().AddListener([this] { Play(); }, this);
}

void ButtonSound::Play() {
    // A missing clip makes the button silent; source_ is also empty until Start has run.
    if (!clpPress || !source_) return;
    // All presses share this one source, so a quick second press starts the clip again instead of
    // layering it.
    source_->SetClip(clpPress.get());
    source_->Play();
}

}  // namespace Brimors::Sounds

// ---- AlignmentFix ----------------------------------------------------------------------------------

AlignmentFix::AlignmentFix() {
    // Start schedules this action by name, so both strings must stay the same.
    RegisterInvokable("Apply", [this] { Apply(); });
}

void AlignmentFix::Start() { Invoke("Apply", kDelay); }

void AlignmentFix::Apply() {
    // The text is looked up when the delay ends, and an object without one is left alone.
    Text* text = GetComponent<Text>();
    if (!text) return;
    LanguageSelector::ApplyLanguageLayout(text, OverrideAlignment, ArabicAlignment, EnglishAlignment, OverrideSize,
                                          ArabicSize, EnglishSize);
}

// ---- DropdownArrow ---------------------------------------------------------------------------------

void DropdownArrow::TurnTo(float degrees) {
    if (!ArrowIcon) return;
    // Drops a turn still under way, so when events follow each other closely the last one decides
    // where the arrow ends.
    TweenManager::KillTarget(ArrowIcon.get());
    // The angle is absolute, so repeating the same event does not turn the arrow any further.
    TweenShortcuts::LocalRotateTo(ArrowIcon.get(), Vector3(0, 0, degrees), kTurnDuration);
}

void DropdownArrow::OnSelect(BaseEventData&) { TurnTo(270.0f); }
void DropdownArrow::OnPointerClick(PointerEventData&) { TurnTo(90.0f); }
