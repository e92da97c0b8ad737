// The customization model on a generated car: the materials it collects, a record applied to the car, the
// property setters with their range checks, and the defaults asset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "customization/CarCustomData.h"
#include "customization/CarCustomization.h"
#include "customization/CarDefaultCustomData.h"
#include "customization/ColorUtils.h"
#include "data/GameResources.h"
#include "engine/assets/Resources.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "models/Model.h"
#include "support/EngineFixture.h"
#include "vehicle/CustomWheelGenerator.h"
#include "vehicle/VehicleWheel.h"
#include "vehicle/WheelParts.h"

using namespace Orvan::CarCustomization;

namespace {

// Puts a generated car together, sends customization records through CarCustomization and compares
// the outcome on the materials, the wheels, the getters and the record. BuildCar finds its anchors
// by node name, searching the model tree depth first, and calls Initialize once the references are
// in place. Apply then hands over a record, steps the engine and reports which callback ran. Car
// and test share one record object, so a setter's write can be read back through the test's own
// pointer. SetUp registers the model, wheel and defaults sources first, because building a car and
// making a record depend on them.
Transform* FindDeep(Transform* t, const std::string& name) {
    if (t->gameObject()->name() == name) return t;
    for (Transform* c : t->children())
        if (Transform* found = FindDeep(c, name)) return found;
    return nullptr;
}

// A generated car as a car template carries it: the model, a physics wheel and a wheel generator at each
// wheel anchor, and the customization component.
class CarCustomizationTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Model::Install();
        WheelParts::RegisterPrefabs();
        CarDefaultCustomData::Install();
    }
    void TearDown() override {
        // The source is set through a static call, so it would carry over into the next test if it
        // were not cleared here.
        CarCustomData::SetDefaultDataSource(nullptr);
        EngineFixture::TearDown();
    }

    // Returns null when the model cannot be loaded, after recording the failure. EXPECT_NE plus a
    // plain return is used because gtest's ASSERT macros need a void function; callers therefore
    // check the result themselves. The id doubles as the resource name: "Hyundai_Sonata" loads
    // "Models/Cars/Hyundai_Sonata".
    CarCustomization* BuildCar(const std::string& carId) {
        Model* model = Resources::Load<Model>("Models/Cars/" + carId);
        EXPECT_NE(model, nullptr);
        if (!model) return nullptr;
        root = GameObject::Create(carId);
        model->Instantiate(root->transform());
        auto* car = root->AddComponent<CarCustomization>();
        car->CarId = carId;
        // ASSERT_NE works here because the lambda returns void, but it leaves only the lambda: a
        // missing anchor records a failure, its two references stay unset and BuildCar carries on
        // with the next wheel.
        auto wheel = [&](const char* name, Ref<VehicleWheel>& collider, Ref<CustomWheelGenerator>& generator) {
            Transform* anchor = FindDeep(root->transform(), name);
            ASSERT_NE(anchor, nullptr) << name;
            // The anchor may sit deep in the model, with a local position relative to some other
            // node. The new objects hang directly under the root, so the world position is
            // converted to root space.
            const Vector3 at = root->transform()->InverseTransformPoint(anchor->position());
            GameObject* w = GameObject::Create(std::string(name) + "-Collider", root->transform());
            w->transform()->SetLocalPosition(at);
            collider = w->AddComponent<VehicleWheel>();
            // The physics wheel and the visible wheel are separate objects at the same point, so
            // camber can turn the model without turning the collider's object.
            GameObject* m = GameObject::Create(std::string(name) + "-Model", root->transform());
            m->transform()->SetLocalPosition(at);
            generator = m->AddComponent<CustomWheelGenerator>();
            generator->BrakeDisk = Instantiate(Resources::Load<Prefab>("Wheels/Brake-Disk"), m->transform());
        };
        wheel("FL", car->Wheels.FrontLeftWheelCollider, car->Wheels.FrontLeftWheelGenerator);
        wheel("FR", car->Wheels.FrontRightWheelCollider, car->Wheels.FrontRightWheelGenerator);
        wheel("RL", car->Wheels.RearLeftWheelCollider, car->Wheels.RearLeftWheelGenerator);
        wheel("RR", car->Wheels.RearRightWheelCollider, car->Wheels.RearRightWheelGenerator);
        // Becomes null if the model has no such node; the interior is later expected as a child of
        // this transform.
        car->carInteriorPos = FindDeep(root->transform(), "carInteriorPos");
        // Comes last, so that it runs on a car whose id, wheels and interior anchor are already
        // filled in.
        car->Initialize();
        return car;
    }

    // Applies and runs the two frames of the routine; true when onComplete ran, false when onFailed did.
    std::optional<bool> Apply(CarCustomization* car, std::shared_ptr<CarCustomData> data) {
        // Starts empty, which gives a third outcome: std::nullopt means that neither callback ran
        // within the two frames.
        std::optional<bool> result;
        // Both callbacks write to the local result by reference, so the routine has to end within
        // the steps below, before this function returns.
        car->ApplySaveData(
            std::move(data), [&] { result = true; }, [&] { result = false; });
        Step(2);
        return result;
    }

    // Comparing text hides float rounding and includes alpha: a colour given as "00FF00" reads
    // back as "00FF00FF".
    static std::string Hex(const Color& c) { return ColorUtils::ToHex(c); }

    // A plain pointer to the car built last; the fixture does not delete it.
    GameObject* root = nullptr;
};

