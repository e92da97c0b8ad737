#pragma once
// Every model the tool writes, by kind. The names here are the contract of docs/models.md.
#include <string>
#include <vector>

#include "Model.h"

namespace content {

// Material names the game looks for (CarCustomization collects "paint" and "windowmat", lower-cased).
inline const char* const kPaintMain = "Body_paint_main";
inline const char* const kPaintSecond = "Body_paint_second";
inline const char* const kGlass = "Glass_WindowMat";
inline const char* const kTrim = "Trim";
inline const char* const kHeadLight = "HeadLight";
inline const char* const kBrakeLight = "BrakeLight";
inline const char* const kRim = "Rim";

std::vector<std::string> CarIds();
Model BuildCar(const std::string& id);

std::vector<std::string> InteriorNames();
Model BuildInterior(const std::string& name);

std::vector<std::string> RimNames();
Model BuildRim(const std::string& name);

}  // namespace content
