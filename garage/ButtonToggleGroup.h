#pragma once
// A row of buttons acting as one choice (language, shadows, control style): the chosen option's active
// image shows fully, the others fade to their own off alpha. A plain record kept inside a panel.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/object/Ref.h"

class Button;
class Image;

struct ToggleBttn {
    Ref<Button> Bttn;
    Ref<Image> ActiveImage;
    float OffImageAlpha = 0.0f;
};

class ButtonToggleGroup {
public:
    static constexpr float kFadeDuration = 0.3f;

    std::vector<ToggleBttn> Options;
    std::function<void(int)> OnValueChanged;  // the chosen index, also when it was chosen already
    std::int32_t SelectedOption = 0;

    ButtonToggleGroup() = default;
    // The buttons call back into this record, so it stays where Init found it.
    ButtonToggleGroup(const ButtonToggleGroup&) = delete;
    ButtonToggleGroup& operator=(const ButtonToggleGroup&) = delete;
    ~ButtonToggleGroup();

    // Shows `selectedIndex` as chosen and binds the buttons (again: an earlier binding is dropped).
    void Init(int selectedIndex);
    // What a press on option `index` does.
    void Select(int index);

private:
    void Unbind();
    static void Fade(Image* image, float alpha);

    struct Binding {
        Ref<Button> button;
        int listener;
    };
    std::vector<Binding> bindings_;
};