// Looks at the car straight after Initialize, before a record has been applied.
TEST_F(CarCustomizationTest, InitializeCollectsPaintAndGlassOfTheModel) {
    CarCustomization* car = BuildCar("Hyundai_Sonata");
    ASSERT_NE(car, nullptr);
    // An assertion rather than an expectation, because the next lines index both entries.
    ASSERT_EQ(car->BodyPaints.size(), 2u);
    // The renderer's own instances, in visiting order: main paint, then second paint.
    EXPECT_EQ(car->BodyPaints[0]->name(), "Body_paint_main (Instance)");
    EXPECT_EQ(car->BodyPaints[1]->name(), "Body_paint_second (Instance)");
    ASSERT_TRUE(car->WindowGlassMat);
    EXPECT_EQ(car->WindowGlassMat->name(), "Glass_WindowMat (Instance)");
    ASSERT_TRUE(car->FrontBrakeDiskMaterial);
    EXPECT_EQ(car->FrontBrakeDiskMaterial->name(), "[Orvan]-Brake-Material");
    EXPECT_EQ(car->FrontBrakeDiskMaterial->shader(), "Unlit/Transparent");
    EXPECT_EQ(car->carInformation().Id, "Hyundai_Sonata");
}

TEST_F(CarCustomizationTest, AppliedRecordShowsOnTheCar) {
    CarCustomization* car = BuildCar("Hyundai_Sonata");
    ASSERT_NE(car, nullptr);
    // Constructs a new record from the defaults, so the edits below stay on this object, and
    // fields not edited here keep the car's default values.
    auto data = std::make_shared<CarCustomData>(CarDefaultCustomData::GetCustomData("Hyundai_Sonata"));
    // The fields are colour, metallic and glossiness, in that order. The second entry has six hex
    // digits and is expected to come out fully opaque.
    data->BodyPaint[0] = {"FF0000FF", 0.7f, 0.3f};
    data->BodyPaint[1] = {"00FF00", 0.1f, 0.9f};
    data->WindshieldColor = "102030";
    // The glass takes red, green and blue from WindshieldColor and its alpha from this value, as
    // the check against 0.4 shows.
    data->WindshieldTransparency = 0.4f;
    // Entry 0 describes the front axle and entry 1 the rear one.
    data->WheelCustoms[0].RimSize = 20;
    data->WheelCustoms[0].TireProfile = 30;
    data->WheelCustoms[0].RimColor = "0000FF";
    data->WheelCustoms[0].SelectedBrakeDisk = 5;
    data->WheelCustoms[1].RimSize = 22;
    data->WheelCustoms[1].SelectedRim = 7;
    // The x component is the front camber: 5 is expected on both front wheels below.
    data->WheelCamber = Vector2(5, 0);

    // Comparing with a filled optional stops the test on a failed apply as well as on one that did
    // not finish.
    ASSERT_EQ(Apply(car, data), std::optional<bool>(true)) << LogText();
    EXPECT_TRUE(Logged("ApplySaveData"));
    EXPECT_EQ(Hex(car->BodyPaints[0]->color()), "FF0000FF");
    EXPECT_FLOAT_EQ(car->BodyPaints[0]->GetFloat("_Metallic"), 0.7f);
    EXPECT_FLOAT_EQ(car->BodyPaints[0]->GetFloat("_Glossiness"), 0.3f);
    EXPECT_EQ(Hex(car->BodyPaints[1]->color()), "00FF00FF");
    EXPECT_FLOAT_EQ(car->BodyPaints[1]->GetFloat("_Glossiness"), 0.9f);
    EXPECT_EQ(Hex(car->WindowGlassMat->color()), Hex(Color(0x10 / 255.f, 0x20 / 255.f, 0x30 / 255.f, 0.4f)));

    // Rim sizes per axle: the tire radius reaches the physics wheels.
    CustomWheelGenerator* fl = car->Wheels.FrontLeftWheelGenerator.get();
    CustomWheelGenerator* rr = car->Wheels.RearRightWheelGenerator.get();
    // Rim sizes are in inches and diameters in metres: 20 * 0.0254 = 0.508.
    EXPECT_NEAR(fl->RimDiameter, 0.508f, 1e-5f);
    EXPECT_NEAR(car->Wheels.FrontLeftWheelCollider->radius(), fl->TireRadius, 1e-6f);
    // Half the rim is 0.254, so the sidewall that belongs to profile 30 adds about 0.081.
    EXPECT_NEAR(fl->TireRadius, 0.335f, 1e-3f);
    EXPECT_NEAR(rr->RimDiameter, 22 * 0.0254f, 1e-5f);
    EXPECT_NEAR(car->Wheels.RearRightWheelCollider->radius(), rr->TireRadius, 1e-6f);
    ASSERT_TRUE(fl->Rim);
    // The rim object is scaled by the diameter itself.
    EXPECT_NEAR(fl->Rim->transform()->localScale().y, 0.508f, 1e-5f);
    // One rim material per axle, coloured from the record; brake atlas cell 5 is (0.25, 0.25).
    ASSERT_TRUE(car->FrontRimMaterial);
    EXPECT_EQ(Hex(car->FrontRimMaterial->color()), "0000FFFF");
    // Compares addresses: the right wheel has to use the very material object the car holds for
    // the axle, so that one colour change shows on both wheels.
    EXPECT_EQ(car->Wheels.FrontRightWheelGenerator->Rim->GetComponentInChildren<MeshRenderer>()->sharedMaterial(),
              car->FrontRimMaterial.get());
    // The atlas has four cells a side, each 0.25 wide: 5 % 4 = 1 and 5 / 4 = 1, hence 0.25 on both
    // axes.
    EXPECT_EQ(car->FrontBrakeDiskMaterial->mainTextureOffset(), Vector2(0.25f, 0.25f));
    // Camber 5: the left wheel (x < 0) turns to -5 about z, the right one to +5.
    ASSERT_LT(fl->transform()->localPosition().x, 0.0f);
    // Euler angles read back between 0 and 360, so -5 appears as 355.
    EXPECT_NEAR(fl->transform()->localRotation().eulerAngles().z, 355.0f, 1e-3f);
    EXPECT_NEAR(car->Wheels.FrontRightWheelGenerator->transform()->localRotation().eulerAngles().z, 5.0f, 1e-3f);
    // The physics wheel receives the record's value as it is; the mirrored sign belongs to the
    // model's rotation.
    EXPECT_FLOAT_EQ(car->Wheels.FrontLeftWheelCollider->camber(), 5.0f);
    EXPECT_EQ(car->RearRimIndex(), 7);
}

