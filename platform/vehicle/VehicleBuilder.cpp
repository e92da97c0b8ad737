/*
 * Turns a vehicle template into an object tree: colliders and rigidbody on the root, then the
 * wheels with their visible models, then the component that drives them. Spawn chains
 * LoadTemplate, Build and the final pose. The wheels come before VehiclePhysics because SetWheels
 * derives the gearing from their radii; SetParams then works it out again with the template's own
 * numbers.
 */
#include "vehicle/VehicleBuilder.h"

#include "engine/assets/Resources.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "physics/BoxCollider.h"
#include "physics/LayerMask.h"
#include "physics/Rigidbody.h"
#include "vehicle/CustomWheelGenerator.h"
#include "vehicle/VehiclePhysics.h"
#include "vehicle/VehicleTemplate.h"
#include "vehicle/VehicleWheel.h"
#include "vehicle/WheelParts.h"

VehicleTemplate* VehicleBuilder::LoadTemplate(const std::string& name) {
    VehicleTemplate* t = Resources::Load<VehicleTemplate>("Vehicles/" + name);
    if (!t) Debug::LogError("[VehicleBuilder] Vehicle template Vehicles/" + name + " NOT Found !!!");
    return t;
}

GameObject* VehicleBuilder::Build(const VehicleTemplate& t, const std::string& name, Transform* parent) {
    // The wheel models below are stretched from this prefab, so it has to be registered before the
    // first wheel is built.
    if (!Prefab::Find("Tires/Tire")) WheelParts::RegisterPrefabs();
    GameObject* root = GameObject::Create(name.empty() ? t.Name : name, parent);
    const int layer = LayerMask::NameToLayer("Vehicle");
    // A negative result means there is no such layer, and the car goes on layer 0 instead.
    root->SetLayer(layer >= 0 ? layer : 0);
    root->SetTag("Car");

    auto* body = root->AddComponent<BoxCollider>();
    body->SetSize(t.BodySize);
    body->SetCenter(t.BodyCenter);
    // The cabin box needs three positive sizes; a zero in any of them leaves the car with the body
    // box alone.
    if (t.CabinSize.x > 0.0f && t.CabinSize.y > 0.0f && t.CabinSize.z > 0.0f) {
        GameObject* cabin = GameObject::Create("Cabin", root->transform());
        cabin->SetLayer(root->layer());
        cabin->SetTag("Car");
        auto* box = cabin->AddComponent<BoxCollider>();
        box->SetSize(t.CabinSize);
        box->SetCenter(t.CabinCenter);
    }

    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetMass(t.Mass);
    rb->SetDrag(t.Drag);
    rb->SetAngularDrag(t.AngularDrag);
    rb->SetCenterOfMass(t.CenterOfMass);

    GameObject* wheels = GameObject::Create("Wheels", root->transform());
    VehicleWheel *fl = nullptr, *fr = nullptr, *rl = nullptr, *rr = nullptr;
    std::vector<VehicleWheel*> extra;
    for (const WheelTemplate& wt : t.Wheels) {
        GameObject* go = GameObject::Create(wt.Name, wheels->transform());
        go->SetLayer(root->layer());
        go->transform()->SetLocalPosition(wt.Position);
        auto* w = go->AddComponent<VehicleWheel>();
        w->SetRadius(wt.Radius);
        w->SetSuspensionDistance(wt.SuspensionDistance);
        w->SetSuspensionSpring(t.SuspensionSpring);
        w->SetSuspensionDamper(t.SuspensionDamper);
        const bool left = wt.Position.x < 0.0f;
        if (wt.RimSize > 0) {
            GameObject* model = GameObject::Create(wt.Name + "-Model", wheels->transform());
            model->transform()->SetLocalPosition(wt.Position);
            auto* gen = model->AddComponent<Orvan::CarCustomization::CustomWheelGenerator>();
            gen->RimSize = wt.RimSize;
            gen->Width = wt.TireWidth;
            gen->Profile = wt.TireProfile;
            if (GameObject* disk = Instantiate(Resources::Load<Prefab>("Wheels/Brake-Disk"), model->transform())) {
                disk->transform()->SetLocalPosition(Vector3::zero);
                gen->BrakeDisk = disk;
            }
            gen->SetRimModel(Resources::Load<Prefab>("Rims/" + wt.Rim));
            gen->GenerateWheel();
            // The generated tire's radius replaces the template's, so the suspension ray matches
            // the tire that is seen.
            w->SetRadius(gen->TireRadius);
            w->SetWheelModel(model->transform());
        }
        // The first wheel for a corner takes its slot. With x = -0.8 and Front false that is rl,
        // and another such wheel goes to extra.
        VehicleWheel*& slot = wt.Front ? (left ? fl : fr) : (left ? rl : rr);
        if (!slot)
            slot = w;
        else if (!wt.Front)
            extra.push_back(w);
    }
    auto* vp = root->AddComponent<VehiclePhysics>();
    vp->SetWheels(fl, fr, rl, rr, extra);
    vp->SetParams(t.Params);
    return root;
}

GameObject* VehicleBuilder::Spawn(const std::string& templateName, const Vector3& position,
                                  const Quaternion& rotation) {
    VehicleTemplate* t = LoadTemplate(templateName);
    if (!t) return nullptr;
    GameObject* car = Build(*t);
    car->transform()->SetPositionAndRotation(position, rotation);
    return car;
}
