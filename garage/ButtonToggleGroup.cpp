/*
 * Init fades each option to its state and binds the presses to Select, which moves the highlight
 * and reports the choice. The listeners hold a raw pointer to the group, so Unbind removes them
 * before a rebind and in the destructor.
 */
#include "garage/ButtonToggleGroup.h"

#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TweenShortcuts.h"

ButtonToggleGroup::~ButtonToggleGroup() { Unbind(); }

void ButtonToggleGroup::Fade(Image* image, float alpha) {
    if (!image) return;
    // A fade still running on this image would compete with the new one.
    TweenManager::KillTarget(image);
    TweenShortcuts::AlphaTo(image, alpha, kFadeDuration);
}

void ButtonToggleGroup::Unbind() {
    for (auto& b : bindings_)
        if (b.button) b.button->onClick().RemoveListener(b.listener);
    bindings_.clear();
}

void ButtonToggleGroup::Init(int selectedIndex) {
    Unbind();
    SelectedOption = selectedIndex;
    for (size_t i = 0; i < Options.size(); ++i) {
        ToggleBttn& o = Options[i];
        Fade(o.ActiveImage.get(), static_cast<int>(i) == selectedIndex ? 1.0f : o.OffImageAlpha);
        if (!o.Bttn) continue;
        const int index = static_cast<int>(i);
        const int id = o.Bttn->onClick().AddListener([this, index] { Select(index); }, o.Bttn.get());
        bindings_.push_back({o.Bttn, id});
    }
}

void ButtonToggleGroup::Select(int index) {
    if (index < 0 || index >= static_cast<int>(Options.size())) return;
    // The old selection may be out of range, for example after Init(-1), and then has nothing to
    // fade out. Pressing the chosen option skips the fade too but is still reported.
    if (SelectedOption != index && SelectedOption >= 0 && SelectedOption < static_cast<int>(Options.size())) {
        const ToggleBttn& previous = Options[static_cast<size_t>(SelectedOption)];
        Fade(previous.ActiveImage.get(), previous.OffImageAlpha);
    }
    SelectedOption = index;
    Fade(Options[static_cast<size_t>(index)].ActiveImage.get(), 1.0f);
    if (OnValueChanged) OnValueChanged(index);
}
