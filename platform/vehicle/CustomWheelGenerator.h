#pragma once
// A visible wheel built at run time: a rim model, a brake disk, and a tire stretched from the shared
// template "Tires/Tire" to wrap a rim of RimSize inches with Profile percent of Width millimetres.
// TireRadius is what the car's physics wheel uses as its radius.
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class GameObject;
class Material;
class MeshFilter;
class Prefab;

namespace Orvan::CarCustomization {

class CustomWheelGenerator : public Behaviour {
public:
    Ref<GameObject> BrakeDisk;          // shown inside the rim (scene data)
    int Width = 200;                    // tire width, millimetres
    int Profile = 40;                   // tire aspect ratio, percent
    float TireOffset = 1.0f;            // factor for the tire vertices' x when resizing
    float TireLocalPosOffset = 0.027f;  // sideways offset of the tire from the wheel centre
    float TireLocalScaleOffset = 1.015f;
    int RimSize = 18;          // rim diameter, inches
    Ref<MeshFilter> Tire;      // the tire's side mesh (set when the tire is built)
    Ref<GameObject> Rim;       // the rim instance
    float RimDiameter = 0.0f;  // metres
    float TireRadius = 0.0f;   // metres

    Prefab* RimModel() const { return rimModel.get(); }
    // Spawns the rim on the first model; later models only swap the rim instance's mesh.
    void SetRimModel(Prefab* model);

    // Rebuilds the tire from the template and resizes everything (UpdateWheel).
    void GenerateWheel();
    void UpdateWheel();
    // Remembered for later tires, and given to the current one.
    void SetTireMaterial(Material* material);
    void SetRimMaterial(Material* material);
    void SetBrakeDiskMaterial(Material* material);

    // Resize amount UpdateWheel uses: TireRadius * 0.68 * 2 / RimDiameter.
    float resizeAmount() const;
    GameObject* tireObject() const { return tireObj.get(); }

private:
    void InstantiateRim();
    void InstantiateTire();
    void UpdateRimMesh();
    void Resize(float amount);

    Ref<Prefab> rimModel;
    Ref<GameObject> tireObj;
    Ref<Material> tireMaterial;
    std::vector<Vector3> templateVertices;  // the side mesh as built, so resizing never compounds
};

}  // namespace Orvan::CarCustomization
