#pragma once
// The component on every drivable car template that owns its look: body paint per paint material, skin,
// glass, rims, tires, brake disks, camber, track, suspension, interior and window writing. It turns a
// CarCustomData record into the car's look and keeps the record in step with every property it sets.
//
// Initialize collects the car's materials (renderers under the car whose material names contain "paint" or
// "windowmat"); ApplySaveData applies a record over two frames; the setters change one thing and write it
// into the record, which is shared with whoever passed it in (the garage passes the profile's own).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/VoidCallback.h"
#include "customization/CarCustomData.h"
#include "data/CarInfo.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/object/Routine.h"

class GameObject;
class Material;
class Prefab;
class Transform;
class VehicleWheel;

namespace Orvan::CarCustomization {

class CarCanvasContainer;
class CustomWheelGenerator;

// The physics wheels and their visible wheels; the i-th extra generator belongs to the i-th extra wheel.
struct CarWheels {
    Ref<VehicleWheel> FrontLeftWheelCollider;
    Ref<VehicleWheel> FrontRightWheelCollider;
    Ref<VehicleWheel> RearLeftWheelCollider;
    Ref<VehicleWheel> RearRightWheelCollider;
    std::vector<Ref<VehicleWheel>> ExtraRearWheelsColliders;
    Ref<CustomWheelGenerator> FrontLeftWheelGenerator;
    Ref<CustomWheelGenerator> FrontRightWheelGenerator;
    Ref<CustomWheelGenerator> RearLeftWheelGenerator;
    Ref<CustomWheelGenerator> RearRightWheelGenerator;
    std::vector<Ref<CustomWheelGenerator>> ExtraRearWheelsGenerators;
};

class CarCustomization : public Behaviour {
public:
    // Scene data.
    std::string CarId;
    bool ForceDefaultData = false;  // ApplySaveData does nothing
    CarWheels Wheels;
    std::vector<Ref<Material>> BodyPaints;  // filled by Initialize; BodyPaint[i] of the record belongs to [i]
    Ref<Material> WindowGlassMat;
    Ref<Material> FrontRimMaterial;
    Ref<Material> FrontBrakeDiskMaterial;
    Ref<Material> FrontTireMaterial;
    Ref<Material> RearTireMaterial;
    Ref<Material> RearRimMaterial;
    Ref<Material> RearBrakeDiskMaterial;
    Ref<CarCanvasContainer> CarCanvasScript;
    Ref<Transform> FrontLicensePlate;
    Ref<Transform> RearLicensePlate;
    Ref<Transform> carInteriorPos;
    Ref<Transform> carInteriorCamFocusPos;
    Ref<Transform> carInteriorCamPos;
    Ref<Transform> carFrontWindowCamPos;
    Ref<Transform> carRearWindowCamPos;
    Ref<Transform> carFrontPlateCamPos;
    Ref<Transform> carRearPlateCamPos;
    Ref<Transform> carWheelSide1CamPos;
    Ref<Transform> carWheelSide2CamPos;
    Vector3 FrontLicenseScale{0.133f, 0.122f, 0.122f};
    Vector3 RearLicenseScale{0.133f, 0.122f, 0.122f};
    Vector3 FrontLicenseScaleWide{0.172f, 0.158f, 0.158f};
    Vector3 RearLicenseScaleWide{0.172f, 0.158f, 0.158f};

    // The record applied and edited, shared with whoever passed it in.
    std::shared_ptr<CarCustomData> CustomData;

    // Shader properties: "_Metallic", and smoothness (also the rim gloss) under the name the renderer reads.
    static constexpr const char* MetallicProperty = "_Metallic";
    static constexpr const char* SmoothnessProperty = "_Glossiness";

    // Takes the wheels' starting positions and collects the paint and glass materials. Runs once, at Start
    // or at the first apply, whichever comes first; a template built in code sets the scene data first.
    void Initialize();
    bool IsInitialized() const { return initialized_; }

    // Applying a record.
    void ApplySaveData(std::shared_ptr<CarCustomData> data, VoidCallback onComplete = nullptr,
                       VoidCallback onFailed = nullptr);
    void ApplySaveData(VoidCallback onComplete = nullptr, VoidCallback onFailed = nullptr);
    Task<> ApplySaveDataAsync(std::shared_ptr<CarCustomData> data);
    void ApplyDefaultData();

