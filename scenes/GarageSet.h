#pragma once
// The garage's baked set (scene "Garage_Baked"): room, turntable and lights, built from the set
// description that arrives in the garage's asset bundle (the bundle lists it among its scenes, e.g.
// "Scenes/Garage_Baked.json"). The component on the set's root tells the garage where things stand.
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/object/Scene.h"

class AssetBundle;
class Transform;

class GarageSet : public MonoBehaviour {
public:
    static constexpr const char* kSceneName = "Garage_Baked";

    Ref<Transform> CarPoint;        // where the shown car stands
    Ref<Transform> CharacterPoint;  // where the player's character stands
    Ref<Transform> Turntable;

    // The scene builder. Without a loaded bundle that lists the set it logs an error and builds nothing.
    static void Build(Scene scene);
    // The loaded bundle whose scene list holds the set (the registry's bundles first), or nullptr.
    static AssetBundle* FindBundle();
};
