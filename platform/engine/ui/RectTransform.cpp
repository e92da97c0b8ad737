/*
 * Keeps three things in step: the anchored values, the Transform's local position and the cached
 * rect. Setters first call SyncFromLocal to absorb an outside move, then change their value and
 * call Apply, which writes the position and passes a changed rect on to the children. written_
 * tells an outside move from our own, and applying_ silences the change hook during our own
 * writes. Reading anchoredPosition also syncs, which is why that state is mutable.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"

namespace {
// Exact comparison on purpose: with a tolerance, a small outside move would go unnoticed.
bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
}  // namespace

RectTransform* RectTransform::parentRectTransform() const { return dynamic_cast<RectTransform*>(parent()); }

Rect RectTransform::parentRect() const {
    if (RectTransform* p = parentRectTransform()) return p->rect();
    return Rect();
}

// The point anchoredPosition is measured from: the pivot's share of the way between the anchors.
// Parent x -100 and width 200, anchors 0.25 and 0.75, pivot 0 give -100 + 50 = -50.
Vector2 RectTransform::AnchorReference() const {
    const Rect pr = parentRect();
    const Vector2 a(anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                    anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y);
    return Vector2(pr.x + pr.width * a.x, pr.y + pr.height * a.y);
}

Rect RectTransform::ComputeRect() const {
    const Rect pr = parentRect();
    // Parent width 200 with anchors 0 and 1 and sizeDelta -20 gives 180; at pivot 0.5 the rect
    // then starts at -90. With both anchors on one point the parent's size drops out.
    const Vector2 size(pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                       pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y);
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

void RectTransform::SyncFromLocal() const {
    const Vector3 lp = localPosition();
    // Nobody moved the transform since the last write, so the stored anchored position still
    // holds, even if the parent's rect has changed meanwhile.
    if (Same(lp, written_)) return;
    // Uses the current anchors, pivot and parent rect, so callers must sync before they change any
    // of these.
    const Vector2 ref = AnchorReference();
    anchoredPosition_ = Vector2(lp.x - ref.x, lp.y - ref.y);
    written_ = lp;
}

void RectTransform::Apply() {
    SyncFromLocal();
    const Vector3 lp = localPosition();
    const Vector2 ref = AnchorReference();
    const Vector3 target(ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, lp.z);
    // Set before the write, so code that reads anchoredPosition during SetLocalPosition sees no
    // outside move.
    written_ = target;
    if (!Same(lp, target)) {
        applying_ = true;
        SetLocalPosition(target);
        applying_ = false;
    }
    const Rect r = ComputeRect();
    // Children depend on this rect but not on its position, so a plain move stops here. lastRect_
    // is stored first because the children read it through parentRect.
    if (r != lastRect_) {
        lastRect_ = r;
        auto kids = children();  // copy: nothing here reparents, but stay safe
        for (Transform* c : kids)
            if (auto* rc = dynamic_cast<RectTransform*>(c)) rc->Apply();
    }
}

void RectTransform::ForceUpdateRectTransforms() {
    SyncFromLocal();
    // Refreshing the cache first keeps Apply from cascading; the loop below then visits each
    // RectTransform child once, whether or not the rect changed. A plain Transform child ends the
    // descent.
    lastRect_ = ComputeRect();
    Apply();
    auto kids = children();
    for (Transform* c : kids)
        if (auto* rc = dynamic_cast<RectTransform*>(c)) rc->ForceUpdateRectTransforms();
}

void RectTransform::OnTransformChanged() {
    if (!applying_) SyncFromLocal();
}

// If reparenting rewrote the local position, Apply converts it against the new parent's rect;
// otherwise the anchored values stay and the position follows them.
void RectTransform::OnParentChanged() { Apply(); }

void RectTransform::SetAnchorMin(const Vector2& v) {
    if (Same(v, anchorMin_)) return;
    // A pending outside move must be converted with the old anchors; after the assignment it would
    // yield a different anchored position. The other anchor and pivot setters sync here for the
    // same reason.
    SyncFromLocal();
    anchorMin_ = v;
    Apply();
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    if (Same(v, anchorMax_)) return;
    SyncFromLocal();
    anchorMax_ = v;
    Apply();
}
void RectTransform::SetPivot(const Vector2& v) {
    if (Same(v, pivot_)) return;
    SyncFromLocal();
    pivot_ = v;
    Apply();
}
Vector2 RectTransform::anchoredPosition() const {
    SyncFromLocal();
    return anchoredPosition_;
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    // Comes before the comparison, unlike in the other setters, because the stored value itself
    // may be out of date.
    SyncFromLocal();
    if (Same(v, anchoredPosition_)) return;
    anchoredPosition_ = v;
    Apply();
}
Vector3 RectTransform::anchoredPosition3D() const {
    const Vector2 a = anchoredPosition();
    return Vector3(a.x, a.y, localPosition().z);
}
void RectTransform::SetAnchoredPosition3D(const Vector3& v) {
    SyncFromLocal();
    anchoredPosition_ = Vector2(v.x, v.y);
    const Vector3 lp = localPosition();
    if (lp.z != v.z) {
        // Write z through the transform, then let Apply place x/y.
        applying_ = true;
        SetLocalPosition(Vector3(lp.x, lp.y, v.z));
        applying_ = false;
        // Without this, the sync at the start of Apply would take the z write for an outside move
        // and overwrite the new anchoredPosition_.
        written_ = localPosition();
    }
    Apply();
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    if (Same(v, sizeDelta_)) return;
    SyncFromLocal();
    sizeDelta_ = v;
    Apply();
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one - pivot_);
}
// Moves the lower-left corner and leaves the upper-right one in place. Size 100, pivot 0.5,
// position 0 span -50 to 50; setting -30 gives offset 20, size 80 and position 10, so -30 to 50.
void RectTransform::SetOffsetMin(const Vector2& v) {
    SyncFromLocal();
    const Vector2 offset = v - (anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_));
    sizeDelta_ -= offset;
    anchoredPosition_ += Vector2::Scale(offset, Vector2::one - pivot_);
    Apply();
}
void RectTransform::SetOffsetMax(const Vector2& v) {
    SyncFromLocal();
    const Vector2 offset = v - (anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one - pivot_));
    sizeDelta_ += offset;
    // The pivot's share of the growth keeps the lower-left corner fixed: in the same example,
    // setting 70 gives size 120 and position 10, so -50 to 70.
    anchoredPosition_ += Vector2::Scale(offset, pivot_);
    Apply();
}

void RectTransform::SetLayout(const Vector2& aMin, const Vector2& aMax, const Vector2& piv, const Vector2& pos,
                              const Vector2& size) {
    SyncFromLocal();
    // A layout pass that changes nothing ends here, without touching the transform or the
    // children.
    if (Same(aMin, anchorMin_) && Same(aMax, anchorMax_) && Same(piv, pivot_) && Same(pos, anchoredPosition_) &&
        Same(size, sizeDelta_))
        return;
    anchorMin_ = aMin;
    anchorMax_ = aMax;
    pivot_ = piv;
    anchoredPosition_ = pos;
    sizeDelta_ = size;
    Apply();
}

void RectTransform::GetLocalCorners(Vector3 (&corners)[4]) const {
    const Rect r = rect();
    corners[0] = Vector3(r.xMin(), r.yMin(), 0);
    corners[1] = Vector3(r.xMin(), r.yMax(), 0);
    corners[2] = Vector3(r.xMax(), r.yMax(), 0);
    corners[3] = Vector3(r.xMax(), r.yMin(), 0);
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
    GetLocalCorners(corners);
    for (auto& c : corners) c = TransformPoint(c);
}

Rect RectTransform::worldRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    // Rotation or negative scale can put any corner at an extreme, so all four are compared.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const Rect pr = parentRect();
    const float parentSize = i == 0 ? pr.width : pr.height;
    Vector2 sd = sizeDelta_;
    // Removes the part the anchors already supply: size 150 in a parent 200 wide with anchors 0
    // and 1 needs a sizeDelta of -50.
    sd[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    SyncFromLocal();
    Vector2 aMin = anchorMin_, aMax = anchorMax_, sd = sizeDelta_, pos = anchoredPosition_;
    aMin[i] = anchor;
    aMax[i] = anchor;
    sd[i] = size;
    // From the right edge, inset 10, size 40 and pivot 0.5 give -10 - 20 = -30; from the left edge
    // the same numbers give 30. The other axis keeps its anchors, position and size.
    pos[i] = fromEnd ? -inset - size * (1.0f - pivot_[i]) : inset + size * pivot_[i];
    SetLayout(aMin, aMax, pivot_, pos, sd);
}

bool RectTransform::ScreenPointToLocalPoint(const Vector2& screenPoint, Vector2& localPoint) const {
    const Vector3 origin = position();
    const Vector3 normal = rotation() * Vector3::forward;
    // The plane is parallel to the view axis and the division by normal.z below would blow up;
    // localPoint is left untouched.
    if (std::fabs(normal.z) < 1e-6f) return false;
    // The point on the rect's plane straight "below" the screen point (orthographic view along z).
    const float z =
        origin.z - ((screenPoint.x - origin.x) * normal.x + (screenPoint.y - origin.y) * normal.y) / normal.z;
    const Vector3 local = InverseTransformPoint(Vector3(screenPoint.x, screenPoint.y, z));
    localPoint = Vector2(local.x, local.y);
    // localPoint is already written when this returns false, so its value counts only on true.
    return std::isfinite(local.x) && std::isfinite(local.y);
}

bool RectTransform::ContainsScreenPoint(const Vector2& screenPoint) const {
    Vector2 p;
    if (!ScreenPointToLocalPoint(screenPoint, p)) return false;
    const Rect r = rect();
    // Inclusive edges: a tap exactly on the border of a button still hits it.
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

GameObject* CreateUIObject(const std::string& name, Transform* parent) {
    // Ownership of the RectTransform goes to GameObject::Create.
    return GameObject::Create(name, parent, std::make_unique<RectTransform>());
}