    // Properties: each getter returns the mirror; each setter updates it, the record and the car.
    float WindshieldTransparency() const { return windshieldTransparency; }
    void SetWindshieldTransparency(float value);
    Color WindshieldColor() const { return windshieldColor; }
    void SetWindshieldColor(const Color& value);
    float FrontWheelCamber() const { return frontWheelCamber; }
    void SetFrontWheelCamber(float value);
    float RearWheelCamber() const { return rearWheelCamber; }
    void SetRearWheelCamber(float value);
    float FrontAxleWidth() const { return frontAxleWidth; }
    void SetFrontAxleWidth(float value);
    float RearAxleWidth() const { return rearAxleWidth; }
    void SetRearAxleWidth(float value);
    float FrontWheelsSuspension() const { return frontWheelsSuspension; }
    void SetFrontWheelsSuspension(float value);
    float RearWheelsSuspension() const { return rearWheelsSuspension; }
    void SetRearWheelsSuspension(float value);
    int FrontRimIndex() const { return frontRimIndex; }
    void SetFrontRimIndex(int value);
    int RearRimIndex() const { return rearRimIndex; }
    void SetRearRimIndex(int value);
    Color FrontRimColor() const { return frontRimColor; }
    void SetFrontRimColor(const Color& value);
    Color RearRimColor() const { return rearRimColor; }
    void SetRearRimColor(const Color& value);
    float FrontRimGlossiness() const { return frontRimGlossiness; }
    void SetFrontRimGlossiness(float value);
    float RearRimGlossiness() const { return rearRimGlossiness; }
    void SetRearRimGlossiness(float value);
    int FrontRimSize() const { return frontRimSize; }
    void SetFrontRimSize(int value);
    int RearRimSize() const { return rearRimSize; }
    void SetRearRimSize(int value);
    int FrontBrakeDisk() const { return frontBrakeDisk; }
    void SetFrontBrakeDisk(int value);
    int RearBrakeDisk() const { return rearBrakeDisk; }
    void SetRearBrakeDisk(int value);
    int FrontTireTexture() const { return frontTireTexture; }
    void SetFrontTireTexture(int value);
    int RearTireTexture() const { return rearTireTexture; }
    void SetRearTireTexture(int value);
    int FrontTireWidth() const { return frontTireWidth; }
    void SetFrontTireWidth(int value);
    int RearTireWidth() const { return rearTireWidth; }
    void SetRearTireWidth(int value);
    int FrontTireProfile() const { return frontTireProfile; }
    void SetFrontTireProfile(int value);
    int RearTireProfile() const { return rearTireProfile; }
    void SetRearTireProfile(int value);
    const std::string& FrontGlassTextValue() const { return frontGlassTextValue; }
    void SetFrontGlassTextValue(const std::string& value);
    const std::string& RearGlassTextValue() const { return rearGlassTextValue; }
    void SetRearGlassTextValue(const std::string& value);
    Color FrontGlassTextColor() const { return frontGlassTextColor; }
    void SetFrontGlassTextColor(const Color& value);
    Color RearGlassTextColor() const { return rearGlassTextColor; }
    void SetRearGlassTextColor(const Color& value);
    const std::string& LicensePlateValue() const { return licensePlateValue; }
    void SetLicensePlateValue(const std::string& value);
    int InteriorIndex() const { return interiorIndex; }
    void SetInteriorIndex(int value);
    GameObject* SelectedInterior() const { return selectedInterior.get(); }
    int SkinIndex() const { return skinIndex; }
    void SetSkinIndex(int value);

    // Body paint; part index -1 addresses every paint material, and a negative index reads entry 0.
    Color GetBodyPaintColor(int index) const;
    float GetBodyPaintMetallic(int index) const;
    float GetBodyPaintSmoothness(int index) const;
    void SetBodyColor(const Color& color, int partIndex);
    void SetBodyColorMetallic(float value, int partIndex);
    void SetBodyColorSmoothness(float value, int partIndex);
    void SetBodyColor(const PaintData& paintData, int partIndex);

