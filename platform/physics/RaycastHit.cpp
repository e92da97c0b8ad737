/*
 * Resolves the body and the transform behind a hit; both lookups give null when there is no
 * collider.
 */
#include "physics/RaycastHit.h"

#include "engine/object/GameObject.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

Transform* RaycastHit::transform() const {
    if (Rigidbody* rb = rigidbody()) return rb->transform();
    return collider ? collider->transform() : nullptr;
}
