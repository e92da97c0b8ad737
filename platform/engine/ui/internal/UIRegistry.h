#pragma once
// State and helpers shared by the UI's own .cpp files. Not part of the public interface.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/Object.h"

class Canvas;
class RectTransform;

namespace ui_detail {

struct UIRegistry {
    std::vector<Canvas*> canvases;              // every live Canvas, creation order
    std::vector<Behaviour*> layoutControllers;  // LayoutGroups and ContentSizeFitters
    bool hooked = false;                        // frame hooks registered for this engine session
    int screenListener = 0;
    bool updating = false;
};

UIRegistry& Registry();

// Registers the PreRender hook (canvas sizes, then layout) once per engine session.
void EnsureFrameHooks();
// Resizes every root canvas and rebuilds every layout.
void UpdateCanvases();
void UpdateCanvasSizes();
void RebuildAllLayouts();
// Rebuilds the layout subtree `rect` belongs to (from its topmost layout-driving ancestor).
void RebuildLayoutAround(RectTransform* rect);

// --- component kinds ------------------------------------------------------------------------------
// The per-frame walks (draw list, layout) ask every component "are you a Graphic, a layout element...".
// dynamic_cast answers slowly, cross-casts to interfaces most of all, so the answer is worked out once
// per concrete type: for each kind, the offset from the Component base to that base within the type
// (fixed for a given most-derived type), or kNotOfKind.
enum class UiKind : int {
    Graphic,
    CanvasGroup,
    Canvas,
    Mask,
    RectMask2D,
    LayoutElement,
    LayoutController,
    LayoutSelfController,
    LayoutGroup,
    LayoutIgnorer,
    Behaviour,
    Count,
};
inline constexpr std::ptrdiff_t kNotOfKind = PTRDIFF_MIN;

struct KindOffsets {
    std::ptrdiff_t offset[static_cast<int>(UiKind::Count)];
};
const KindOffsets& KindsOf(const Component* c);

// `c` as the kind's type, or nullptr.
template <class T>
T* As(Component* c, UiKind kind) {
    if (!c) return nullptr;
    const std::ptrdiff_t off = KindsOf(c).offset[static_cast<int>(kind)];
    return off == kNotOfKind ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + off);
}

template <class T>
void Unregister(std::vector<T*>& list, T* item) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == item) {
            list.erase(it);
            return;
        }
}

// --- event dispatch -------------------------------------------------------------------------------

// The active, enabled components of `go` implementing T, with their lives (a handler may destroy one).
template <class T>
std::vector<std::pair<T*, std::shared_ptr<ObjectLife>>> HandlersOn(GameObject* go) {
    std::vector<std::pair<T*, std::shared_ptr<ObjectLife>>> out;
    if (!go || !Object::IsAlive(go) || !go->activeInHierarchy()) return out;
    for (auto& c : go->components()) {
        Component* comp = c.get();
        if (!Object::IsAlive(comp)) continue;
        T* h = dynamic_cast<T*>(comp);
        if (!h) continue;
        if (auto* b = dynamic_cast<Behaviour*>(comp); b && !b->isActiveAndEnabled()) continue;
        out.emplace_back(h, comp->Life());
    }
    return out;
}

// Calls `fn` on every handler of `go`; true when there was one.
template <class T, class F>
bool Execute(GameObject* go, F&& fn) {
    auto handlers = HandlersOn<T>(go);
    for (auto& [h, life] : handlers)
        if (life && life->object) fn(h);
    return !handlers.empty();
}

// The first object from `go` up that has a handler for T.
template <class T>
GameObject* GetEventHandler(GameObject* go) {
    for (GameObject* g = go; g && Object::IsAlive(g);) {
        if (!HandlersOn<T>(g).empty()) return g;
        Transform* p = g->transform() ? g->transform()->parent() : nullptr;
        g = p ? p->gameObject() : nullptr;
    }
    return nullptr;
}

// Executes on the first object from `go` up that has a handler for T; returns that object.
template <class T, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& fn) {
    GameObject* target = GetEventHandler<T>(go);
    if (target) Execute<T>(target, fn);
    return target;
}

}  // namespace ui_detail