// The Sonata has two paint materials, so a record with one entry leaves the second without a
// colour of its own.
TEST_F(CarCustomizationTest, ShortBodyPaintPaintsTheRestWithEntryZero) {
    CarCustomization* car = BuildCar("Hyundai_Sonata");
    ASSERT_NE(car, nullptr);
    auto data = std::make_shared<CarCustomData>(CarDefaultCustomData::GetCustomData("Hyundai_Sonata"));
    // The half alpha "80" marks this entry, so finding it on the second material proves where the
    // paint came from.
    data->BodyPaint = {{"FF000080", 0.5f, 0.25f}};
    ASSERT_EQ(Apply(car, data), std::optional<bool>(true)) << LogText();
    EXPECT_EQ(Hex(car->BodyPaints[1]->color()), "FF000080");
    EXPECT_FLOAT_EQ(car->BodyPaints[1]->GetFloat("_Metallic"), 0.5f);
    EXPECT_EQ(LoggedCount("Car custom data is missing a body color at 1."), 1);
    EXPECT_EQ(data->BodyPaint.size(), 1u);  // the record keeps its length

    // The defaults instead grow the record to one entry per material.
    car->ApplyDefaultData();
    Step(2);
    ASSERT_EQ(car->CustomData->BodyPaint.size(), 2u);
    // Differs from FF000080, so the second material no longer shows the short record's paint.
    EXPECT_EQ(Hex(car->BodyPaints[1]->color()), "F2F2F2FF");
}

