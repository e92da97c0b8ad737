// The wheel generator: sizes from rim, width and profile, the stretched tire, rim swaps, regeneration.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/Resources.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "physics/Physics.h"
#include "support/EngineFixture.h"
#include "vehicle/CustomWheelGenerator.h"
#include "vehicle/VehicleBuilder.h"
#include "vehicle/VehiclePhysics.h"
#include "vehicle/VehicleWheel.h"
#include "vehicle/WheelParts.h"

using Orvan::CarCustomization::CustomWheelGenerator;

namespace {

// A wheel with a brake disk and a rim but no tire: SetRimModel() already builds the rim, while the
// tests that need a tire call GenerateWheel() themselves.
class WheelGeneratorTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The prefabs are registered before the Load calls below ask for them by path.
        WheelParts::RegisterPrefabs();
        wheel = GameObject::Create("Wheel");
        gen = wheel->AddComponent<CustomWheelGenerator>();
        GameObject* disk = Instantiate(Resources::Load<Prefab>("Wheels/Brake-Disk"), wheel->transform());
        ASSERT_NE(disk, nullptr);
        gen->BrakeDisk = disk;
        gen->SetRimModel(Resources::Load<Prefab>("Rims/Rim-01"));
    }
    int TireChildren() const {
        int n = 0;
        // Counts direct children by name, so a tire left over from an earlier generation shows up
        // as a second one.
        for (Transform* c : wheel->transform()->children()) n += c->gameObject()->name() == "Tire" ? 1 : 0;
        return n;
    }

    GameObject* wheel = nullptr;
    CustomWheelGenerator* gen = nullptr;
};

TEST_F(WheelGeneratorTest, TemplateKeepsItsInnerRingAtTheListedIndices) {
    auto tire = WheelParts::TireMesh();
    ASSERT_NE(tire, nullptr);
    ASSERT_GE(tire->vertexCount(), 143);
    for (int i = 0; i < tire->vertexCount(); ++i) {
        const Vector3& v = tire->vertices()[i];
        // The axle runs along x, so the distance from it uses y and z alone. In the template the
        // inner ring sits at 0.5 and the other vertices lie beyond 0.7.
        const float r = std::sqrt(v.y * v.y + v.z * v.z);
        if (WheelParts::IsInnerRingVertex(i))
            EXPECT_NEAR(r, 0.5f, 1e-4f) << "inner vertex " << i;  // against the 1 m rim
        else
            EXPECT_GT(r, 0.7f) << "outer vertex " << i;
    }
    // The listed indices and a few of their neighbours.
    for (int i : {2, 3, 71, 72, 75, 76, 140, 142}) EXPECT_TRUE(WheelParts::IsInnerRingVertex(i)) << i;
    for (int i : {0, 1, 4, 70, 73, 74, 77, 141, 143}) EXPECT_FALSE(WheelParts::IsInnerRingVertex(i)) << i;
}

TEST_F(WheelGeneratorTest, SizesFromRimWidthAndProfile) {
    gen->RimSize = 20;
    gen->Profile = 30;
    gen->Width = 250;
    // 20 in * 0.0254 gives 0.508 m of rim. Profile 30 adds (0.9 * 90 / 10) / 100 = 0.081 m to half
    // of that, 0.254, which makes the tire radius 0.335.
    gen->GenerateWheel();
    EXPECT_NEAR(gen->RimDiameter, 0.508f, 1e-5f);
    EXPECT_NEAR(gen->TireRadius, 0.335f, 1e-3f);
    EXPECT_NEAR(gen->resizeAmount(), 0.8969f, 1e-4f);
    const Vector3 scale = gen->Rim->transform()->localScale();
    EXPECT_NEAR(scale.x, 0.7937f, 1e-4f);
    EXPECT_NEAR(scale.y, 0.508f, 1e-5f);
    ASSERT_TRUE(gen->Tire);
    EXPECT_EQ(gen->Tire->transform()->localScale(), scale);
    // The holder above the tire mesh enlarges it by 1.5 %, which is where the factor 1.015 in the
    // world radius check at the end of this test comes from.
    EXPECT_EQ(gen->Tire->transform()->parent()->localScale(), Vector3(1.015f, 1.015f, 1.015f));
    EXPECT_EQ(gen->tireObject()->transform()->localPosition(), Vector3(0.027f, 0, 0));
    EXPECT_NEAR(gen->BrakeDisk->transform()->localScale().x, 1.2f * 0.508f, 1e-5f);

    // Outer vertices stretched by the resize amount in y and z, the inner ring left alone.
    auto tmpl = WheelParts::TireMesh();
    const auto& v = gen->Tire->sharedMesh()->vertices();
    ASSERT_EQ(v.size(), tmpl->vertices().size());
    const float k = gen->resizeAmount();
    for (int i : {0, 1, 4, 73, 74, 77, 143, 200}) {
        const Vector3 t = tmpl->vertices()[i];
        EXPECT_EQ(v[i], Vector3(t.x, t.y * k, t.z * k)) << i;
    }
    for (int i : {2, 3, 71, 72, 75, 76, 142}) EXPECT_EQ(v[i], tmpl->vertices()[i]) << i;
    // The shared template is untouched, and the outside of the tread sits at the tire radius in the world.
    EXPECT_NE(gen->Tire->sharedMesh(), tmpl.get());
    float outer = 0.0f;
    // TransformPoint() brings in the mesh scale and the holder's scale, so the largest distance
    // from the axle should be 0.335 * 1.015 = 0.340 m.
    for (const Vector3& p : v) {
        const Vector3 w = gen->Tire->transform()->TransformPoint(p) - wheel->transform()->position();
        outer = std::max(outer, std::sqrt(w.y * w.y + w.z * w.z));
    }
    EXPECT_NEAR(outer, gen->TireRadius * 1.015f, 1e-3f);
}

