/*
 * Builds a car wheel from a rim instance and a tire instance and sizes both from rim size, width
 * and profile. GenerateWheel replaces the tire object and then calls UpdateWheel, which derives
 * the diameter and radius, scales the rim, tire and brake disk, and lets Resize reshape the tire
 * mesh. Resize starts from templateVertices, filled by InstantiateTire, so a tire has to exist
 * before sizing can affect it. The rim comes separately, through SetRimModel, and a new one gets
 * its scale at the next UpdateWheel.
 */
#include "vehicle/CustomWheelGenerator.h"

#include "engine/assets/Resources.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "vehicle/WheelParts.h"

namespace Orvan::CarCustomization {

namespace {
constexpr const char* kTireTemplate = "Tires/Tire";

Prefab* TireTemplate() {
    if (!Prefab::Find(kTireTemplate)) WheelParts::RegisterPrefabs();
    return Resources::Load<Prefab>(kTireTemplate);
}

// Takes an object out of the hierarchy at once and destroys it at the end of the frame.
void Discard(GameObject* go) {
    if (!Object::IsAlive(go)) return;
    go->SetActive(false);
    go->transform()->SetParent(nullptr, false);
    Object::Destroy(go);
}
}  // namespace

// The first model creates the rim object; later ones only swap its mesh. A null model is stored
// but leaves the current rim in place.
void CustomWheelGenerator::SetRimModel(Prefab* model) {
    rimModel = model;
    if (!model) return;
    if (!Rim)
        InstantiateRim();
    else
        UpdateRimMesh();
}

void CustomWheelGenerator::InstantiateRim() {
    if (Rim) Discard(Rim.get());
    GameObject* rim = Instantiate(rimModel.get(), Vector3::zero, Quaternion::identity);
    if (!rim) return;
    rim->transform()->SetParent(transform(), false);
    rim->transform()->SetLocalPosition(Vector3::zero);
    rim->transform()->SetLocalRotation(Quaternion::identity);
    Rim = rim;
}

void CustomWheelGenerator::UpdateRimMesh() {
    MeshFilter* target = Rim ? Rim->GetComponentInChildren<MeshFilter>(true) : nullptr;
    if (!target || !rimModel) return;
    // The model's mesh, taken from a throwaway instance: the rim instance keeps its object and material.
    GameObject* probe = Instantiate(rimModel.get(), Vector3::zero, Quaternion::identity);
    if (!probe) return;
    if (MeshFilter* source = probe->GetComponentInChildren<MeshFilter>(true); source && source->sharedMesh())
        target->SetSharedMesh(source->sharedMesh()->Clone());
    Object::DestroyImmediate(probe);
}

void CustomWheelGenerator::InstantiateTire() {
    GameObject* tire = Instantiate(TireTemplate(), Vector3::zero, Quaternion::identity);
    if (!tire) return;
    tire->SetName("Tire");
    tire->transform()->SetParent(transform(), false);
    tire->transform()->SetLocalPosition(Vector3(TireLocalPosOffset, 0, 0));
    tire->transform()->SetLocalRotation(Quaternion::identity);
    tireObj = tire;

    Transform* side = tire->transform()->Find("Side");
    // The side mesh may sit directly under the root or one level down, under the first child.
    if (!side && tire->transform()->childCount() > 0) side = tire->transform()->GetChild(0)->Find("Side");
    Tire = side ? side->GetComponent<MeshFilter>() : nullptr;
    if (!Tire) {
        Debug::LogError("[CustomWheelGenerator] The tire template has no \"Side\" mesh.", this);
        return;
    }
    if (tireMaterial)
        if (auto* r = side->GetComponent<MeshRenderer>()) r->SetSharedMaterial(tireMaterial.get());
    // Resizing works on a copy: the shared template stays as it is.
    Mesh* own = Tire->mesh();
    // Kept unscaled as the starting point for Resize, so repeated updates do not multiply up.
    templateVertices = own->vertices();
}

void CustomWheelGenerator::GenerateWheel() {
    if (tireObj) Discard(tireObj.get());
    tireObj.reset();
    Tire.reset();
    InstantiateTire();
    UpdateWheel();
}

float CustomWheelGenerator::resizeAmount() const {
    // With RimDiameter 0.508 and TireRadius 0.398 this is 0.398 * 0.68 * 2 / 0.508, about 1.066. A
    // zero diameter gives 1 in place of a division by zero.
    return RimDiameter > 0.0f ? TireRadius * 0.68f * 2.0f / RimDiameter : 1.0f;
}

void CustomWheelGenerator::UpdateWheel() {
    RimDiameter = static_cast<float>(RimSize) * 2.54f / 100.0f;
    const float profile = static_cast<float>(Profile);
    // The diameter is converted from inches to metres, so size 20 gives 0.508. Profile 40 then
    // adds 1.2 * 120 / 10 / 100 = 0.144 to half of that, a radius of 0.398. The added part grows
    // with the square of the profile.
    TireRadius = RimDiameter * 0.5f + ((3.0f * profile / 100.0f) * (3.0f * profile) / 10.0f) / 100.0f;
    // The models are built for a 315 mm wide wheel of 1 m diameter.
    const Vector3 scale(static_cast<float>(Width) / 1000.0f / 0.315f, RimDiameter, RimDiameter);
    if (Rim) Rim->transform()->SetLocalScale(scale);
    if (Tire) {
        Transform* side = Tire->transform();
        side->SetLocalScale(scale);
        if (Transform* parent = side->parent())
            parent->SetLocalScale(Vector3(TireLocalScaleOffset, TireLocalScaleOffset, TireLocalScaleOffset));
        // The side is already scaled by RimDiameter, which cancels the division in resizeAmount,
        // so the outer vertices end up in proportion to TireRadius.
        Resize(resizeAmount());
    }
    if (BrakeDisk) {
        const float s = 1.2f * (Rim ? Rim->transform()->localScale().y : RimDiameter);
        BrakeDisk->transform()->SetLocalScale(Vector3(s, s, s));
    }
}

void CustomWheelGenerator::Resize(float amount) {
    if (!Tire) return;
    Mesh* mesh = Tire->mesh();
    std::vector<Vector3> v = templateVertices.size() == mesh->vertices().size() ? templateVertices : mesh->vertices();
    for (int i = 0; i < static_cast<int>(v.size()); ++i) {
        // Inner ring vertices keep their position. They are told apart by index, so the mesh's
        // vertex order has to agree with WheelParts.
        if (WheelParts::IsInnerRingVertex(i)) continue;
        v[i] = Vector3(v[i].x * TireOffset, v[i].y * amount, v[i].z * amount);
    }
    mesh->SetVertices(v);
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
}

// Unlike the rim and brake disk setters, this one remembers the material, so it can be called
// before a tire exists.
void CustomWheelGenerator::SetTireMaterial(Material* material) {
    tireMaterial = material;
    if (Tire)
        if (auto* r = Tire->GetComponent<MeshRenderer>()) r->SetSharedMaterial(material);
}

void CustomWheelGenerator::SetRimMaterial(Material* material) {
    if (!Rim) return;
    if (auto* r = Rim->GetComponentInChildren<MeshRenderer>(true)) r->SetSharedMaterial(material);
}

void CustomWheelGenerator::SetBrakeDiskMaterial(Material* material) {
    if (!BrakeDisk) return;
    if (auto* r = BrakeDisk->GetComponentInChildren<MeshRenderer>(true)) r->SetSharedMaterial(material);
}

}  // namespace Orvan::CarCustomization
