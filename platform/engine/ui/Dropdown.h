#pragma once
// A button showing the chosen option (captionText / captionImage) that opens a generated list of the
// options when clicked. The list is built under the dropdown as "Dropdown List" (its own canvas drawn
// above everything, a "Viewport" with a "Content" of toggles named "Item <i>: <text>", each with an
// "Item Label" text and, for options with a sprite, an "Item Image"), with a full-screen "Blocker" under
// the root canvas behind it that closes the list when tapped. A template, when set, lends the list its
// rect (anchors, pivot, position, size); item labels copy itemText's font, size and colour.
#include <string>
#include <utility>
#include <vector>

#include "engine/object/Event.h"
#include "engine/object/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class GameObject;
class Image;
class RectTransform;
class Sprite;
class Text;

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        Sprite* image = nullptr;
        OptionData() = default;
        OptionData(std::string t, Sprite* i = nullptr) : text(std::move(t)), image(i) {}
    };

    const std::vector<OptionData>& options() const { return options_; }
    void SetOptions(const std::vector<OptionData>& options);
    void AddOptions(const std::vector<OptionData>& options);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<Sprite*>& images);
    // Empties the list; value becomes 0.
    void ClearOptions();

    int value() const { return value_; }
    // Clamped to the options; raises onValueChanged when it changes. Ignored without options.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    // Shows the chosen option in the caption.
    void RefreshShownValue();

    Text* captionText() const { return captionText_.get(); }
    void SetCaptionText(Text* t) { captionText_ = t; }
    Image* captionImage() const { return captionImage_.get(); }
    void SetCaptionImage(Image* i) { captionImage_ = i; }
    RectTransform* templateRect() const { return template_.get(); }
    void SetTemplate(RectTransform* t) { template_ = t; }
    Text* itemText() const { return itemText_.get(); }
    void SetItemText(Text* t) { itemText_ = t; }
    Image* itemImage() const { return itemImage_.get(); }
    void SetItemImage(Image* i) { itemImage_ = i; }
    // Height of one generated item.
    float itemHeight() const { return itemHeight_; }
    void SetItemHeight(float h) { itemHeight_ = h; }
    Event<int>& onValueChanged() { return onValueChanged_; }

    void Show();
    void Hide();
    bool IsExpanded() const;
    // The generated list's root while shown.
    GameObject* list() const;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Set(int v, bool sendCallback);
    void OnSelectItem(int index);

    std::vector<OptionData> options_;
    int value_ = 0;
    Ref<Text> captionText_;
    Ref<Image> captionImage_;
    Ref<RectTransform> template_;
    Ref<Text> itemText_;
    Ref<Image> itemImage_;
    float itemHeight_ = 20.0f;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
    Event<int> onValueChanged_;
};
