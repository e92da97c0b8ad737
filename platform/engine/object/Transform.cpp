/*
 * Stores position, rotation and scale relative to the parent and works out world values by walking
 * up the parent chain on each read. World setters convert into the parent's space and end in the
 * local setters, which call MarkChanged to notify the whole subtree. The parent pointer and the
 * parent's child list describe the same link from both ends, so code that changes one must change
 * the other. Scene membership and active state also follow the parent, and SetParent updates both.
 */
#include "engine/object/Transform.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "internal/EngineState.h"

namespace {
Vector3 Scale3(const Vector3& a, const Vector3& b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
// A zero scale has no inverse, so that axis becomes 0 instead of infinity or NaN.
Vector3 DivScale(const Vector3& a, const Vector3& b) {
    auto d = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    return Vector3(d(a.x, b.x), d(a.y, b.y), d(a.z, b.z));
}
}  // namespace

// Descendants are notified too, because their world values depend on this transform although their
// local ones have not changed.
void Transform::MarkChanged() {
    hasChanged_ = true;
    OnTransformChanged();
    for (Transform* c : children_) c->MarkChanged();
}

void Transform::SetLocalPosition(const Vector3& v) {
    localPosition_ = v;
    MarkChanged();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalising here stops rounding error from building up over repeated Rotate calls.
    localRotation_ = Quaternion::Normalize(q);
    MarkChanged();
}
void Transform::SetLocalScale(const Vector3& v) {
    localScale_ = v;
    MarkChanged();
}
Vector3 Transform::localEulerAngles() const { return localRotation_.eulerAngles(); }
void Transform::SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
void Transform::SetPosition(const Vector3& v) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(v) : v); }
Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }
void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}
Vector3 Transform::eulerAngles() const { return rotation().eulerAngles(); }
void Transform::SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
// The order does not affect the result, since position does not depend on this transform's own
// rotation. The subtree is notified twice.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}
// Multiplies scales axis by axis and ignores rotation, so it is approximate when a rotated child
// sits under a parent with unequal scales.
Vector3 Transform::lossyScale() const { return parent_ ? Scale3(parent_->lossyScale(), localScale_) : localScale_; }

Vector3 Transform::forward() const { return rotation() * Vector3::forward; }
Vector3 Transform::right() const { return rotation() * Vector3::right; }
Vector3 Transform::up() const { return rotation() * Vector3::up; }
void Transform::SetForward(const Vector3& v) { SetRotation(Quaternion::LookRotation(v)); }

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}
Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

// Scales, rotates, then moves, and passes the result up to the parent. With no rotation or parent,
// scale 2 and position (1,0,0), the point (3,0,0) becomes (7,0,0).
Vector3 Transform::TransformPoint(const Vector3& p) const {
    Vector3 local = localRotation_ * Scale3(localScale_, p) + localPosition_;
    return parent_ ? parent_->TransformPoint(local) : local;
}
// Undoes TransformPoint in reverse, starting from the outermost parent: (7,0,0) becomes (6,0,0)
// and then (3,0,0) again.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    return DivScale(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
// Like TransformPoint without the positions. Scale still applies here, unlike in
// TransformDirection.
Vector3 Transform::TransformVector(const Vector3& v) const {
    Vector3 local = localRotation_ * Scale3(localScale_, v);
    return parent_ ? parent_->TransformVector(local) : local;
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
    return DivScale(Quaternion::Inverse(localRotation_) * inParent, localScale_);
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
    if (relativeTo == Space::World)
        SetPosition(position() + delta);
    else
        SetPosition(position() + TransformDirection(delta));
}
// Multiplying on the right turns about the object's own axes; multiplying the world rotation on
// the left turns about the world's.
void Transform::Rotate(const Vector3& euler, Space relativeTo) {
    Quaternion r = Quaternion::Euler(euler);
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}
void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    Quaternion r = Quaternion::AngleAxis(angle, axis);
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    Quaternion r = Quaternion::AngleAxis(angle, axis);
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}
void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    Vector3 dir = worldPosition - position();
    // A target at practically the same position gives no direction, so the rotation is left alone.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}
void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
    if (target) LookAt(target->position(), worldUp);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent == this || (newParent && newParent->IsChildOf(this))) return;  // no cycles
    // The world pose must be read before parent_ changes, because these getters walk the old
    // parent chain.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    if (parent_) {
        // The child goes last among its new siblings. Detaching to no parent skips this block, so
        // the object keeps its current scene.
        parent_->children_.push_back(this);
        // A child lives in its parent's scene.
        engine_detail::MoveToScene(gameObject(), EngineAccess::sceneHandle(parent_->gameObject()));
    }
    // Local values are solved against the new parent so that the world pose holds; an axis where
    // the parent's scale is 0 gets local scale 0. Without the flag the local values stay and the
    // object may jump.
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
        localRotation_ = parent_ ? Quaternion::Normalize(Quaternion::Inverse(parent_->rotation()) * wr) : wr;
        localScale_ = parent_ ? DivScale(ws, parent_->lossyScale()) : ws;
    }
    MarkChanged();
    OnParentChanged();
    if (gameObject()) {
        GameObject* p = parent_ ? parent_->gameObject() : nullptr;
        // A root counts as having an active parent, so its own state decides.
        EngineAccess::UpdateActive(gameObject(), p ? p->activeInHierarchy() : true);
    }
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return engine_detail::RootSiblingIndex(this);
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// Does nothing for roots, which have no child list to reorder. The index applies after removal: in
// A, B, C, moving A to 1 gives B, A, C.
void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
    parent_->OnTransformChanged();  // layouts depend on child order
}
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
// The size is one past the last slot once this child is removed; SetSiblingIndex clamps it to the
// end.
void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? static_cast<int>(parent_->children_.size()) : 0); }

bool Transform::IsChildOf(const Transform* p) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == p) return true;
    return false;
}

// Matches one direct child per path segment and takes the first with that name, without
// backtracking. If two children are called "a" and only the second has a "b", "a/b" returns null.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject() && c->gameObject()->name() == part && !c->gameObject()->IsDestroyPending()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur);
}

void Transform::DetachChildren() {
    // Works on a copy because SetParent erases from children_ during the loop.
    auto kids = children_;
    for (Transform* c : kids) c->SetParent(nullptr, true);
}

// Takes over the other transform's place in the hierarchy, leaving it with no parent and no
// children. Nothing is notified.
void Transform::CopyFrom(Transform& other) {
    localPosition_ = other.localPosition_;
    localRotation_ = other.localRotation_;
    localScale_ = other.localScale_;
    parent_ = other.parent_;
    children_ = std::move(other.children_);
    other.children_.clear();
    if (parent_)
        for (auto& c : parent_->children_)
            if (c == &other) c = this;
    // The children still point at the old transform and must be redirected here.
    for (Transform* c : children_) c->parent_ = this;
    other.parent_ = nullptr;
}
