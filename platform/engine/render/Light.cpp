/*
 * Keeps the shared list of enabled lights: enabling appends a light once, disabling removes it.
 */
#include "engine/render/Light.h"

#include <algorithm>

namespace {
std::vector<Light*>& Listed() {
    static std::vector<Light*> lights;
    return lights;
}
void Unlist(Light* l) {
    auto& v = Listed();
    v.erase(std::remove(v.begin(), v.end(), l), v.end());
}
}  // namespace

Light::~Light() {
    // Destruction without a prior OnDisable must not leave a dangling pointer in the list.
    if (listed_) Unlist(this);
}

void Light::OnEnable() {
    auto& v = Listed();
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
    listed_ = true;
}

void Light::OnDisable() {
    Unlist(this);
    listed_ = false;
}

const std::vector<Light*>& Light::allLights() { return Listed(); }
