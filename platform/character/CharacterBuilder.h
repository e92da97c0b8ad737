#pragma once
// Builds a walking character: a capsule (1.8 m, radius 0.35) on a 70 kg Rigidbody on the "Character"
// layer, tagged "Player", with an Animator and a ThirdPersonCharacter; optionally its camera rig
// (ThirdPersonCamera with a Camera) as a separate root object.
#include <string>

#include "engine/math/Vector3.h"

class GameObject;
class ThirdPersonCamera;

class CharacterBuilder {
public:
    static GameObject* Build(const std::string& name, const Vector3& position);
    // A camera rig following the character's ThirdPersonCharacter, which moves relative to it.
    static ThirdPersonCamera* AddCamera(GameObject* character);
};