TEST_F(CarCustomizationTest, FailedApplyLogsAndCallsOnFailed) {
    CarCustomization* car = BuildCar("Hyundai_Sonata");
    ASSERT_NE(car, nullptr);
    // A null record ends in onFailed with a message of its own, not in a crash or in silence.
    EXPECT_EQ(Apply(car, nullptr), std::optional<bool>(false));
    EXPECT_TRUE(Logged("[CarCustomization]: Car custom data object was not initialized."));

    // Each function damages one field of an otherwise new record. Unlike the setters, which fall
    // back to index 0, applying a record with such an index fails as a whole.
    for (auto broken : std::vector<std::function<void(CarCustomData&)>>{
             [](CarCustomData& d) { d.WheelCustoms[0].SelectedRim = 99; },  // beyond the rim list
             [](CarCustomData& d) { d.SkinIndex = 3; },                     // the Sonata has no skins
         }) {
        auto data = std::make_shared<CarCustomData>();
        broken(*data);
        EXPECT_EQ(Apply(car, data), std::optional<bool>(false));
        EXPECT_TRUE(Logged("Exception thrown while applying car save data. on Hyundai_Sonata"));
        // Without this the second pass could be satisfied by the line the first one logged.
        log->Clear();
    }

    // With this flag set, a record passed to ApplySaveData is ignored and neither callback runs,
    // hence the empty result.
    car->ForceDefaultData = true;
    // Holding the pointer keeps the old record alive, so equal addresses really mean the same
    // object.
    const std::shared_ptr<CarCustomData> before = car->CustomData;
    EXPECT_EQ(Apply(car, std::make_shared<CarCustomData>()), std::nullopt);
    EXPECT_EQ(car->CustomData, before);  // not taken
}

