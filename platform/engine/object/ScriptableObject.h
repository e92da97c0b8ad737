#pragma once
// A data asset: a record of designer values stored as JSON under content/Resources (or in a bundle).
// Derive from it and list the serialized fields with BRIMOR_FIELDS (engine/JsonUtility.h):
//
//     class GameCars : public ScriptableObject {
//     public:
//         std::vector<CarInfo> CarList;
//         BRIMOR_FIELDS(GameCars, CarList)
//     };
//     GameCars* cars = Resources::Load<GameCars>("Game-Cars");   // content/Resources/Game-Cars.json
//
// Loaded assets belong to Resources (or to their bundle); hold them through Ref<T> when the pointer is
// kept, since the engine frees them at shutdown. The object's name is the asset's file name.
#include "engine/json/JsonUtility.h"
#include "engine/object/Object.h"

class ScriptableObject : public Object {
public:
    ScriptableObject() = default;
};
