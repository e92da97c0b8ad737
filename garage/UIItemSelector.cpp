/*
 * Routes item presses and the next / previous buttons into one event, OnValueChange, whose own
 * listener then updates the selection and the highlights. An item press travels from ItemClick
 * through OnItemClick to that event, while Next and Previous raise it directly. The listener
 * exists only between OnEnable and OnDisable, so a choice made while disabled still reaches
 * outside listeners but leaves selectedItem as it was.
 */
#include "garage/UIItemSelector.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "garage/UIItem.h"

void UIItem::Awake() {
    if (Button* b = GetComponent<Button>()) b->onClick().AddListener([this] { ItemClick(); }, this);
}

void UIItem::ItemClick() {
    SetHighlight(true);
    OnItemClick.Invoke(rimIndex);
}

void UIItem::SetHighlight(bool on) {
    if (selectHeighlight) selectHeighlight->SetActive(on);
}

void UIItemSelector::Awake() {
    rimItems.clear();
    for (UIItem* item : gameObject()->GetComponentsInChildren<UIItem>(true)) {
        // The index is the item's place in rimItems, taken before it is appended, so the first
        // gets 0.
        item->rimIndex = static_cast<int>(rimItems.size());
        item->OnItemClick.AddListener([this](int index) { OnValueChange.Invoke(index); }, this);
        rimItems.emplace_back(item);
    }
    // A positive count from the scene is kept even if it differs from the number of items found.
    if (ItemsCount <= 0) ItemsCount = static_cast<int>(rimItems.size());
    if (NextBttn) NextBttn->onClick().AddListener([this] { Next(); }, this);
    if (PreviousBttn) PreviousBttn->onClick().AddListener([this] { Previous(); }, this);
}

void UIItemSelector::OnEnable() {
    listener_ = OnValueChange.AddListener([this](int index) { OnValueChanged(index); }, this);
}

void UIItemSelector::OnDisable() {
    OnValueChange.RemoveListener(listener_);
    listener_ = 0;
}

int UIItemSelector::Count() const { return ItemsCount; }

void UIItemSelector::Next() {
    const int n = Count();
    if (n <= 0) return;
    int index = selectedItem + 1;
    // With 3 items, Next from 2 gives 3 and wraps to 0; Previous from 0 gives -1 and wraps to 2.
    if (index >= n) index = 0;
    OnValueChange.Invoke(index);
}

void UIItemSelector::Previous() {
    const int n = Count();
    if (n <= 0) return;
    int index = selectedItem - 1;
    if (index < 0) index = n - 1;
    OnValueChange.Invoke(index);
}

void UIItemSelector::OnValueChanged(int index) {
    auto item = [this](int i) -> UIItem* {
        // ItemsCount may exceed the list, so an index without an item yields null and only the
        // highlight step is skipped.
        return i >= 0 && i < static_cast<int>(rimItems.size()) ? rimItems[static_cast<size_t>(i)].get() : nullptr;
    };
    // Choosing the same item again must not switch off the highlight it already has.
    if (index != lastSelectedItem)
        if (UIItem* last = item(lastSelectedItem)) last->SetHighlight(false);
    lastSelectedItem = index;
    selectedItem = index;
    // The previous / next buttons move the highlight too, not only a press on the item.
    if (UIItem* current = item(index)) current->SetHighlight(true);
}