TEST_F(CarCustomizationTest, OutOfRangeIndicesLogAndSelectZero) {
    CarCustomization* car = BuildCar("Hyundai_Sonata");
    ASSERT_NE(car, nullptr);
    auto data = std::make_shared<CarCustomData>(CarDefaultCustomData::GetCustomData("Hyundai_Sonata"));
    // Starts away from zero, so the later drop to 0 is a change that can be seen.
    data->WheelCustoms[0].SelectedRim = 3;
    data->WheelCustoms[0].SelectedTireTexture = 2;
    ASSERT_EQ(Apply(car, data), std::optional<bool>(true));
    // The list size is the first index past the end.
    const int rims = static_cast<int>(GameResources::Instance()->RimPaths.size());
    // One row per setter: the call to make, the log line it should cause, the component's getter
    // and the matching field of the shared record.
    struct Case {
        std::function<void()> set;
        std::string line;
        std::function<int()> mirror;
        std::function<int()> stored;
    };
    // The inputs sit just outside the ranges: -1 and the list size for rims, 16 for sixteen brake
    // cells, 4 for four tire textures, and a negative interior.
    const Case cases[] = {
        {[&] { car->SetFrontRimIndex(-1); }, "[CarCustomization]: Rim index is out of bounds! Setting it back to 0. ",
         [&] { return car->FrontRimIndex(); }, [&] { return data->WheelCustoms[0].SelectedRim; }},
        {[&] { car->SetRearRimIndex(rims); }, "[CarCustomization]: Rim index is out of bounds! Setting it back to 0. ",
         [&] { return car->RearRimIndex(); }, [&] { return data->WheelCustoms[1].SelectedRim; }},
        {[&] { car->SetFrontBrakeDisk(16); },
         "[CarCustomization]: Brake disk index is out of bounds! Setting it back to 0. ",
         [&] { return car->FrontBrakeDisk(); }, [&] { return data->WheelCustoms[0].SelectedBrakeDisk; }},
        {[&] { car->SetFrontTireTexture(4); },
         "[CarCustomization]: Tire texture index is out of bounds! Setting it back to 0. ",
         [&] { return car->FrontTireTexture(); }, [&] { return data->WheelCustoms[0].SelectedTireTexture; }},
        {[&] { car->SetInteriorIndex(-2); },
         "[CarCustomization]: Interior index is out of bounds! Setting it back to 0. ",
         [&] { return car->InteriorIndex(); }, [&] { return data->interiorSelected; }},
    };
    for (const Case& c : cases) {
        // Cleared for each row so that the count of exactly one belongs to this call; two rows
        // share the same rim text.
        log->Clear();
        c.set();
        EXPECT_EQ(LoggedCount(c.line), 1) << c.line << "\n" << LogText();
        EXPECT_EQ(c.mirror(), 0) << c.line;
        EXPECT_EQ(c.stored(), 0) << c.line;
    }
    // The reset has to reach the wheel too: the generator must hold the model of the first rim
    // path.
    EXPECT_EQ(car->Wheels.FrontLeftWheelGenerator->RimModel(),
              CarCustomization::LoadRimModel(GameResources::Instance()->RimPaths[0]));
}

TEST_F(CarCustomizationTest, SettersWriteTheRecordAndTheCar) {
    CarCustomization* car = BuildCar("Hyundai_Sonata");
    ASSERT_NE(car, nullptr);
    auto data = std::make_shared<CarCustomData>(CarDefaultCustomData::GetCustomData("Hyundai_Sonata"));
    ASSERT_EQ(Apply(car, data), std::optional<bool>(true));

    // Index -1 paints each body material, here both entries of the record.
    car->SetBodyColor(Color(1, 0, 0, 1), -1);
    EXPECT_EQ(data->BodyPaint[0].PaintColor, "FF0000FF");
    EXPECT_EQ(data->BodyPaint[1].PaintColor, "FF0000FF");
    EXPECT_EQ(Hex(car->BodyPaints[1]->color()), "FF0000FF");
    // With two paints, 2 is the first invalid index; it is reported in the log.
    car->SetBodyColor(Color(1, 0, 0, 1), 2);
    EXPECT_TRUE(Logged("Body part index is out of bounds."));

    // Values above 1 are clamped before they are stored, so record and glass both end at 1.
    car->SetWindshieldTransparency(1.5f);
    EXPECT_FLOAT_EQ(data->WindshieldTransparency, 1.0f);
    EXPECT_FLOAT_EQ(car->WindowGlassMat->color().a, 1.0f);

    car->SetFrontRimSize(24);
    EXPECT_EQ(data->WheelCustoms[0].RimSize, 24);
    EXPECT_NEAR(car->Wheels.FrontRightWheelGenerator->RimDiameter, 24 * 0.0254f, 1e-5f);
    EXPECT_NEAR(car->Wheels.FrontRightWheelCollider->radius(), car->Wheels.FrontRightWheelGenerator->TireRadius, 1e-6f);
    EXPECT_NE(car->Wheels.RearRightWheelGenerator->RimSize, 24);  // only the edited axle

    car->SetRearBrakeDisk(15);
    // Last cell of the atlas: 15 % 4 = 3 and 15 / 4 = 3, each times 0.25.
    EXPECT_EQ(car->RearBrakeDiskMaterial->mainTextureOffset(), Vector2(0.75f, 0.75f));
    car->SetRearRimGlossiness(0.2f);
    EXPECT_FLOAT_EQ(car->RearRimMaterial->GetFloat("_Glossiness"), 0.2f);
    EXPECT_FLOAT_EQ(data->WheelCustoms[1].RimGlossiness, 0.2f);

    car->SetInteriorIndex(2);
    ASSERT_NE(car->SelectedInterior(), nullptr);
    // The interior hangs under the anchor that BuildCar looked up.
    EXPECT_EQ(car->SelectedInterior()->transform()->parent(), car->carInteriorPos.get());
    EXPECT_EQ(data->interiorSelected, 2);
}

