/*
 * Keeps root canvases fitted to the screen and flattens the canvas hierarchy into a list of
 * graphics in draw order. Canvases sit in a shared registry from construction to destruction. A
 * PreRender hook resizes the roots and then rebuilds layouts, and a change of resolution resizes
 * them at once. For drawing, the sorted canvases are walked one after another, each walk carrying
 * group alpha, raycast blocking and clipping down to the children. Disabled canvases count as
 * absent when looking for a root or sorting parent.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/object/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "internal/UIRegistry.h"

namespace ui_detail {

// Built on first use, so a canvas constructed early still finds a registry.
UIRegistry& Registry() {
    static UIRegistry r;
    return r;
}

// Before the engine is initialized this returns without setting the flag, so a later canvas or
// ForceUpdateCanvases tries again. The shutdown hook clears the flag and the listener, which lets
// the hooks be added anew after another initialization.
void EnsureFrameHooks() {
    UIRegistry& r = Registry();
    if (r.hooked || !Engine::IsInitialized()) return;
    r.hooked = true;
    Engine::AddStageHook(FrameStage::PreRender, [] { UpdateCanvases(); });
    r.screenListener = Screen::resolutionChanged().AddListener([](int, int) { UpdateCanvasSizes(); });
    Engine::AddShutdownHook([] {
        UIRegistry& reg = Registry();
        reg.hooked = false;
        if (reg.screenListener) Screen::resolutionChanged().RemoveListener(reg.screenListener);
        reg.screenListener = 0;
    });
}

void UpdateCanvasSizes() {
    auto canvases = Registry().canvases;  // a resize hook could add a canvas
    for (Canvas* c : canvases)
        if (Object::IsAlive(c) && c->isActiveAndEnabled() && c->isRootCanvas()) c->UpdateRootRect();
}

void UpdateCanvases() {
    UIRegistry& r = Registry();
    // A ForceUpdateCanvases made during a resize or layout rebuild ends here instead of recursing.
    if (r.updating) return;
    r.updating = true;
    // Root rects come first, so layouts are computed against the current screen size.
    UpdateCanvasSizes();
    RebuildAllLayouts();
    r.updating = false;
}

}  // namespace ui_detail

using namespace ui_detail;

namespace {

Canvas* EnabledCanvasOn(const GameObject* go) {
    for (Canvas* c : go->GetComponents<Canvas>())
        if (c->enabled()) return c;
    return nullptr;
}

GameObject* ParentObject(const GameObject* go) {
    Transform* p = go->transform() ? go->transform()->parent() : nullptr;
    return p ? p->gameObject() : nullptr;
}

// Disjoint inputs give an empty rect, not a negative one: x ranges 0..10 and 20..30 yield 20..20.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// What a parent hands to its children. It is passed by value, so changes made for one subtree
// never reach its siblings. clip has meaning only while clipped is true.
struct WalkState {
    CanvasGroup::State group;
    bool clipped = false;
    Rect clip;
};

// Depth first, parent before children and children in order, so later items belong on top of
// earlier ones. An inactive object ends the walk for its whole subtree.
void Collect(Transform* t, const Matrix4x4& parentWorld, Canvas* sortCanvas, Canvas* nearest, bool worldSpace,
             WalkState state, std::vector<UIDrawItem>& out) {
    GameObject* go = t->gameObject();
    if (!go || !Object::IsAlive(go) || !go->activeInHierarchy()) return;
    // One look at the components; this walk runs every frame.
    Canvas* canvas = nullptr;
    Mask* mask = nullptr;
    RectMask2D* rectMask = nullptr;
    bool hasGraphic = false;
    for (auto& c : go->components()) {
        Component* comp = c.get();
        if (comp == t || !Object::IsAlive(comp)) continue;
        if (As<Graphic>(comp, UiKind::Graphic)) {
            hasGraphic = true;
        } else if (auto* g = As<CanvasGroup>(comp, UiKind::CanvasGroup)) {
            if (!g->enabled()) continue;
            // The reset must precede the multiplication: with parent alpha 0.5 and own alpha 0.8
            // the result is 0.8, where without the reset it would be 0.4.
            if (g->ignoreParentGroups()) state.group = CanvasGroup::State{};
            state.group.alpha *= g->alpha();
            state.group.interactable = state.group.interactable && g->interactable();
            state.group.blocksRaycasts = state.group.blocksRaycasts && g->blocksRaycasts();
        } else if (auto* cv = As<Canvas>(comp, UiKind::Canvas)) {
            if (!canvas && cv->enabled()) canvas = cv;
        } else if (auto* m = As<Mask>(comp, UiKind::Mask)) {
            if (!mask) mask = m;
        } else if (auto* m2 = As<RectMask2D>(comp, UiKind::RectMask2D)) {
            if (!rectMask && m2->enabled()) rectMask = m2;
        }
    }
    if (canvas) {
        // The canvas that started this pass may itself override sorting, so it is exempt;
        // otherwise its own pass would stop at once.
        if (canvas != sortCanvas && canvas->overrideSorting()) return;  // drawn in its own pass
        nearest = canvas;
    }
    const Matrix4x4 world = parentWorld * Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
    auto* rt = dynamic_cast<RectTransform*>(t);
    // An object with a plain Transform adds no items or clipping, but its children are still
    // walked.
    if (rt) {
        const bool masking = mask && mask->MaskEnabled();
        Vector3 corners[4];
        rt->GetLocalCorners(corners);
        for (Vector3& p : corners) p = world.MultiplyPoint3x4(p);
        if (hasGraphic) {
            // A second loop, because a CanvasGroup, Canvas or Mask may come after the graphic in
            // the component list and must already be accounted for.
            for (auto& c : go->components()) {
                auto* g = As<Graphic>(c.get(), UiKind::Graphic);
                if (!g || !Object::IsAlive(g) || !g->enabled()) continue;
                UIDrawItem item;
                item.graphic = g;
                item.canvas = nearest;
                item.sortCanvas = sortCanvas;
                item.sortingOrder = sortCanvas->renderSortingOrder();
                item.worldSpace = worldSpace;
                for (int i = 0; i < 4; ++i) item.corners[i] = corners[i];
                Color col = g->color() * g->tintColor();
                item.groupAlpha = state.group.alpha;
                col.a *= state.group.alpha;
                item.color = col;
                item.clipped = state.clipped;
                item.clipRect = state.clip;
                // A mask graphic that should not show stays in the list, marked invisible.
                item.visible = !(masking && mask->graphic() == g && !mask->showMaskGraphic());
                item.blocksRaycasts = state.group.blocksRaycasts;
                out.push_back(item);
            }
        }
        // Runs after this object's own graphics were added, so its masks clip only its
        // descendants. Nested clips intersect.
        auto clipWith = [&](const Rect& r) {
            state.clip = state.clipped ? Intersect(state.clip, r) : r;
            state.clipped = true;
        };
        if (rectMask) clipWith(rectMask->canvasRect());
        if (masking) {
            // The clip is the axis-aligned box around the corners, so a 100 by 100 mask turned by
            // 45 degrees clips to about 141 by 141.
            float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
            for (const Vector3& p : corners) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            clipWith(Rect::MinMaxRect(x0, y0, x1, y1));
        }
    }
    for (Transform* child : t->children())
        if (Object::IsAlive(child)) Collect(child, world, sortCanvas, nearest, worldSpace, state, out);
}

}  // namespace

Canvas::Canvas() {
    Registry().canvases.push_back(this);
    EnsureFrameHooks();
}
Canvas::~Canvas() { Unregister(Registry().canvases, this); }

void Canvas::Awake() {
    // Every canvas needs a RectTransform; a plain one is swapped (children and place are kept).
    if (!dynamic_cast<RectTransform*>(transform()))
        gameObject()->AddComponent<RectTransform>()->ForceUpdateRectTransforms();
    UpdateRootRect();
}

void Canvas::OnEnable() { UpdateRootRect(); }

void Canvas::SetRenderMode(RenderMode mode) {
    renderMode_ = mode;
    UpdateRootRect();
}

void Canvas::SetSortingOrder(int order) { sortingOrder_ = order; }

// Only enabled canvases above count, so disabling a parent canvas can turn a nested one into a
// root.
bool Canvas::isRootCanvas() const {
    if (!gameObject()) return true;
    for (GameObject* g = ParentObject(gameObject()); g; g = ParentObject(g))
        if (EnabledCanvasOn(g)) return false;
    return true;
}

// Does not stop at the first hit: the last enabled canvas found, the topmost, wins.
Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    if (!gameObject()) return const_cast<Canvas*>(root);
    for (GameObject* g = ParentObject(gameObject()); g; g = ParentObject(g))
        if (Canvas* c = EnabledCanvasOn(g)) root = c;
    return const_cast<Canvas*>(root);
}

// Nested canvases report the factor of their root; their own stored one is ignored.
float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    return root == this ? scaleFactor_ : root->scaleFactor_;
}

// The lower bound keeps the division by the factor in UpdateRootRect finite; zero, negative and
// NaN input all end up at 1e-4. On a root canvas an active CanvasScaler overwrites the value
// straight away.
void Canvas::SetScaleFactor(float factor) {
    scaleFactor_ = factor > 1e-4f ? factor : 1e-4f;
    UpdateRootRect();
}

// Climbs to the nearest canvas that overrides sorting, or to the topmost enabled one if none does.
Canvas* Canvas::sortingCanvas() const {
    if (overrideSorting_ || !gameObject()) return const_cast<Canvas*>(this);
    for (GameObject* g = ParentObject(gameObject()); g; g = ParentObject(g))
        if (Canvas* c = EnabledCanvasOn(g)) return c->sortingCanvas();
    return const_cast<Canvas*>(this);
}

int Canvas::renderSortingOrder() const { return sortingCanvas()->sortingOrder_; }

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

// Sizes the rect in canvas units and scales it back up to pixels: a 1920 by 1080 screen with
// factor 2 gives a 960 by 540 rect at scale 2. This runs every frame, so scale, rotation and
// position are written only when they differ.
void Canvas::UpdateRootRect() {
    if (!gameObject() || renderMode_ == RenderMode::WorldSpace || !isRootCanvas()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled()) {
        const float s =
            scaler->ComputeScaleFactor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
        scaleFactor_ = s > 1e-4f ? s : 1e-4f;
    }
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    const float s = scaleFactor_;
    if (!(rt->localScale() == Vector3(s, s, 1.0f))) rt->SetLocalScale(Vector3(s, s, 1.0f));
    if (!(rt->localRotation() == Quaternion::identity)) rt->SetLocalRotation(Quaternion::identity);
    rt->SetLayout(Vector2::zero, Vector2::zero, Vector2(0.5f, 0.5f), rt->anchoredPosition(), Vector2(w / s, h / s));
    // The centre of the screen, wherever the canvas object hangs.
    const Vector3 centre(w * 0.5f, h * 0.5f, 0.0f);
    // Position goes last, since the scale and layout changes above can move the rect.
    if (!(rt->position() == centre)) rt->SetPosition(centre);
}

void Canvas::ForceUpdateCanvases() {
    EnsureFrameHooks();
    UpdateCanvases();
}

// The live registry, disabled canvases included. Creating or destroying a canvas while iterating
// over it invalidates the iteration.
const std::vector<Canvas*>& Canvas::allCanvases() { return Registry().canvases; }

// World space canvases come first, then ascending sorting order, with ties in registration order.
// Nested canvases without overrideSorting are left out, because the walk of the canvas above them
// collects their graphics.
std::vector<Canvas*> Canvas::SortedCanvases() {
    struct Entry {
        Canvas* canvas;
        bool world;
        int order;
        size_t index;
    };
    std::vector<Entry> entries;
    const auto& all = Registry().canvases;
    for (size_t i = 0; i < all.size(); ++i) {
        Canvas* c = all[i];
        if (!Object::IsAlive(c) || !c->isActiveAndEnabled()) continue;
        if (!c->isRootCanvas() && !c->overrideSorting()) continue;
        // World space is decided by the root's mode, while the order is the canvas's own.
        entries.push_back({c, c->rootCanvas()->renderMode() == RenderMode::WorldSpace, c->sortingOrder(), i});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.world != b.world) return a.world;
        if (a.order != b.order) return a.order < b.order;
        return a.index < b.index;
    });
    std::vector<Canvas*> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.push_back(e.canvas);
    return out;
}

std::vector<UIDrawItem> Canvas::BuildDrawList() {
    std::vector<UIDrawItem> out;
    for (Canvas* c : SortedCanvases()) {
        WalkState state;
        // The walk starts at the canvas itself, so the effect of groups above it has to be fetched
        // here. Clipping is not carried over: each pass starts unclipped.
        if (GameObject* p = ParentObject(c->gameObject())) state.group = CanvasGroup::StateAt(p);
        const bool world = c->rootCanvas()->renderMode() == RenderMode::WorldSpace;
        Transform* parent = c->transform()->parent();
        Collect(c->transform(), parent ? parent->localToWorldMatrix() : Matrix4x4::identity, c, c, world, state, out);
    }
    return out;
}
