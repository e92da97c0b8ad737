/*
 * Answers how large an object wants to be by polling its live, enabled layout elements. Each
 * property is settled on its own, so the minimum may come from one component and the flexible size
 * from another. A negative value means that the element has no opinion on that property. The
 * single getters go through LayoutProperty, while GetSizes applies the same rule through three
 * Pick objects in one walk.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>
#include <climits>

#include "engine/object/GameObject.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "internal/UIRegistry.h"

namespace {

// One property's running choice: the highest priority wins, then the largest value.
struct Pick {
    float value;
    // Starts at the lowest int, so the first non-negative offer beats the initial value whatever
    // its priority.
    int priority = INT_MIN;
    void Offer(int p, float v) {
        // A negative offer leaves the priority alone too, so an element of lower priority can
        // still answer.
        if (v < 0.0f || p < priority) return;
        // Higher priority replaces even a larger value: offers of 50 at priority 0, then 30 and 40
        // at priority 1, end at 40.
        if (p > priority) {
            value = v;
            priority = p;
        } else if (v > value) {
            value = v;
        }
    }
};

// Same rule as Pick::Offer for a single getter; the two have to stay in step or GetSizes will
// disagree with the separate calls. defaultValue is returned when no element offers a value,
// whereas a null rect gives 0.
template <class Getter>
float LayoutProperty(const RectTransform* rect, Getter get, float defaultValue) {
    if (!rect || !rect->gameObject()) return 0.0f;
    float value = defaultValue;
    int maxPriority = INT_MIN;
    for (auto& c : rect->gameObject()->components()) {
        auto* e = ui_detail::As<ILayoutElement>(c.get(), ui_detail::UiKind::LayoutElement);
        if (!e || !Object::IsAlive(c.get())) continue;
        if (auto* b = ui_detail::As<Behaviour>(c.get(), ui_detail::UiKind::Behaviour); b && !b->isActiveAndEnabled())
            continue;
        const int priority = e->layoutPriority();
        // Checked before the getter runs, so an outranked element is not asked to compute its
        // size.
        if (priority < maxPriority) continue;
        const float prop = get(e);
        if (prop < 0.0f) continue;
        if (priority > maxPriority) {
            value = prop;
            maxPriority = priority;
        } else if (prop > value) {
            value = prop;
        }
    }
    return value;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return axis == 0 ? LayoutProperty(
                           rect, [](ILayoutElement* e) { return e->minWidth(); }, 0.0f)
                     : LayoutProperty(
                           rect, [](ILayoutElement* e) { return e->minHeight(); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    const float pref = axis == 0 ? LayoutProperty(
                                       rect, [](ILayoutElement* e) { return e->preferredWidth(); }, 0.0f)
                                 : LayoutProperty(
                                       rect, [](ILayoutElement* e) { return e->preferredHeight(); }, 0.0f);
    // With minimum 80 and preferred 50 the result is 80. This costs a second walk over the
    // components, which GetSizes avoids.
    return std::max(GetMinSize(rect, axis), pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return axis == 0 ? LayoutProperty(
                           rect, [](ILayoutElement* e) { return e->flexibleWidth(); }, 0.0f)
                     : LayoutProperty(
                           rect, [](ILayoutElement* e) { return e->flexibleHeight(); }, 0.0f);
}

void LayoutUtility::GetSizes(const RectTransform* rect, int axis, float& min, float& preferred, float& flexible) {
    // The zeros are the results for a null rect or an object without layout elements.
    Pick pMin{0.0f}, pPref{0.0f}, pFlex{0.0f};
    if (rect && rect->gameObject()) {
        for (auto& c : rect->gameObject()->components()) {
            auto* e = ui_detail::As<ILayoutElement>(c.get(), ui_detail::UiKind::LayoutElement);
            if (!e || !Object::IsAlive(c.get())) continue;
            if (auto* b = ui_detail::As<Behaviour>(c.get(), ui_detail::UiKind::Behaviour);
                b && !b->isActiveAndEnabled())
                continue;
            // One priority serves all three offers, but each Pick remembers its own winner.
            const int p = e->layoutPriority();
            pMin.Offer(p, axis == 0 ? e->minWidth() : e->minHeight());
            pPref.Offer(p, axis == 0 ? e->preferredWidth() : e->preferredHeight());
            pFlex.Offer(p, axis == 0 ? e->flexibleWidth() : e->flexibleHeight());
        }
    }
    min = pMin.value;
    // Raised to the minimum as in GetPreferredSize, so min <= preferred holds for callers that
    // interpolate between them.
    preferred = std::max(pMin.value, pPref.value);
    flexible = pFlex.value;
}