// Copy carries over paint and id but leaves decals and skin behind. It works on plain records, so
// no car is built.
TEST_F(CarCustomizationTest, CopyDropsDecalsAndSkin) {
    CarCustomData data = CarDefaultCustomData::GetCustomData("Toyota_Hilux_16");
    data.SkinIndex = 2;
    data.Decals.DecalsList.resize(3);
    data.BodyPaint[1].PaintColor = "ABCDEFFF";
    const CarCustomData copy = CarCustomData::Copy(data);
    EXPECT_TRUE(copy.Decals.DecalsList.empty());
    // -1 stands for no skin; the source had 2.
    EXPECT_EQ(copy.SkinIndex, -1);
    EXPECT_EQ(copy.BodyPaint[1].PaintColor, "ABCDEFFF");
    EXPECT_EQ(copy.CarId, "Toyota_Hilux_16");
}

TEST_F(CarCustomizationTest, DefaultsAssetLookups) {
    EXPECT_EQ(CarCustomData::GetDefaultData("Toyota_Hilux_16").CarId, "Toyota_Hilux_16");
    // An unknown id gives an empty record, while the limits below come as an optional that stays
    // empty.
    EXPECT_EQ(CarDefaultCustomData::GetCustomData("No_Such_Car").CarId, "");
    EXPECT_FALSE(CarDefaultCustomData::GetCarModificationLimits("No_Such_Car").has_value());
    EXPECT_TRUE(CarDefaultCustomData::GetCarModificationLimits("Hyundai_Sonata").has_value());
    EXPECT_EQ(CarDefaultCustomData::GetRaceCarCustomData("Nissan_GTR_17").CarId, "Nissan_GTR_17");
    EXPECT_EQ(CarDefaultCustomData::GetRaceCarCustomData("Hyundai_Sonata").CarId, "Hyundai_Sonata");

    // Content without the asset: its line is logged and cars get new records.
    CarDefaultCustomData::SetInstance(nullptr);
    const char* previous = std::getenv("BRIMOR_CONTENT_DIR");
    // The text is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // previous only tells whether the variable was set, which decides between restoring and
    // unsetting it.
    const std::string kept = previous ? previous : "";
    setenv("BRIMOR_CONTENT_DIR", "/nonexistent-brimor-content", 1);
    EXPECT_EQ(CarCustomData::GetDefaultData("Hyundai_Sonata").CarId, "");
    EXPECT_TRUE(Logged("[Orvan] FETAL ERROR: CarDefaultCustomData NOT Found !!!"));
    if (previous)
        setenv("BRIMOR_CONTENT_DIR", kept.c_str(), 1);
    else
        unsetenv("BRIMOR_CONTENT_DIR");
}

}  // namespace
