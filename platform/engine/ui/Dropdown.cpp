/*
 * Keeps a list of options with one chosen index, mirrors the choice in the caption, and builds a
 * scrolling list of toggles from scratch on opening. A click leads to Show, which creates the list
 * and a blocker; a choice leads to OnSelectItem, which stores the index, closes both and selects
 * the dropdown. Whether the list is open is read from list_ alone. The open list is a snapshot:
 * changing the options does not rebuild it.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIBuild.h"

namespace {

using UIBuild::RT;
using UIBuild::Stretched;

// Drawn above all ordinary UI: the list, and just below it the blocker.
constexpr int kListSortingOrder = 30000;
constexpr int kMaxVisibleItems = 5;

}  // namespace

void Dropdown::SetOptions(const std::vector<OptionData>& options) {
    options_ = options;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options_.emplace_back(t);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<Sprite*>& images) {
    for (Sprite* s : images) options_.emplace_back(std::string(), s);
    RefreshShownValue();
}

// The reset to 0 raises no onValueChanged.
void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

// Clamps before comparing: with 3 options and value 2, a request for 9 becomes 2 and nothing
// happens. Listeners run last, so they see the new value and caption.
void Dropdown::Set(int v, bool sendCallback) {
    if (options_.empty()) return;
    const int n = std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
    if (n == value_) return;
    value_ = n;
    RefreshShownValue();
    if (sendCallback) onValueChanged_.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    // value_ can lie outside the options, as with an empty list or after SetOptions passes a
    // shorter one; the caption then gets empty text and no sprite.
    const bool valid = value_ >= 0 && value_ < static_cast<int>(options_.size());
    const OptionData shown = valid ? options_[static_cast<size_t>(value_)] : OptionData();
    if (Text* t = captionText()) t->SetText(shown.text);
    if (Image* img = captionImage()) {
        img->SetSprite(shown.image);
        img->SetEnabled(shown.image != nullptr);
    }
}

GameObject* Dropdown::list() const { return list_.get(); }
bool Dropdown::IsExpanded() const { return list_.get() != nullptr; }

void Dropdown::Show() {
    if (!isActiveAndEnabled() || !IsInteractable() || IsExpanded()) return;
    Canvas* near = GetComponentInParent<Canvas>();
    Canvas* root = near ? near->rootCanvas() : nullptr;
    // Checked before anything is created, because the blocker needs the root canvas as its parent.
    if (!root) {
        Debug::LogWarning("[Dropdown] Show: '" + gameObject()->name() + "' is not under a canvas", this);
        return;
    }
    const int count = static_cast<int>(options_.size());

    GameObject* list = CreateUIObject("Dropdown List", transform());
    RectTransform* lrt = RT(list);
    if (RectTransform* t = templateRect()) {
        lrt->SetLayout(t->anchorMin(), t->anchorMax(), t->pivot(), t->anchoredPosition(), t->sizeDelta());
    } else {
        // With items 20 high, 3 options give 60, 8 are capped at 100 and none still gives 20. The
        // top pivot on the parent's bottom edge makes the list hang down, overlapping the dropdown
        // by 2.
        const float h = itemHeight_ * static_cast<float>(std::clamp(count, 1, kMaxVisibleItems));
        lrt->SetLayout(Vector2(0, 0), Vector2(1, 0), Vector2(0.5f, 1.0f), Vector2(0, 2), Vector2(0, h));
    }
    auto* canvas = list->AddComponent<Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(kListSortingOrder);
    list->AddComponent<GraphicRaycaster>();
    list->AddComponent<CanvasGroup>();
    list->AddComponent<Image>();
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->SetHorizontal(false);
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);

    GameObject* viewport = Stretched("Viewport", lrt);
    viewport->AddComponent<RectMask2D>();
    scroll->SetViewport(RT(viewport));
    GameObject* content = CreateUIObject("Content", RT(viewport));
    // Full height of all items, pinned to the top of the viewport: 8 items of 20 make 160, which
    // scrolls within a list 100 high.
    RT(content)->SetLayout(Vector2(0, 1), Vector2(1, 1), Vector2(0.5f, 1.0f), Vector2(),
                           Vector2(0, itemHeight_ * static_cast<float>(count)));
    scroll->SetContent(RT(content));

    Text* style = itemText();
    for (int i = 0; i < count; ++i) {
        const OptionData& opt = options_[static_cast<size_t>(i)];
        GameObject* item = CreateUIObject("Item " + std::to_string(i) + ": " + opt.text, RT(content));
        // Items are stacked downwards by index, so item 3 with height 20 starts at -60.
        RT(item)->SetLayout(Vector2(0, 1), Vector2(1, 1), Vector2(0.5f, 1.0f),
                            Vector2(0, -itemHeight_ * static_cast<float>(i)), Vector2(0, itemHeight_));
        auto* background = item->AddComponent<Image>();
        auto* toggle = item->AddComponent<Toggle>();
        toggle->SetTargetGraphic(background);
        GameObject* label = Stretched("Item Label", RT(item));
        auto* text = label->AddComponent<Text>();
        if (style) {
            text->SetFont(style->font());
            text->SetFontSize(style->fontSize());
            text->SetFontStyle(style->fontStyle());
            text->SetColor(style->color());
            text->SetAlignment(style->alignment());
        }
        text->SetText(opt.text);
        if (opt.image) {
            GameObject* icon = Stretched("Item Image", RT(item));
            auto* img = icon->AddComponent<Image>();
            img->SetSprite(opt.image);
            img->SetPreserveAspect(true);
        }
        // Marked silently and before the listener is added, so showing the current choice does not
        // count as choosing it.
        toggle->SetIsOnWithoutNotify(i == value_);
        // The bool is ignored: switching the chosen item off also counts as choosing it, so Set
        // finds no change and the list just closes.
        toggle->onValueChanged().AddListener([this, i](bool) { OnSelectItem(i); }, this);
    }
    list_ = list;

    // Tapping anywhere else closes the list.
    GameObject* blocker = Stretched("Blocker", root->transform());
    auto* bc = blocker->AddComponent<Canvas>();
    bc->SetOverrideSorting(true);
    bc->SetSortingOrder(kListSortingOrder - 1);
    blocker->AddComponent<GraphicRaycaster>();
    auto* shade = blocker->AddComponent<Image>();
    // Invisible, but still a graphic that a tap can hit.
    shade->SetColor(Color::clear);
    auto* button = blocker->AddComponent<Button>();
    button->SetTransition(Selectable::Transition::None);
    button->onClick().AddListener([this] { Hide(); }, this);
    blocker_ = blocker;
}

// Deactivates before destroying, so both objects vanish at once even if destruction is deferred.
// Clearing the refs makes IsExpanded false and a second call harmless.
void Dropdown::Hide() {
    for (Ref<GameObject>* r : {&list_, &blocker_}) {
        if (GameObject* go = r->get()) {
            go->SetActive(false);
            Object::Destroy(go);
        }
        r->reset();
    }
}

void Dropdown::OnSelectItem(int index) {
    // Listeners run while the list is still open, as Hide comes after.
    Set(index, true);
    Hide();
    Select();
}

// The list is a child of the dropdown, so a click in it that nothing there handles can climb up to
// here; Show ignores it while open.
void Dropdown::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    Show();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // Closes the list with the dropdown, or the blocker would go on covering the screen. If the
    // whole object is being destroyed, OnDestroy deals with the blocker and the list goes as a
    // child.
    if (!gameObject()->IsDestroyPending()) Hide();
}

void Dropdown::OnDestroy() {
    // The blocker hangs under the root canvas, not under us: it must not outlive the dropdown.
    if (GameObject* b = blocker_.get()) Object::Destroy(b);
    blocker_.reset();
}
