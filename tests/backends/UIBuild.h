#pragma once
// Small UI builders for the window tests: rects placed in screen pixels from the bottom-left corner.
#include <string>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"

namespace testwin {

inline Canvas* MakeCanvas(const std::string& name, int order = 0) {
    GameObject* go = GameObject::CreateUI(name);
    Canvas* c = go->AddComponent<Canvas>();
    c->SetSortingOrder(order);
    return c;
}

inline RectTransform* Place(GameObject* go, float x, float y, float w, float h) {
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->SetLayout(Vector2(0, 0), Vector2(0, 0), Vector2(0, 0), Vector2(x, y), Vector2(w, h));
    return rt;
}

inline Image* MakeImage(Transform* parent, const std::string& name, float x, float y, float w, float h, const Color& c) {
    GameObject* go = GameObject::CreateUI(name, parent);
    Place(go, x, y, w, h);
    Image* img = go->AddComponent<Image>();
    img->SetColor(c);
    return img;
}

inline Text* MakeLabel(Transform* parent, const std::string& name, float x, float y, float w, float h,
                       const std::string& text, int size, const Color& c) {
    GameObject* go = GameObject::CreateUI(name, parent);
    Place(go, x, y, w, h);
    Text* t = go->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetColor(c);
    return t;
}

}  // namespace testwin
