/*
 * Turns a customization record into the look and wheel setup of a car. Initialize runs once and
 * captures the untouched axle positions and the paint and glass materials; an apply then waits a
 * frame and runs ApplySteps, which shapes the wheels, rebuilds them once and gives each axle its
 * own materials. The property setters serve later single changes: they update a field here, write
 * the value back into the shared record and pass it to an Update method that touches the scene.
 * Models come from a path cache shared by all cars.
 */
#include "customization/CarCustomization.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "customization/CarCanvasContainer.h"
#include "customization/CarDefaultCustomData.h"
#include "customization/ColorUtils.h"
#include "data/GameCars.h"
#include "data/GameResources.h"
#include "engine/assets/Resources.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/object/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "models/Model.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "text/ArabicShaper.h"
#include "vehicle/CustomWheelGenerator.h"
#include "vehicle/VehicleWheel.h"

namespace Orvan::CarCustomization {

namespace {

// The resource cache: one entry per path, also for paths that named nothing. An entry whose object the
// engine has since freed (a new engine run) is looked up again.
struct CacheEntry {
    // The reference can turn empty when the engine frees the object, while found keeps the result
    // of the lookup. Together they tell a freed asset, which is loaded again, from a path that
    // named nothing, which is not.
    Ref<Object> object;
    bool found = false;
};
std::unordered_map<std::string, CacheEntry>& Cache() {
    static std::unordered_map<std::string, CacheEntry> cache = [] {
        std::unordered_map<std::string, CacheEntry> c;
        c.reserve(7);
        return c;
    }();
    return cache;
}

// Looks the path up once and answers later calls from the cache. The key is the path alone,
// without the type, so a path first cached as one type and then asked for as another gives null
// from the cast, not a second load. The loader runs before the entry is stored, so an exception
// from it leaves the cache as it was.
template <class T, class LoadFn>
T* LoadAsset(const std::string& path, LoadFn load) {
    auto& cache = Cache();
    auto it = cache.find(path);
    if (it == cache.end() || (it->second.found && !it->second.object)) {
        Object* loaded = load(path);
        it = cache.insert_or_assign(path, CacheEntry{loaded, loaded != nullptr}).first;
    }
    return dynamic_cast<T*>(it->second.object.get());
}

void LogIndexOutOfBounds(const char* what) {
    Debug::LogError(std::string("[CarCustomization]: ") + what + " index is out of bounds! Setting it back to 0. ");
}

// A negative index or one at or beyond the count is logged and becomes 0.
int CheckRange(int index, int count, const char* what) {
    // With a count of 0, as when GameResources is absent, no index passes, so the result is 0 even
    // though there is no element 0. Callers that go on to index a list need their own bounds
    // check.
    if (index >= 0 && index < count) return index;
    LogIndexOutOfBounds(what);
    return 0;
}

// This and the three counts below answer 0 when GameResources is absent, so the setters can run
// without it; code that needs a path from it goes through RequireResources, which throws.
int RimCount() {
    GameResources* r = GameResources::Instance();
    return r ? static_cast<int>(r->RimPaths.size()) : 0;
}
int InteriorCount() {
    GameResources* r = GameResources::Instance();
    return r ? static_cast<int>(r->InteriorPaths.size()) : 0;
}
int BrakeCount() {
    GameResources* r = GameResources::Instance();
    return r ? r->BrakeTexturesCount : 0;
}
int TireTextureCount() {
    GameResources* r = GameResources::Instance();
    return r ? r->TireTexturesCount : 0;
}
GameResources& RequireResources() {
    GameResources* r = GameResources::Instance();
    if (!r) throw std::runtime_error("GameResources is missing");
    return *r;
}

// The 4 x 4 atlases are read cell by cell.
Vector2 AtlasOffset(int index) {
    // Four cells to a row, each a quarter of the texture wide and high. Index 6 is column 2 (6 %
    // 4) of row 1 (6 / 4), which gives the offset (0.5, 0.25).
    return Vector2(static_cast<float>(index % 4) * 0.25f, static_cast<float>(index / 4) * 0.25f);
}

Color ParsedOr(const std::string& hex, const Color& fallback) {
    Color c;
    return ColorUtils::HexToColor(hex, c) ? c : fallback;
}

std::string ShapeForWindow(const std::string& text) { return ShapeArabic(text, false, false); }

}  // namespace

// --- Initialize ------------------------------------------------------------------------------------------

void CarCustomization::Start() { Initialize(); }

void CarCustomization::Initialize() {
    // A second run must not happen once a width has been applied: it would take the moved wheels
    // for the original positions, and each later width would be added on top of the last.
    if (initialized_) return;
    initialized_ = true;
    auto local = [](const Ref<VehicleWheel>& w) { return w ? w->transform()->localPosition() : Vector3::zero; };
    originalFrontLeftAxleLocalPosition = local(Wheels.FrontLeftWheelCollider);
    originalFrontRightAxleLocalPosition = local(Wheels.FrontRightWheelCollider);
    originalRearLeftAxleLocalPosition = local(Wheels.RearLeftWheelCollider);
    originalRearRightAxleLocalPosition = local(Wheels.RearRightWheelCollider);
    originalExtraWheelsAxleLocalPosition.clear();
    // A missing wheel still adds an entry (zero), so the list keeps the same indices as
    // ExtraRearWheelsColliders, which UpdateAxleWidth relies on.
    for (const Ref<VehicleWheel>& w : Wheels.ExtraRearWheelsColliders)
        originalExtraWheelsAxleLocalPosition.push_back(local(w));

    // The order in which the renderers and their slots are visited becomes the paint part index:
    // entry i of the record's BodyPaint goes to the i-th material found here.
    BodyPaints.clear();
    for (MeshRenderer* renderer : gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
        const std::vector<Material*> shared = renderer->sharedMaterials();
        for (size_t slot = 0; slot < shared.size(); ++slot) {
            if (!shared[slot]) continue;
            std::string name = shared[slot]->name();
            // The cast to unsigned char is required, since tolower is undefined for a negative
            // char, which a non-ASCII name can contain.
            for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (name.find("paint") != std::string::npos) {
                // Names are read from the shared materials, and materials() is asked for only on a
                // match. "paint" is tested first, so a name holding both words counts as paint.
                // Paint materials add up, while a later window material replaces an earlier one.
                BodyPaints.emplace_back(renderer->materials()[slot]);
            } else if (name.find("windowmat") != std::string::npos) {
                WindowGlassMat = renderer->materials()[slot];
            }
        }
    }
    if (!FrontBrakeDiskMaterial) {
        brakeMaterial_ = std::make_shared<Material>("Unlit/Transparent");
        brakeMaterial_->SetName("[Orvan]-Brake-Material");
        FrontBrakeDiskMaterial = brakeMaterial_.get();
    }
    // Looked up by CarId once, so CarId has to be set before the first Initialize.
    // UpdateSelectedSkin takes its skins from this.
    carInfo = GameCars::GetCarInfo(CarId);
}

// --- Applying a record -----------------------------------------------------------------------------------

void CarCustomization::ApplySaveData(std::shared_ptr<CarCustomData> data, VoidCallback onComplete,
                                     VoidCallback onFailed) {
    // With ForceDefaultData set, the given record is not stored and neither callback runs, so a
    // caller should not wait on them in that mode.
    if (ForceDefaultData) return;
    CustomData = std::move(data);
    ApplySaveData(std::move(onComplete), std::move(onFailed));
}

void CarCustomization::ApplySaveData(VoidCallback onComplete, VoidCallback onFailed) {
    Debug::Log("ApplySaveData");
    // Needed here as well as in Start, because a record may arrive before Start has run; the guard
    // in Initialize makes the second call do nothing.
    Initialize();
    StartCoroutine(_ApplySaveData(std::move(onComplete), std::move(onFailed)));
}

// Gives an apply as a task. It sets the record without looking at ForceDefaultData, and it
// finishes on success and on failure alike, so awaiting it tells when the apply is over but not
// whether it worked.
Task<> CarCustomization::ApplySaveDataAsync(std::shared_ptr<CarCustomData> data) {
    CustomData = std::move(data);
    Initialize();
    TaskCompletionSource<> done;
    // The lambda holds a copy of the completion source, which works because copies share one state
    // with the task returned below. The coroutine runs one of its two callbacks, so the result is
    // set once.
    VoidCallback finish = [done]() mutable { done.SetResult(); };
    StartCoroutine(_ApplySaveData(finish, finish));
    return done.GetTask();
}

void CarCustomization::ApplyDefaultData() {
    Initialize();
    CustomData = std::make_shared<CarCustomData>(CarDefaultCustomData::GetCustomData(CarId));
    auto& paints = CustomData->BodyPaint;
    // Fills the defaults up to one entry per paint material by repeating the first. With 2 entries
    // and 3 materials, the third material gets a copy of entry 0, and later colour changes to it
    // have an entry to be saved in. An empty list is left empty, and ApplySteps then rejects the
    // record.
    if (!paints.empty())
        while (paints.size() < BodyPaints.size()) paints.push_back(paints[0]);
    ApplySaveData(VoidCallback{}, VoidCallback{});  // ForceDefaultData does not block the defaults
}

// The body of an apply. The callbacks are taken by value because the coroutine outlives the call
// that started it. A missing record is reported at once; otherwise the work happens a frame later,
// and exactly one of the two outcomes is reported.
Routine CarCustomization::_ApplySaveData(VoidCallback onComplete, VoidCallback onFailed) {
    // AlignWheel multiplies its distances by this transform's scale, so the scale is settled
    // before any wheel is placed.
    transform()->SetLocalScale(Vector3::one);
    if (!CustomData) {
        Debug::LogError("[CarCustomization]: Car custom data object was not initialized.");
        if (onFailed) onFailed();
        co_return;
    }
    // ApplySteps reads CustomData after this wait, so a record swapped in during the frame is the
    // one that gets applied.
    co_await NextFrame{};
    bool applied = false;
    try {
        ApplySteps();
        // Reached only if no step threw. A throw leaves the steps already done in place, as
        // nothing is rolled back.
        applied = true;
    } catch (...) {
        Debug::LogError("Exception thrown while applying car save data. on " + gameObject()->name());
    }
    // The callbacks run outside the guard: a failing callback is not a failed apply.
    if (applied) {
        if (onComplete) onComplete();
    } else if (onFailed) {
        onFailed();
    }
}

// Copies the shared material of the first mesh renderer found on the part or below it, inactive
// ones included. The copy is kept alive by ownedMaterials_ and the caller gets a plain pointer.
// Gives null for a null part, or one without a renderer or material.
Material* CarCustomization::OwnMaterial(GameObject* part) {
    auto* r = part ? part->GetComponentInChildren<MeshRenderer>(true) : nullptr;
    Material* shared = r ? r->sharedMaterial() : nullptr;
    if (!shared) return nullptr;
    // The car holds the instance: the wheels are given it as their shared material, which would end a
    // renderer's own copy.
    auto own = std::make_shared<Material>(*shared);
    // A material that is already a copy keeps its name, so repeated applies do not pile up
    // suffixes.
    if (shared->name().find(" (Instance)") == std::string::npos) own->SetName(shared->name() + " (Instance)");
    ownedMaterials_.push_back(own);
    return own.get();
}

// Applies the whole record in a fixed order: paint and glass, wheel positions, wheel shapes, one
// rebuild, then materials and textures on the rebuilt parts, and the writing last. Bad input
// throws, and _ApplySaveData turns that into the failure callback. Call it with CustomData set.
void CarCustomization::ApplySteps() {
    CarCustomData& data = *CustomData;
    // The instances of the last apply stay alive until this one has replaced them on every wheel.
    std::vector<std::shared_ptr<Material>> previous = std::move(ownedMaterials_);
    // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly.
    ownedMaterials_.clear();
    // Entry 0 of the paints is the fallback for missing ones, and wheel entries 0 and 1 are read
    // as front and rear, so both must exist before anything is indexed.
    if (data.BodyPaint.empty() || data.WheelCustoms.size() < 2) throw std::runtime_error("incomplete record");
    if (!Wheels.FrontLeftWheelGenerator || !Wheels.FrontRightWheelGenerator || !Wheels.RearLeftWheelGenerator ||
        !Wheels.RearRightWheelGenerator)
        throw std::runtime_error("a wheel generator is missing");
    GameResources& resources = RequireResources();

    SetSkinIndex(data.SkinIndex);
    for (size_t i = 0; i < BodyPaints.size(); ++i) {
        if (i < data.BodyPaint.size()) {
            SetBodyColor(data.BodyPaint[i], static_cast<int>(i));
        } else {
            // Materials beyond the record borrow the first entry. The record itself is not
            // extended: ForPaints finds no entry at this index and changes only the material.
            SetBodyColor(data.BodyPaint[0], static_cast<int>(i));
            Debug::Log("Car custom data is missing a body color at " + std::to_string(i) + ".");
        }
    }
    SetWindowColor(data.WindshieldColor);
    // SetWindowColor has just used the transparency of the previous state, so the record's own
    // alpha is written after it. This also covers a record whose colour could not be parsed.
    windshieldTransparency = data.WindshieldTransparency;
    if (WindowGlassMat) {
        Color c = WindowGlassMat->color();
        c.a = windshieldTransparency;
        WindowGlassMat->SetColor(c);
    }

    SetFrontWheelCamber(data.WheelCamber.x);
    SetRearWheelCamber(data.WheelCamber.y);
    SetFrontAxleWidth(data.AxleWidth.x);
    SetFrontWheelsSuspension(data.Suspension.x);
    SetRearWheelsSuspension(data.Suspension.y);

    // Copies, not references: the setters called below write back into these same entries, and the
    // values being applied should stay as they were stored.
    const WheelCustomData front = data.WheelCustoms[0];
    const WheelCustomData rear = data.WheelCustoms[1];
    // A stored rim index out of range fails the apply, as the stored record cannot be shown.
    auto rimPath = [&](int index) -> const std::string& { return resources.RimPaths.at(static_cast<size_t>(index)); };
    (void)rimPath(front.SelectedRim);
    // The shape fields are assigned directly, since the size, width and profile setters would skip
    // equal values and rebuild the wheels each time. Passing false as the last argument puts the
    // rebuild off to RegenerateAllWheels below.
    frontRimIndex = front.SelectedRim;
    UpdateSelectedRimShape(frontRimIndex, true, false);
    frontRimSize = front.RimSize;
    UpdateRimSize(frontRimSize, true, false);
    frontTireWidth = front.TireWidth;
    UpdateTireWidth(frontTireWidth, true, false);
    frontTireProfile = front.TireProfile;
    UpdateTireProfile(frontTireProfile, true, false);

    SetFrontRimGlossiness(front.RimGlossiness);
    SetRearRimGlossiness(rear.RimGlossiness);

    SetRearWheelCamber(data.WheelCamber.y);
    SetRearAxleWidth(data.AxleWidth.y);
    SetRearWheelsSuspension(data.Suspension.y);

    (void)rimPath(rear.SelectedRim);
    rearRimIndex = rear.SelectedRim;
    UpdateSelectedRimShape(rearRimIndex, false, false);
    rearRimSize = rear.RimSize;
    UpdateRimSize(rearRimSize, false, false);
    rearTireWidth = rear.TireWidth;
    UpdateTireWidth(rearTireWidth, false, false);
    rearTireProfile = rear.TireProfile;
    UpdateTireProfile(rearTireProfile, false, false);

    // One rebuild for all the shape values set above. It has to come before the material steps,
    // which read the tire, rim and disk objects of the generators.
    RegenerateAllWheels();

    CustomWheelGenerator* fl = Wheels.FrontLeftWheelGenerator.get();
    CustomWheelGenerator* fr = Wheels.FrontRightWheelGenerator.get();
    CustomWheelGenerator* rl = Wheels.RearLeftWheelGenerator.get();
    CustomWheelGenerator* rr = Wheels.RearRightWheelGenerator.get();
    // The tires are dereferenced just below. The rim and the disk need no such check, because
    // OwnMaterial accepts a null part.
    if (!fl->Tire || !rl->Tire) throw std::runtime_error("a wheel has no tire");
    // The left wheel's material is copied once and given to both wheels, so the axle shares one
    // material and a single texture change shows on both sides. The rear axle, the rims and the
    // disks follow the same pattern.
    FrontTireMaterial = OwnMaterial(fl->Tire->gameObject());
    fr->SetTireMaterial(FrontTireMaterial.get());
    fl->SetTireMaterial(FrontTireMaterial.get());
    RearTireMaterial = OwnMaterial(rl->Tire->gameObject());
    rr->SetTireMaterial(RearTireMaterial.get());
    rl->SetTireMaterial(RearTireMaterial.get());

    FrontBrakeDiskMaterial = OwnMaterial(fl->BrakeDisk.get());
    FrontRimMaterial = OwnMaterial(fl->Rim.get());
    RearBrakeDiskMaterial = OwnMaterial(rl->BrakeDisk.get());
    RearRimMaterial = OwnMaterial(rl->Rim.get());

    for (CustomWheelGenerator* g : {fl, fr}) {
        g->SetBrakeDiskMaterial(FrontBrakeDiskMaterial.get());
        g->SetRimMaterial(FrontRimMaterial.get());
    }
    // A colour that does not parse is skipped, which leaves the rim with the colour of the copied
    // material.
    if (Color c; ColorUtils::HexToColor(front.RimColor, c)) SetFrontRimColor(c);
    SetFrontBrakeDisk(front.SelectedBrakeDisk);
    SetFrontTireTexture(front.SelectedTireTexture);

    for (CustomWheelGenerator* g : {rl, rr}) {
        g->SetBrakeDiskMaterial(RearBrakeDiskMaterial.get());
        g->SetRimMaterial(RearRimMaterial.get());
    }
    if (Color c; ColorUtils::HexToColor(rear.RimColor, c)) SetRearRimColor(c);
    // Extra rear wheels share the rear axle's materials, so the rear colour, disk and tire texture
    // setters reach them without a loop of their own.
    for (const Ref<CustomWheelGenerator>& g : Wheels.ExtraRearWheelsGenerators) {
        if (!g) continue;
        g->SetBrakeDiskMaterial(RearBrakeDiskMaterial.get());
        g->SetRimMaterial(RearRimMaterial.get());
        g->SetTireMaterial(RearTireMaterial.get());
    }
    SetRearBrakeDisk(rear.SelectedBrakeDisk);
    SetRearTireTexture(rear.SelectedTireTexture);

    UpdateDecals();

    SetFrontGlassTextValue(data.FrontGlassWritingValue);
    // Unlike the rim colours, a writing colour that does not parse becomes white, and the setter
    // then stores that white in the record.
    SetFrontGlassTextColor(ParsedOr(data.FrontGlassWritingColor, Color::white));
    SetRearGlassTextValue(data.RearGlassWritingValue);
    SetRearGlassTextColor(ParsedOr(data.RearGlassWritingColor, Color::white));

    SetLicensePlateValue(data.LicensePlateValue);
}

// --- Properties ------------------------------------------------------------------------------------------

void CarCustomization::SetWindshieldTransparency(float value) {
    // The record and the material both get the limited value: 1.4 is stored and shown as 1.0.
    windshieldTransparency = std::clamp(value, 0.0f, 1.0f);
    if (CustomData) CustomData->WindshieldTransparency = windshieldTransparency;
    if (WindowGlassMat) {
        Color c = WindowGlassMat->color();
        c.a = windshieldTransparency;
        WindowGlassMat->SetColor(c);
    }
}

// The alpha of the given colour does not reach the glass: SetWindowColor puts
// windshieldTransparency in its place, so tint and transparency can be changed independently.
void CarCustomization::SetWindshieldColor(const Color& value) {
    windshieldColor = value;
    if (CustomData) CustomData->WindshieldColor = ColorUtils::ToHex(value);
    SetWindowColor(value);
}

// The camber, axle width and suspension setters have no early return for an equal value, so an
// apply sends them to the wheels again even when the numbers have not changed.
void CarCustomization::SetFrontWheelCamber(float value) {
    frontWheelCamber = value;
    if (CustomData) CustomData->WheelCamber.x = value;
    UpdateWheelCamber(value, true);
}
void CarCustomization::SetRearWheelCamber(float value) {
    rearWheelCamber = value;
    if (CustomData) CustomData->WheelCamber.y = value;
    UpdateWheelCamber(value, false);
}
void CarCustomization::SetFrontAxleWidth(float value) {
    frontAxleWidth = value;
    if (CustomData) CustomData->AxleWidth.x = value;
    UpdateAxleWidth(value, true);
}
void CarCustomization::SetRearAxleWidth(float value) {
    rearAxleWidth = value;
    if (CustomData) CustomData->AxleWidth.y = value;
    UpdateAxleWidth(value, false);
}
void CarCustomization::SetFrontWheelsSuspension(float value) {
    frontWheelsSuspension = value;
    if (CustomData) CustomData->Suspension.x = value;
    UpdateSuspension(value, true);
}
void CarCustomization::SetRearWheelsSuspension(float value) {
    rearWheelsSuspension = value;
    if (CustomData) CustomData->Suspension.y = value;
    UpdateSuspension(value, false);
}

namespace {
// The record's entry for an axle, 0 for the front and 1 for the rear, or null when there is no
// record or it is too short. The setters then still change the car but store nothing. The pointer
// goes into the vector, so use it at once and do not keep it.
WheelCustomData* Axle(const std::shared_ptr<CarCustomData>& data, bool front) {
    const size_t i = front ? 0 : 1;
    return data && data->WheelCustoms.size() > i ? &data->WheelCustoms[i] : nullptr;
}
}  // namespace

void CarCustomization::SetFrontRimIndex(int value) {
    // The range check comes before the comparison, so a bad index that falls back to the current 0
    // ends here without reloading a model.
    value = CheckRange(value, RimCount(), "Rim");
    if (value == frontRimIndex) return;
    frontRimIndex = value;
    if (auto* w = Axle(CustomData, true)) w->SelectedRim = value;
    // Hands over the new model without calling RegenerateWheels, unlike the size, width and
    // profile setters below, which pass true and rebuild the axle at once.
    UpdateSelectedRimShape(value, true, false);
}
void CarCustomization::SetRearRimIndex(int value) {
    value = CheckRange(value, RimCount(), "Rim");
    if (value == rearRimIndex) return;
    rearRimIndex = value;
    if (auto* w = Axle(CustomData, false)) w->SelectedRim = value;
    UpdateSelectedRimShape(value, false, false);
}
void CarCustomization::SetFrontRimColor(const Color& value) {
    if (value == frontRimColor) return;
    frontRimColor = value;
    if (auto* w = Axle(CustomData, true)) w->RimColor = ColorUtils::ToHex(value);
    UpdateRimColor(value, true);
}
void CarCustomization::SetRearRimColor(const Color& value) {
    if (value == rearRimColor) return;
    rearRimColor = value;
    if (auto* w = Axle(CustomData, false)) w->RimColor = ColorUtils::ToHex(value);
    UpdateRimColor(value, false);
}
void CarCustomization::SetFrontRimGlossiness(float value) {
    if (value == frontRimGlossiness) return;
    frontRimGlossiness = value;
    if (auto* w = Axle(CustomData, true)) w->RimGlossiness = value;
    UpdateRimGlossiness(value, true);
}
void CarCustomization::SetRearRimGlossiness(float value) {
    if (value == rearRimGlossiness) return;
    rearRimGlossiness = value;
    if (auto* w = Axle(CustomData, false)) w->RimGlossiness = value;
    UpdateRimGlossiness(value, false);
}
void CarCustomization::SetFrontRimSize(int value) {
    if (value == frontRimSize) return;
    frontRimSize = value;
    if (auto* w = Axle(CustomData, true)) w->RimSize = value;
    UpdateRimSize(value, true, true);
}
void CarCustomization::SetRearRimSize(int value) {
    if (value == rearRimSize) return;
    rearRimSize = value;
    if (auto* w = Axle(CustomData, false)) w->RimSize = value;
    UpdateRimSize(value, false, true);
}
// There is no early return for an equal index. An apply gives the axle a new disk material, and
// the atlas offset has to be written to it even if the same disk was chosen before.
void CarCustomization::SetFrontBrakeDisk(int value) {
    value = CheckRange(value, BrakeCount(), "Brake disk");
    frontBrakeDisk = value;
    if (auto* w = Axle(CustomData, true)) w->SelectedBrakeDisk = value;
    UpdateBrakeDisk(value, true);
}
void CarCustomization::SetRearBrakeDisk(int value) {
    value = CheckRange(value, BrakeCount(), "Brake disk");
    rearBrakeDisk = value;
    if (auto* w = Axle(CustomData, false)) w->SelectedBrakeDisk = value;
    UpdateBrakeDisk(value, false);
}
void CarCustomization::SetFrontTireTexture(int value) {
    value = CheckRange(value, TireTextureCount(), "Tire texture");
    if (value == frontTireTexture) return;
    frontTireTexture = value;
    if (auto* w = Axle(CustomData, true)) w->SelectedTireTexture = value;
    UpdateTireTexture(value, true);
}
void CarCustomization::SetRearTireTexture(int value) {
    value = CheckRange(value, TireTextureCount(), "Tire texture");
    if (value == rearTireTexture) return;
    rearTireTexture = value;
    if (auto* w = Axle(CustomData, false)) w->SelectedTireTexture = value;
    UpdateTireTexture(value, false);
}
void CarCustomization::SetFrontTireWidth(int value) {
    if (value == frontTireWidth) return;
    frontTireWidth = value;
    if (auto* w = Axle(CustomData, true)) w->TireWidth = value;
    UpdateTireWidth(value, true, true);
}
void CarCustomization::SetRearTireWidth(int value) {
    if (value == rearTireWidth) return;
    rearTireWidth = value;
    if (auto* w = Axle(CustomData, false)) w->TireWidth = value;
    UpdateTireWidth(value, false, true);
}
void CarCustomization::SetFrontTireProfile(int value) {
    if (value == frontTireProfile) return;
    frontTireProfile = value;
    if (auto* w = Axle(CustomData, true)) w->TireProfile = value;
    UpdateTireProfile(value, true, true);
}
void CarCustomization::SetRearTireProfile(int value) {
    if (value == rearTireProfile) return;
    rearTireProfile = value;
    if (auto* w = Axle(CustomData, false)) w->TireProfile = value;
    UpdateTireProfile(value, false, true);
}

// Sends the current text and colour to the label together. The value setters return early when
// nothing changed, so this is the way to fill a canvas that was attached after the values were
// set.
void CarCustomization::ShowFrontGlassText() {
    if (CarCanvasScript) CarCanvasScript->SetFront(ShapeForWindow(frontGlassTextValue), frontGlassTextColor);
}
void CarCustomization::ShowRearGlassText() {
    if (CarCanvasScript) CarCanvasScript->SetRear(ShapeForWindow(rearGlassTextValue), rearGlassTextColor);
}
void CarCustomization::SetFrontGlassTextValue(const std::string& value) {
    if (value == frontGlassTextValue) return;
    frontGlassTextValue = value;
    // The record keeps the text as typed, and shaping is done just for the label. Storing the
    // shaped form would shape it a second time on the next load.
    if (CustomData) CustomData->FrontGlassWritingValue = value;
    if (CarCanvasScript) CarCanvasScript->SetFrontText(ShapeForWindow(value));
}
void CarCustomization::SetRearGlassTextValue(const std::string& value) {
    if (value == rearGlassTextValue) return;
    rearGlassTextValue = value;
    if (CustomData) CustomData->RearGlassWritingValue = value;
    if (CarCanvasScript) CarCanvasScript->SetRearText(ShapeForWindow(value));
}
void CarCustomization::SetFrontGlassTextColor(const Color& value) {
    if (value == frontGlassTextColor) return;
    frontGlassTextColor = value;
    if (CustomData) CustomData->FrontGlassWritingColor = ColorUtils::ToHex(value);
    if (CarCanvasScript) CarCanvasScript->SetFrontColor(value);
}
void CarCustomization::SetRearGlassTextColor(const Color& value) {
    if (value == rearGlassTextColor) return;
    rearGlassTextColor = value;
    if (CustomData) CustomData->RearGlassWritingColor = ColorUtils::ToHex(value);
    if (CarCanvasScript) CarCanvasScript->SetRearColor(value);
}

// Plates come with the plate templates; until then the plate value is only kept.
void CarCustomization::SetLicensePlateValue(const std::string& value) {
    licensePlateValue = value;
    if (CustomData) CustomData->LicensePlateValue = value;
}

void CarCustomization::SetInteriorIndex(int value) {
    value = CheckRange(value, InteriorCount(), "Interior");
    if (value == interiorIndex) return;
    interiorIndex = value;
    if (CustomData) CustomData->interiorSelected = value;
    if (selectedInterior) {
        GameObject* old = selectedInterior.get();
        // The old interior is hidden and detached before it is destroyed, so it is neither drawn
        // nor left under the car beside the new one, whenever the engine actually frees it.
        old->SetActive(false);
        old->transform()->SetParent(nullptr, false);
        Object::Destroy(old);
    }
    // Cleared before the spawn, because UpdateSelectedInterior can leave without assigning it, and
    // the field would otherwise still refer to the destroyed object.
    selectedInterior.reset();
    UpdateSelectedInterior();
}

// The index is stored first and checked afterwards: -1 removes the skin, and any other value
// outside the car's skin list makes UpdateSelectedSkin throw.
void CarCustomization::SetSkinIndex(int value) {
    skinIndex = value;
    if (CustomData) CustomData->SkinIndex = value;
    UpdateSelectedSkin(value);
}

// --- Body paint and glass --------------------------------------------------------------------------------

Color CarCustomization::GetBodyPaintColor(int index) const {
    // A negative index means all parts to the setters, so the getters answer it with part 0. The
    // colour comes from the record if its entry parses, and otherwise from the material.
    if (index < 0) index = 0;
    Color c;
    if (CustomData && index < static_cast<int>(CustomData->BodyPaint.size()) &&
        ColorUtils::HexToColor(CustomData->BodyPaint[index].PaintColor, c))
        return c;
    if (index < static_cast<int>(BodyPaints.size()) && BodyPaints[index]) return BodyPaints[index]->color();
    return c;
}

float CarCustomization::GetBodyPaintMetallic(int index) const {
    if (index < 0) index = 0;
    // Metallic and smoothness are read from the record alone, and a missing entry gives 0; the
    // material is not asked.
    if (!CustomData || index >= static_cast<int>(CustomData->BodyPaint.size())) return 0.0f;
    return CustomData->BodyPaint[index].Metallic;
}

float CarCustomization::GetBodyPaintSmoothness(int index) const {
    if (index < 0) index = 0;
    if (!CustomData || index >= static_cast<int>(CustomData->BodyPaint.size())) return 0.0f;
    return CustomData->BodyPaint[index].Smoothness;
}

namespace {
// Runs `paint(material, entry)` on the addressed paint materials; the entry is null where the record has
// none (a stored record shorter than the materials keeps its length). False when nothing is addressed.
template <class Fn>
bool ForPaints(std::vector<Ref<Material>>& materials, const std::shared_ptr<CarCustomData>& data, int partIndex,
               Fn paint) {
    if (materials.empty()) {
        Debug::LogError("Body paint materials not assigned.");
        return false;
    }
    if (partIndex >= static_cast<int>(materials.size())) {
        Debug::LogError("Body part index is out of bounds.");
        return false;
    }
    // A negative part index addresses every material. With 3 materials, -1 runs over 0, 1 and 2,
    // while 2 gives the range from 2 up to 3, a single step.
    const int from = partIndex < 0 ? 0 : partIndex;
    const int to = partIndex < 0 ? static_cast<int>(materials.size()) : partIndex + 1;
    for (int i = from; i < to; ++i) {
        PaintData* entry = data && i < static_cast<int>(data->BodyPaint.size()) ? &data->BodyPaint[i] : nullptr;
        if (materials[i]) paint(*materials[i], entry);
    }
    return true;
}
}  // namespace

// Changes the material and, where the record has an entry, the stored hex text. The metallic and
// smoothness setters below work the same way on their own values.
void CarCustomization::SetBodyColor(const Color& color, int partIndex) {
    ForPaints(BodyPaints, CustomData, partIndex, [&](Material& m, PaintData* entry) {
        m.SetColor(color);
        if (entry) entry->PaintColor = ColorUtils::ToHex(color);
    });
}

void CarCustomization::SetBodyColorMetallic(float value, int partIndex) {
    ForPaints(BodyPaints, CustomData, partIndex, [&](Material& m, PaintData* entry) {
        m.SetFloat(MetallicProperty, value);
        if (entry) entry->Metallic = value;
    });
}

void CarCustomization::SetBodyColorSmoothness(float value, int partIndex) {
    ForPaints(BodyPaints, CustomData, partIndex, [&](Material& m, PaintData* entry) {
        m.SetFloat(SmoothnessProperty, value);
        if (entry) entry->Smoothness = value;
    });
}

void CarCustomization::SetBodyColor(const PaintData& paintData, int partIndex) {
    const PaintData paint = paintData;  // the entry itself may be rewritten on the way
    // If the colour does not parse, the material keeps its present one, while metallic and
    // smoothness are still applied.
    if (Color c; ColorUtils::HexToColor(paint.PaintColor, c)) SetBodyColor(c, partIndex);
    SetBodyColorMetallic(paint.Metallic, partIndex);
    SetBodyColorSmoothness(paint.Smoothness, partIndex);
}

void CarCustomization::SetWindowColor(const Color& color) {
    if (!WindowGlassMat) {
        Debug::LogError("Window material not assigned.");
        return;
    }
    // The alpha is replaced by the current transparency, so a new tint cannot make the glass
    // opaque.
    WindowGlassMat->SetColor(Color(color.r, color.g, color.b, windshieldTransparency));
}

void CarCustomization::SetWindowColor(const std::string& hexColor) {
    if (Color c; ColorUtils::HexToColor(hexColor, c)) SetWindowColor(c);
}

// --- Wheels ----------------------------------------------------------------------------------------------

std::vector<CustomWheelGenerator*> CarCustomization::AxleGenerators(bool frontWheels) const {
    std::vector<CustomWheelGenerator*> out;
    auto add = [&](const Ref<CustomWheelGenerator>& g) {
        if (g) out.push_back(g.get());
    };
    if (frontWheels) {
        add(Wheels.FrontRightWheelGenerator);
        add(Wheels.FrontLeftWheelGenerator);
    } else {
        add(Wheels.RearRightWheelGenerator);
        add(Wheels.RearLeftWheelGenerator);
        for (const auto& g : Wheels.ExtraRearWheelsGenerators) add(g);
    }
    return out;
}

namespace {
// Mirrors the angle by side so that both wheels lean alike. With a camber of 5, a wheel at x =
// -0.8 turns to -5 about z and one at x = 0.8 to 5; x = 0 counts as the right side. The other two
// angles are kept.
void TurnWheel(CustomWheelGenerator* g, float camber) {
    if (!g) return;
    Transform* t = g->transform();
    const Vector3 e = t->localEulerAngles();
    t->SetLocalEulerAngles(Vector3(e.x, e.y, t->localPosition().x < 0.0f ? -camber : camber));
}
void SetCamber(const Ref<VehicleWheel>& w, float camber) {
    if (w) w->SetCamber(camber);
}
}  // namespace

// Turns the visible wheels, passes the angle to the physics wheels and puts the models back in
// place. The physics wheels get the same unmirrored number on both sides; the sign by side is
// applied in TurnWheel alone.
void CarCustomization::UpdateWheelCamber(float camber, bool frontWheels) {
    if (frontWheels) {
        TurnWheel(Wheels.FrontLeftWheelGenerator.get(), camber);
        TurnWheel(Wheels.FrontRightWheelGenerator.get(), camber);
        SetCamber(Wheels.FrontLeftWheelCollider, camber);
        SetCamber(Wheels.FrontRightWheelCollider, camber);
        AlignWheel(Wheels.FrontLeftWheelCollider.get(), Wheels.FrontLeftWheelGenerator.get());
        AlignWheel(Wheels.FrontRightWheelCollider.get(), Wheels.FrontRightWheelGenerator.get());
        return;
    }
    TurnWheel(Wheels.RearLeftWheelGenerator.get(), camber);
    TurnWheel(Wheels.RearRightWheelGenerator.get(), camber);
    AlignWheel(Wheels.RearRightWheelCollider.get(), Wheels.RearRightWheelGenerator.get());
    AlignWheel(Wheels.RearLeftWheelCollider.get(), Wheels.RearLeftWheelGenerator.get());
    SetCamber(Wheels.RearRightWheelCollider, camber);
    SetCamber(Wheels.RearLeftWheelCollider, camber);
    for (size_t i = 0; i < Wheels.ExtraRearWheelsColliders.size(); ++i) {
        // Extra colliders and generators are paired by index, and the lists may differ in length.
        // A collider without a generator still gets its camber, as TurnWheel and AlignWheel ignore
        // null.
        CustomWheelGenerator* g =
            i < Wheels.ExtraRearWheelsGenerators.size() ? Wheels.ExtraRearWheelsGenerators[i].get() : nullptr;
        TurnWheel(g, camber);
        SetCamber(Wheels.ExtraRearWheelsColliders[i], camber);
        AlignWheel(Wheels.ExtraRearWheelsColliders[i].get(), g);
    }
}

void CarCustomization::UpdateAxleWidth(float width, bool frontWheels) {
    auto place = [](const Ref<VehicleWheel>& w, const Vector3& p) {
        if (w) w->transform()->SetLocalPosition(p);
    };
    // The offset is added to the original positions, not the present ones, so repeated calls do
    // not add up. With originals at x = 0.8 and -0.8, a width of 0.05 gives 0.85 and -0.85, and a
    // later 0 restores both.
    const Vector3 offset(width, 0, 0);
    if (frontWheels) {
        place(Wheels.FrontRightWheelCollider, originalFrontRightAxleLocalPosition + offset);
        place(Wheels.FrontLeftWheelCollider, originalFrontLeftAxleLocalPosition - offset);
        AlignWheel(Wheels.FrontRightWheelCollider.get(), Wheels.FrontRightWheelGenerator.get());
        AlignWheel(Wheels.FrontLeftWheelCollider.get(), Wheels.FrontLeftWheelGenerator.get());
        return;
    }
    place(Wheels.RearRightWheelCollider, originalRearRightAxleLocalPosition + offset);
    place(Wheels.RearLeftWheelCollider, originalRearLeftAxleLocalPosition - offset);
    AlignWheel(Wheels.RearRightWheelCollider.get(), Wheels.RearRightWheelGenerator.get());
    AlignWheel(Wheels.RearLeftWheelCollider.get(), Wheels.RearLeftWheelGenerator.get());
    for (size_t i = 0; i < Wheels.ExtraRearWheelsColliders.size() && i < originalExtraWheelsAxleLocalPosition.size();
         ++i) {
        Vector3 p = originalExtraWheelsAxleLocalPosition[i];
        // An extra wheel has no fixed side, so the sign of its x decides which way is outward.
        p.x += p.x < 0.0f ? -width : width;
        place(Wheels.ExtraRearWheelsColliders[i], p);
        AlignWheel(Wheels.ExtraRearWheelsColliders[i].get(),
                   i < Wheels.ExtraRearWheelsGenerators.size() ? Wheels.ExtraRearWheelsGenerators[i].get() : nullptr);
    }
}

void CarCustomization::UpdateSuspension(float value, bool frontWheels) {
    if (!Wheels.FrontLeftWheelCollider) return;
    // Both axles use the front left wheel's centre as the reference, so without that wheel nothing
    // is set, not even at the rear. With a centre at y = -0.1, c is 0.2 and a value of 0.6 gives
    // the front wheels a distance of 0.4. The models are not moved here; they follow at the next
    // AlignWheel.
    const float c = std::abs(2.0f * Wheels.FrontLeftWheelCollider->center().y);
    auto set = [](const Ref<VehicleWheel>& w, float d) {
        if (w) w->SetSuspensionDistance(d);
    };
    if (frontWheels) {
        set(Wheels.FrontLeftWheelCollider, value - c);
        set(Wheels.FrontRightWheelCollider, value - c);
        return;
    }
    set(Wheels.RearLeftWheelCollider, value - c);
    set(Wheels.RearRightWheelCollider, value - c);
    for (const auto& w : Wheels.ExtraRearWheelsColliders) set(w, value);
}

// Places a wheel model where its suspension would rest, by casting a ray from the wheel centre
// along its own down direction. It moves the model alone, not the collider, and does nothing if
// either is missing.
void CarCustomization::AlignWheel(VehicleWheel* wheelCollider, CustomWheelGenerator* wheelModel) {
    if (!wheelCollider || !wheelModel) return;
    Transform* wt = wheelCollider->transform();
    const Vector3 origin = wt->TransformPoint(wheelCollider->center());
    const Vector3 up = wt->up();
    const float s = transform()->localScale().y;
    const float radius = wheelCollider->radius();
    const float travel = wheelCollider->suspensionDistance();
    RaycastHit hit;
    // With a travel of 0.2, a radius of 0.35 and a scale of 1, the ray is 0.55 long. Ground met at
    // 0.45 puts the wheel centre 0.10 below the origin. Without a hit, or when the hit is a
    // trigger, the wheel hangs at full travel, 0.20 below.
    if (Physics::Raycast(origin, -up, hit, (travel + radius) * s) && hit.collider && !hit.collider->isTrigger())
        wheelModel->transform()->SetPosition(hit.point + up * radius * s);
    else
        wheelModel->transform()->SetPosition(origin - up * travel * s);
}

void CarCustomization::AlignAllWheels() {
    AlignWheel(Wheels.FrontRightWheelCollider.get(), Wheels.FrontRightWheelGenerator.get());
    AlignWheel(Wheels.FrontLeftWheelCollider.get(), Wheels.FrontLeftWheelGenerator.get());
    AlignWheel(Wheels.RearRightWheelCollider.get(), Wheels.RearRightWheelGenerator.get());
    AlignWheel(Wheels.RearLeftWheelCollider.get(), Wheels.RearLeftWheelGenerator.get());
    for (size_t i = 0; i < Wheels.ExtraRearWheelsColliders.size(); ++i)
        AlignWheel(Wheels.ExtraRearWheelsColliders[i].get(),
                   i < Wheels.ExtraRearWheelsGenerators.size() ? Wheels.ExtraRearWheelsGenerators[i].get() : nullptr);
}

// Rebuilds the wheels of one axle from the values already set on the generators, then restores
// what depends on the new build: collider radius, tire texture and camber. It reads the fields of
// this class, not the record, so set those first.
void CarCustomization::RegenerateWheels(bool frontWheels) {
    auto regenerate = [](const Ref<CustomWheelGenerator>& g, const Ref<VehicleWheel>& w) {
        if (!g) return;
        g->GenerateWheel();
        // The tire radius is known once the wheel has been generated. It must reach the collider
        // before UpdateWheelCamber below, whose AlignWheel calls use the collider's radius to
        // place the model.
        if (w) w->SetRadius(g->TireRadius);
    };
    if (frontWheels) {
        regenerate(Wheels.FrontLeftWheelGenerator, Wheels.FrontLeftWheelCollider);
        regenerate(Wheels.FrontRightWheelGenerator, Wheels.FrontRightWheelCollider);
        UpdateTireTexture(frontTireTexture, true);
        UpdateWheelCamber(frontWheelCamber, true);
        return;
    }
    regenerate(Wheels.RearLeftWheelGenerator, Wheels.RearLeftWheelCollider);
    regenerate(Wheels.RearRightWheelGenerator, Wheels.RearRightWheelCollider);
    for (size_t i = 0; i < Wheels.ExtraRearWheelsGenerators.size(); ++i)
        regenerate(Wheels.ExtraRearWheelsGenerators[i],
                   i < Wheels.ExtraRearWheelsColliders.size() ? Wheels.ExtraRearWheelsColliders[i] : nullptr);
    UpdateTireTexture(rearTireTexture, false);
    UpdateWheelCamber(rearWheelCamber, false);
}

void CarCustomization::RegenerateAllWheels() {
    RegenerateWheels(true);
    RegenerateWheels(false);
}

void CarCustomization::UpdateSelectedRimShape(int rimIndex, bool frontWheels, bool regenerateWheels) {
    // An axle with a left or right generator missing is left unchanged, before the path list is
    // touched.
    const bool pair = frontWheels ? (Wheels.FrontLeftWheelGenerator && Wheels.FrontRightWheelGenerator)
                                  : (Wheels.RearLeftWheelGenerator && Wheels.RearRightWheelGenerator);
    if (!pair) return;
    GameResources& resources = RequireResources();
    // An index outside the list throws here, negative ones included, since the cast turns them
    // into huge values. The setters check the range first, and an apply checks it with the same
    // kind of access.
    Prefab* model = LoadRimModel(resources.RimPaths.at(static_cast<size_t>(rimIndex)));
    for (CustomWheelGenerator* g : AxleGenerators(frontWheels)) g->SetRimModel(model);
    if (regenerateWheels) RegenerateWheels(frontWheels);
}

// This and the two methods below just store a number on the generators. Nothing changes on screen
// until the axle is rebuilt, so a caller passing false has to call RegenerateWheels afterwards.
void CarCustomization::UpdateRimSize(int value, bool frontWheels, bool regenerateWheels) {
    for (CustomWheelGenerator* g : AxleGenerators(frontWheels)) g->RimSize = value;
    if (regenerateWheels) RegenerateWheels(frontWheels);
}
void CarCustomization::UpdateTireWidth(int value, bool frontWheels, bool regenerateWheels) {
    for (CustomWheelGenerator* g : AxleGenerators(frontWheels)) g->Width = value;
    if (regenerateWheels) RegenerateWheels(frontWheels);
}
void CarCustomization::UpdateTireProfile(int value, bool frontWheels, bool regenerateWheels) {
    for (CustomWheelGenerator* g : AxleGenerators(frontWheels)) g->Profile = value;
    if (regenerateWheels) RegenerateWheels(frontWheels);
}

void CarCustomization::UpdateRimColor(const Color& color, bool frontWheels) {
    // Without a material, as before the first apply, the colour is kept in the field and the
    // record but not shown. The three updates below treat a missing material alike.
    if (Material* m = (frontWheels ? FrontRimMaterial : RearRimMaterial).get()) m->SetColor(color);
}
void CarCustomization::UpdateRimGlossiness(float value, bool frontWheels) {
    if (Material* m = (frontWheels ? FrontRimMaterial : RearRimMaterial).get()) m->SetFloat(SmoothnessProperty, value);
}
void CarCustomization::UpdateBrakeDisk(int index, bool frontWheels) {
    if (Material* m = (frontWheels ? FrontBrakeDiskMaterial : RearBrakeDiskMaterial).get())
        m->SetMainTextureOffset(AtlasOffset(index));
}
void CarCustomization::UpdateTireTexture(int index, bool frontWheels) {
    if (Material* m = (frontWheels ? FrontTireMaterial : RearTireMaterial).get())
        m->SetMainTextureOffset(AtlasOffset(index));
}

// --- Skin, interior, decals ------------------------------------------------------------------------------

void CarCustomization::UpdateSelectedSkin(int index) {
    if (BodyPaints.empty() || !BodyPaints[0]) {
        Debug::LogError("Body paint materials not assigned.");
        return;
    }
    // A skin goes on the first paint material alone; the other painted parts keep the colours of
    // the record.
    Material& paint = *BodyPaints[0];
    if (index == -1) {
        paint.SetTexture("_Overlay", static_cast<Texture*>(nullptr));
        // Removing the overlay does not bring back the colour, metallic and smoothness that the
        // skin had set, so they are taken again from the record's first entry.
        if (CustomData && !CustomData->BodyPaint.empty()) SetBodyColor(CustomData->BodyPaint[0], 0);
        return;
    }
    // An index beyond the skins of this car throws. During an apply that ends in the failure
    // callback.
    const Skin& skin = carInfo.Skins.at(static_cast<size_t>(index));
    if (Material* source = skin.LoadSkinMaterial())
        paint.CopyPropertiesFromMaterial(*source);
    else
        Debug::LogWarning("[CarCustomization]: The skin material \"" + skin.SkinMaterial + "\" of " + CarId +
                          " NOT Found; only its colour is applied.");
    // Set after the copy, so that the skin's own numbers win over those of the copied material.
    paint.SetFloat(SmoothnessProperty, skin.Smoothness);
    paint.SetFloat(MetallicProperty, skin.Metallic);
    paint.SetColor(skin.SkinTextureColor);
}

void CarCustomization::UpdateSelectedInterior() {
    GameResources& resources = RequireResources();
    // SetInteriorIndex can arrive with 0 for an empty list, so the bounds are tested again here
    // and nothing is spawned.
    if (interiorIndex < 0 || interiorIndex >= static_cast<int>(resources.InteriorPaths.size())) return;
    selectedInterior = SpawnInterior(resources.InteriorPaths[static_cast<size_t>(interiorIndex)], carInteriorPos.get());
}

void CarCustomization::UpdateDecals() {}

// --- Resource cache --------------------------------------------------------------------------------------

Prefab* CarCustomization::LoadRimModel(const std::string& path) {
    // The result is cached under the plain path, not the one with "Models/" in front, and a rim
    // found in neither place is remembered as missing.
    return LoadAsset<Prefab>(path, [](const std::string& p) -> Object* {
        // The committed rim models first, then a rim registered as a prefab under the same path.
        const std::string modelPath = "Models/" + p;
        Model::Install();
        if (Resources::Load<Model>(modelPath)) {
            // The prefab's builder outlives this call, so it holds its own copy of the path. It
            // loads the model again on each use instead of keeping a pointer that the engine could
            // free, and gives null if the model is gone by then.
            return Prefab::Register(modelPath, [modelPath]() -> GameObject* {
                Model* model = Resources::Load<Model>(modelPath);
                return model ? model->Instantiate() : nullptr;
            });
        }
        return Resources::Load<Prefab>(p);
    });
}

GameObject* CarCustomization::SpawnInterior(const std::string& path, Transform* parent) {
    // Only the model is cached; each call below makes a new instance from it. The same cache holds
    // the rims as prefabs, so an interior must not share a path with a rim.
    Model* model = LoadAsset<Model>(path, [](const std::string& p) -> Object* {
        Model::Install();
        return Resources::Load<Model>("Models/" + p);
    });
    if (!model) {
        Debug::LogError("[CarCustomization]: Interior model \"" + path + "\" NOT Found !!!");
        return nullptr;
    }
    GameObject* interior = model->Instantiate(parent);
    return interior;
}

}  // namespace Orvan::CarCustomization
