// Belongs to customization/CarCustomData.h; built here until that folder is a library.
#include "customization/CarCustomData.h"

namespace Orvan::CarCustomization {

namespace {
// The installed lookup lives in a function static, so it exists before the first call from any
// other file's start-up code; null means none is installed.
CarCustomData::DefaultDataSource& Source() {
    static CarCustomData::DefaultDataSource source = nullptr;
    return source;
}
}  // namespace

CarCustomData CarCustomData::Copy(const CarCustomData& other) {
    CarCustomData copy = other;
    // The assignment above copied the decals and the skin too, so both are reset afterwards.
    copy.Decals = DecalsWrapper{};
    copy.SkinIndex = -1;
    return copy;
}

CarCustomData CarCustomData::GetDefaultData(const std::string& carUnifiedId) {
    if (DefaultDataSource source = Source()) return source(carUnifiedId);
    return CarCustomData{};
}

void CarCustomData::SetDefaultDataSource(DefaultDataSource source) { Source() = source; }

void Write(JsonDetail::Writer& w, const std::shared_ptr<CarCustomData>& data) {
    if (data)
        JsonDetail::Write(w, *data);
    else
        JsonDetail::Write(w, CarCustomData{});
}

void Read(const JsonDetail::Value& v, std::shared_ptr<CarCustomData>& data) {
    // An existing record is filled in place, so its other owners see the values read.
    if (!data) data = std::make_shared<CarCustomData>();
    JsonDetail::Read(v, *data);
}

}  // namespace Orvan::CarCustomization