TEST_F(WheelGeneratorTest, RegeneratingTwiceLeavesOneTire) {
    gen->GenerateWheel();
    gen->Profile = 55;
    gen->GenerateWheel();
    // Counted before and after a frame: a removal that waited for the end of the frame would leave
    // two tires at this first count.
    EXPECT_EQ(TireChildren(), 1);
    Step();
    EXPECT_EQ(TireChildren(), 1);
    // Resizing works from the template: the same sizes give the same mesh however often it runs.
    const std::vector<Vector3> once = gen->Tire->sharedMesh()->vertices();
    gen->UpdateWheel();
    gen->UpdateWheel();
    EXPECT_EQ(gen->Tire->sharedMesh()->vertices(), once);
}

TEST_F(WheelGeneratorTest, NewRimModelSwapsOnlyTheMesh) {
    GameObject* rim = gen->Rim.get();
    ASSERT_NE(rim, nullptr);
    auto material = std::make_shared<Material>("Standard");
    material->SetColor(Color(1, 0, 0, 1));
    // The generator receives a raw pointer; the local shared_ptr keeps the material alive through
    // the checks.
    gen->SetRimMaterial(material.get());
    Mesh* before = rim->GetComponent<MeshFilter>()->sharedMesh();
    // Saved as a number so that nothing reads the old mesh once the rim has been given another.
    const int verticesBefore = before->vertexCount();
    gen->SetRimModel(Resources::Load<Prefab>("Rims/Rim-03"));
    // The rim must remain the same GameObject, so that references to it and the material on its
    // renderer survive the swap.
    EXPECT_EQ(gen->Rim.get(), rim);
    auto* renderer = rim->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->sharedMaterial(), material.get());
    EXPECT_EQ(renderer->sharedMaterial()->color(), Color(1, 0, 0, 1));
    EXPECT_NE(rim->GetComponent<MeshFilter>()->sharedMesh()->vertexCount(), verticesBefore);
    EXPECT_EQ(wheel->transform()->childCount(), 2);  // the brake disk and the one rim
}

TEST_F(WheelGeneratorTest, TireMaterialIsKeptForLaterTires) {
    auto material = std::make_shared<Material>("Standard");
    gen->GenerateWheel();
    // Set after one tire exists and before the next is made: the material has to reach the present
    // renderer and also be remembered for the tire that GenerateWheel() creates.
    gen->SetTireMaterial(material.get());
    EXPECT_EQ(gen->Tire->GetComponent<MeshRenderer>()->sharedMaterial(), material.get());
    gen->GenerateWheel();
    EXPECT_EQ(gen->Tire->GetComponent<MeshRenderer>()->sharedMaterial(), material.get());
}

TEST_F(WheelGeneratorTest, TireRadiusIsThePhysicsWheelRadius) {
    Physics::Install();
    GameObject* car = VehicleBuilder::Spawn("Sandbox-Car", Vector3(0, 1, 0));
    ASSERT_NE(car, nullptr);
    auto* vp = car->GetComponent<VehiclePhysics>();
    ASSERT_EQ(vp->allWheels().size(), 4u);
    for (VehicleWheel* w : vp->allWheels()) {
        ASSERT_NE(w->wheelModel(), nullptr);
        auto* g = w->wheelModel()->GetComponent<CustomWheelGenerator>();
        ASSERT_NE(g, nullptr);
        EXPECT_FLOAT_EQ(w->radius(), g->TireRadius);
        // 17 in gives 0.2159 m and profile 35 gives 1.05 * 105 / 10 / 100 = 0.11025 m, together
        // 0.32615.
        EXPECT_NEAR(g->TireRadius, 17 * 0.0254f / 2 + (1.05f * 105.0f / 10.0f) / 100.0f, 1e-5f);
    }
}

}  // namespace
