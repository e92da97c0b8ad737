#pragma once
// A contact that began this physics step, as seen from one of the two objects.
#include <vector>

#include "engine/math/Vector3.h"

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point;
    // Points from the other object towards this one.
    Vector3 normal;
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    // The other side.
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;    // null for a static collider
    GameObject* gameObject = nullptr;  // the rigidbody's object when there is one, else the collider's
    Transform* transform = nullptr;
    // Velocity of this side minus the other's, at the first contact.
    Vector3 relativeVelocity;
    // Total impulse the solver applied over the contacts, from the other side onto this one.
    Vector3 impulse;
    std::vector<ContactPoint> contacts;
};
