#pragma once
// The root of a full-screen UI prefab: an overlay canvas at a sorting order, scaled from a reference
// resolution, taking taps.
#include <string>

#include "engine/math/Vector2.h"

class GameObject;

namespace Orvan {

GameObject* CreateScreenCanvas(const std::string& name, int sortingOrder, const Vector2& referenceResolution,
                               float matchWidthOrHeight);

}  // namespace Orvan
