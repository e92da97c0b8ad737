#pragma once
// Builders for UI made in code (prefabs, widgets that open parts of their own): a UI object placed by its
// anchors, one stretched over its parent, and a label that lets touches through.
#include <string>

#include "engine/ui/TextAnchor.h"

class GameObject;
class RectTransform;
class Text;
class Transform;
struct Color;
struct Vector2;

namespace UIBuild {

// The RectTransform of an object made by CreateUIObject.
RectTransform* RT(GameObject* go);
// A new UI object under `parent`, both anchors at `anchor` (fractions of the parent's rect), its `pivot`
// `pos` away from that point, `size` big.
GameObject* Placed(const std::string& name, Transform* parent, const Vector2& anchor, const Vector2& pivot,
                   const Vector2& pos, const Vector2& size);
// Placed with anchors and pivot in the middle: `pos` goes from the parent's centre to its own.
GameObject* Centred(const std::string& name, Transform* parent, const Vector2& pos, const Vector2& size);
// A new UI object covering its parent's rect exactly.
GameObject* Stretched(const std::string& name, Transform* parent);
// A Text added to `go` that is no raycast target, so a label never swallows the touch meant for its button.
Text* Label(GameObject* go, int fontSize, const Color& color, TextAnchor alignment);

}  // namespace UIBuild
