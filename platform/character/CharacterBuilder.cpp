/*
 * Assembles a player object from physics, animation and movement components, and can give it a
 * camera. Build comes first; AddCamera takes its result, links rig and character in both
 * directions, and places the view at once.
 */
#include "character/CharacterBuilder.h"

#include "character/Animator.h"
#include "character/ThirdPersonCamera.h"
#include "character/ThirdPersonCharacter.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "physics/CapsuleCollider.h"
#include "physics/LayerMask.h"
#include "physics/Rigidbody.h"

GameObject* CharacterBuilder::Build(const std::string& name, const Vector3& position) {
    GameObject* go = GameObject::Create(name);
    const int layer = LayerMask::NameToLayer("Character");
    go->SetLayer(layer >= 0 ? layer : 0);
    go->SetTag("Player");
    go->transform()->SetPosition(position);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.35f);
    capsule->SetHeight(1.8f);
    // Half of the 1.8 height, so the capsule's bottom sits at the object's origin and the given
    // position is where the feet go.
    capsule->SetCenter(Vector3(0, 0.9f, 0));
    capsule->SetFriction(0.0f);  // the character's own motor does the stopping
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(70.0f);
    rb->SetConstraints(FreezeRotation);
    go->AddComponent<Animator>();
    go->AddComponent<ThirdPersonCharacter>();
    return go;
}

ThirdPersonCamera* CharacterBuilder::AddCamera(GameObject* character) {
    GameObject* rig = GameObject::Create(character->name() + "-Camera");
    auto* cam = rig->AddComponent<ThirdPersonCamera>();
    GameObject* view = GameObject::Create("Camera", rig->transform());
    view->AddComponent<Camera>();
    // The target has to be set before Snap, which returns without moving anything when there is
    // none.
    cam->SetTarget(character->transform());
    if (auto* tp = character->GetComponent<ThirdPersonCharacter>()) tp->SetCamera(cam);
    cam->Snap();
    return cam;
}
