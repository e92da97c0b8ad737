#pragma once
// A car's saved customization: paint, glass, wheels, decals, window writing, plate and upgrade levels.
// Its JSON is both the stored form (inside the player profile) and the network spawn data of a car.
#include <memory>
#include <string>
#include <vector>

#include "customization/DecalsWrapper.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Vector2.h"

namespace Orvan::CarCustomization {

struct PaintData {
    std::string PaintColor = "4D4D4DFF";
    float Metallic = 0.195f;
    float Smoothness = 1.0f;

    static PaintData GetDefault() { return PaintData{}; }

    BRIMOR_FIELDS(PaintData, PaintColor, Metallic, Smoothness)
};

struct WheelCustomData {
    int SelectedRim = 0;  // index into GameResources.RimPaths
    std::string RimColor = "FFFFFF";
    float RimGlossiness = 0.65f;
    int RimSize = 20;             // inches
    int SelectedBrakeDisk = 0;    // cell of the 4 x 4 brake disk atlas
    int SelectedTireTexture = 0;  // cell of the tire tread atlas
    int TireWidth = 250;          // millimetres
    int TireProfile = 30;         // percent

    static WheelCustomData GetDefault() { return WheelCustomData{}; }

    BRIMOR_FIELDS(WheelCustomData, SelectedRim, RimColor, RimGlossiness, RimSize, SelectedBrakeDisk,
                  SelectedTireTexture, TireWidth, TireProfile)
};

// Vector pairs: x is the front axle, y the rear one.
class CarCustomData {
public:
    std::string CarId;
    std::string CarName;
    std::vector<PaintData> BodyPaint{PaintData::GetDefault(), PaintData::GetDefault()};  // one per paint material
    std::string WindshieldColor = "484848";
    float WindshieldTransparency = 0.8f;
    Vector2 WheelCamber;  // degrees
    Vector2 AxleWidth;
    Vector2 Suspension{0.6f, 0.5f};
    std::vector<WheelCustomData> WheelCustoms{WheelCustomData::GetDefault(), WheelCustomData::GetDefault()};
    DecalsWrapper Decals;
    std::string FrontGlassWritingValue;  // as typed, unshaped
    std::string FrontGlassWritingColor = "FF0000";
    std::string RearGlassWritingValue;
    std::string RearGlassWritingColor = "FF0000";
    int interiorSelected = 0;
    std::string LicensePlateValue = "0_123456";
    int SkinIndex = -1;  // -1: no skin
    int savedMaxSpeedLevel = 1;
    int savedAccelerationLevel = 1;
    int savedBrakeLevel = 1;
    int savedSuspensionLevel = 1;

    // Every field of `other` except the decals (a new empty list) and the skin (-1).
    static CarCustomData Copy(const CarCustomData& other);

    // The default customization of a car. The defaults asset installs its lookup with
    // SetDefaultDataSource; without one every car gets a new record.
    static CarCustomData GetDefaultData(const std::string& carUnifiedId);
    using DefaultDataSource = CarCustomData (*)(const std::string& carUnifiedId);
    static void SetDefaultDataSource(DefaultDataSource source);

    BRIMOR_FIELDS(CarCustomData, CarId, CarName, BodyPaint, WindshieldColor, WindshieldTransparency, WheelCamber,
                  AxleWidth, Suspension, WheelCustoms, Decals, FrontGlassWritingValue, FrontGlassWritingColor,
                  RearGlassWritingValue, RearGlassWritingColor, interiorSelected, LicensePlateValue, SkinIndex,
                  savedMaxSpeedLevel, savedAccelerationLevel, savedBrakeLevel, savedSuspensionLevel)
};

// A record held by several owners (the profile and the car showing it) serializes as the record itself;
// a missing one is written as a default record and read into a new one.
void Write(JsonDetail::Writer& w, const std::shared_ptr<CarCustomData>& data);
void Read(const JsonDetail::Value& v, std::shared_ptr<CarCustomData>& data);

}  // namespace Orvan::CarCustomization
