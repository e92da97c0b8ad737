#pragma once
#include <string>

#include "Glb.h"

namespace content {

// Writes a 2 x 2 picture (side, front, top, three-quarter) of a read glb; tires are drawn at wheel anchors.
bool WritePreview(LoadedGlb glb, const std::string& pngPath);

}  // namespace content
