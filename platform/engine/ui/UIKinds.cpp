// The component-kind table of internal/UIRegistry.h.
#include <typeinfo>
#include <unordered_map>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "internal/UIRegistry.h"

namespace ui_detail {

namespace {
// Byte distance from the Component base to the T base of the same object. Zero is a valid
// distance, so a missing base needs the separate kNotOfKind value.
template <class T>
std::ptrdiff_t OffsetTo(Component* c) {
    T* t = dynamic_cast<T*>(c);
    return t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotOfKind;
}
}  // namespace

// The first component of a type pays for the casts; later ones of that type take the stored
// offsets.
const KindOffsets& KindsOf(const Component* c) {
    // Keyed by the type_info object: one per type in this program (a duplicate would only cost an entry).
    static std::unordered_map<const std::type_info*, KindOffsets> table;
    const std::type_info* type = &typeid(*c);
    auto it = table.find(type);
    if (it != table.end()) return it->second;
    auto* comp = const_cast<Component*>(c);
    KindOffsets k;
    // The array in `k` starts uninitialised, so every UiKind before Count needs its own `set`
    // line; a new kind must be added here too.
    auto set = [&k](UiKind kind, std::ptrdiff_t off) { k.offset[static_cast<int>(kind)] = off; };
    set(UiKind::Graphic, OffsetTo<Graphic>(comp));
    set(UiKind::CanvasGroup, OffsetTo<CanvasGroup>(comp));
    set(UiKind::Canvas, OffsetTo<Canvas>(comp));
    set(UiKind::Mask, OffsetTo<Mask>(comp));
    set(UiKind::RectMask2D, OffsetTo<RectMask2D>(comp));
    set(UiKind::LayoutElement, OffsetTo<ILayoutElement>(comp));
    set(UiKind::LayoutController, OffsetTo<ILayoutController>(comp));
    set(UiKind::LayoutSelfController, OffsetTo<ILayoutSelfController>(comp));
    set(UiKind::LayoutGroup, OffsetTo<ILayoutGroup>(comp));
    set(UiKind::LayoutIgnorer, OffsetTo<ILayoutIgnorer>(comp));
    set(UiKind::Behaviour, OffsetTo<Behaviour>(comp));
    // References to unordered_map elements survive rehashing, so results handed out earlier stay
    // valid as the table grows.
    return table.emplace(type, k).first->second;
}

}  // namespace ui_detail
