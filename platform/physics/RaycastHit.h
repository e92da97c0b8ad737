#pragma once
// What a ray or sphere query hit.
#include "engine/math/Vector3.h"

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Collider* collider = nullptr;

    // The hit collider's rigidbody (its own or a parent's), else null.
    Rigidbody* rigidbody() const;
    // The rigidbody's transform when there is one, else the collider's.
    Transform* transform() const;
};