    // Glass colour with the alpha of the transparency mirror; neither writes the record.
    void SetWindowColor(const Color& color);
    void SetWindowColor(const std::string& hexColor);

    // Wheels.
    void UpdateWheelCamber(float camber, bool frontWheels);
    void UpdateAxleWidth(float width, bool frontWheels);
    void UpdateSuspension(float value, bool frontWheels);
    void AlignWheel(VehicleWheel* wheelCollider, CustomWheelGenerator* wheelModel);
    void AlignAllWheels();
    void RegenerateWheels(bool frontWheels);
    void RegenerateAllWheels();
    void UpdateSelectedRimShape(int rimIndex, bool frontWheels, bool regenerateWheels);
    void UpdateRimSize(int value, bool frontWheels, bool regenerateWheels);
    void UpdateTireWidth(int value, bool frontWheels, bool regenerateWheels);
    void UpdateTireProfile(int value, bool frontWheels, bool regenerateWheels);
    void UpdateRimColor(const Color& color, bool frontWheels);
    void UpdateRimGlossiness(float value, bool frontWheels);
    void UpdateBrakeDisk(int index, bool frontWheels);
    void UpdateTireTexture(int index, bool frontWheels);

    void UpdateSelectedSkin(int skinIndex);
    void UpdateSelectedInterior();
    // Decal projection comes with the decals runtime; until then the record's decals are only kept.
    void UpdateDecals();

    Transform* GetCarInteriorCamPos() const { return carInteriorCamPos.get(); }
    const CarInfo& carInformation() const { return carInfo; }

    // The rim models (prefabs) and interiors (models) by resource path, shared by every car for the run.
    static Prefab* LoadRimModel(const std::string& path);
    static GameObject* SpawnInterior(const std::string& path, Transform* parent);

protected:
    void Start() override;

private:
    Routine _ApplySaveData(VoidCallback onComplete, VoidCallback onFailed);
    void ApplySteps();
    void ShowFrontGlassText();
    void ShowRearGlassText();
    std::vector<CustomWheelGenerator*> AxleGenerators(bool frontWheels) const;
    Material* OwnMaterial(GameObject* part);

    bool initialized_ = false;
    CarInfo carInfo;
    Vector3 originalFrontLeftAxleLocalPosition;
    Vector3 originalFrontRightAxleLocalPosition;
    Vector3 originalRearLeftAxleLocalPosition;
    Vector3 originalRearRightAxleLocalPosition;
    std::vector<Vector3> originalExtraWheelsAxleLocalPosition;
    std::shared_ptr<Material> brakeMaterial_;                // made when the template gives none
    std::vector<std::shared_ptr<Material>> ownedMaterials_;  // the wheels' material instances

    // Mirrors.
    float windshieldTransparency = 0.0f;
    Color windshieldColor{0, 0, 0, 0};
    float frontWheelCamber = 0.0f;
    float rearWheelCamber = 0.0f;
    float frontAxleWidth = 0.0f;
    float rearAxleWidth = 0.0f;
    float frontWheelsSuspension = 0.0f;
    float rearWheelsSuspension = 0.0f;
    int frontRimIndex = 0;
    int rearRimIndex = 0;
    Color frontRimColor{0, 0, 0, 0};
    float frontRimGlossiness = 0.0f;
    Color rearRimColor{0, 0, 0, 0};
    float rearRimGlossiness = 0.0f;
    int frontRimSize = 0;
    int rearRimSize = 0;
    int frontBrakeDisk = 0;
    int rearBrakeDisk = 0;
    int frontTireTexture = 0;
    int rearTireTexture = 0;
    int frontTireWidth = 0;
    int rearTireWidth = 0;
    int frontTireProfile = 0;
    int rearTireProfile = 0;
    std::string frontGlassTextValue;
    Color frontGlassTextColor{0, 0, 0, 0};
    std::string rearGlassTextValue;
    Color rearGlassTextColor{0, 0, 0, 0};
    std::string licensePlateValue;
    Ref<GameObject> selectedInterior;
    int interiorIndex = 0;
    int skinIndex = 0;
};

}  // namespace Orvan::CarCustomization
