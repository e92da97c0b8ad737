/*
 * Builds canvases, images and labels in one call each. MakeImage and MakeLabel create an object
 * under the given parent, position it through Place and then add and fill in the component they
 * return.
 */
#pragma once
// Small UI builders for the window tests: rects placed in screen pixels from the bottom-left corner.
#include <string>

#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace testwin {

inline Canvas* MakeCanvas(const std::string& name, int order = 0) {
    GameObject* go = CreateUIObject(name);
    Canvas* c = go->AddComponent<Canvas>();
    c->SetSortingOrder(order);
    return c;
}

// The object's transform must be a RectTransform, since the cast is unchecked; the builders here
// pass objects from CreateUIObject.
inline RectTransform* Place(GameObject* go, float x, float y, float w, float h) {
    auto* rt = static_cast<RectTransform*>(go->transform());
    // Position and size are independent of the parent's size: x 10, y 20, w 100, h 30 spans 10 to
    // 110 across and 20 to 50 up.
    rt->SetLayout(Vector2(0, 0), Vector2(0, 0), Vector2(0, 0), Vector2(x, y), Vector2(w, h));
    return rt;
}

inline Image* MakeImage(Transform* parent, const std::string& name, float x, float y, float w, float h,
                        const Color& c) {
    GameObject* go = CreateUIObject(name, parent);
    Place(go, x, y, w, h);
    Image* img = go->AddComponent<Image>();
    img->SetColor(c);
    return img;
}

inline Text* MakeLabel(Transform* parent, const std::string& name, float x, float y, float w, float h,
                       const std::string& text, int size, const Color& c) {
    GameObject* go = CreateUIObject(name, parent);
    Place(go, x, y, w, h);
    Text* t = go->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetColor(c);
    return t;
}

}  // namespace testwin
