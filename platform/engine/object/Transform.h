#pragma once
// Position, rotation and scale of a game object, and its place in the hierarchy.
// World values are computed from the parent chain on demand.
#include <string>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/object/Component.h"

enum class Space { World, Self };

class Transform : public Component {
public:
    Transform() = default;
    ~Transform() override = default;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& v);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& v);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& euler);

    Vector3 position() const;
    void SetPosition(const Vector3& v);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& euler);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 lossyScale() const;

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    void SetForward(const Vector3& v);

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vector3& euler, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up);
    void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up);

    // Hierarchy. A null parent makes this a root of its game object's scene.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    bool IsChildOf(const Transform* parent) const;
    // A child by name, or by a path of names separated by '/'.
    Transform* Find(const std::string& path) const;
    void DetachChildren();

    // Set by every change of this transform or one of its parents; cleared by whoever reads it.
    bool hasChanged() const { return hasChanged_; }
    void SetHasChanged(bool v) { hasChanged_ = v; }

protected:
    // Called after the local values or the parent changed (RectTransform relayouts, physics follows).
    virtual void OnTransformChanged() {}
    virtual void OnParentChanged() {}
    // Called when this transform has become its object's transform (at creation or replacing another).
    virtual void OnBecameTransform() {}

private:
    friend class GameObject;
    friend struct EngineAccess;
    void MarkChanged();
    void CopyFrom(Transform& other);  // used when a plain transform is swapped for a RectTransform

    Vector3 localPosition_ = Vector3(0, 0, 0);
    Quaternion localRotation_ = Quaternion(0, 0, 0, 1);
    Vector3 localScale_ = Vector3(1, 1, 1);
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    bool hasChanged_ = true;
};
