/*
 * Creates UI objects in code and sets their layout in one call. Placed and Stretched make the
 * object and lay it out through RT, and Centred is Placed with fixed middle anchors.
 */
#include "engine/ui/UIBuild.h"

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/object/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace UIBuild {

// The cast is unchecked, so the object must really have a RectTransform.
RectTransform* RT(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

GameObject* Placed(const std::string& name, Transform* parent, const Vector2& anchor, const Vector2& pivot,
                   const Vector2& pos, const Vector2& size) {
    GameObject* go = CreateUIObject(name, parent);
    // Both anchors share one point, so the size stays `size` when the parent is resized.
    RT(go)->SetLayout(anchor, anchor, pivot, pos, size);
    return go;
}

GameObject* Centred(const std::string& name, Transform* parent, const Vector2& pos, const Vector2& size) {
    return Placed(name, parent, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), pos, size);
}

GameObject* Stretched(const std::string& name, Transform* parent) {
    GameObject* go = CreateUIObject(name, parent);
    // Anchors on opposite corners with zero offset and zero extra size make the rectangle follow
    // the parent.
    RT(go)->SetLayout(Vector2(0, 0), Vector2(1, 1), Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(0, 0));
    return go;
}

Text* Label(GameObject* go, int fontSize, const Color& color, TextAnchor alignment) {
    Text* t = go->AddComponent<Text>();
    t->SetFontSize(fontSize);
    t->SetColor(color);
    t->SetAlignment(alignment);
    t->SetRaycastTarget(false);
    return t;
}

}  // namespace UIBuild
