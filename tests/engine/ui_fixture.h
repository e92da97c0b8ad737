#pragma once
// Shared set-up of the UI suites: a headless engine with a 1280 x 720 screen, an EventSystem and small
// builders for canvases and widgets.
#include <gtest/gtest.h>

#include <string>

#include "engine/object/GameObject.h"
#include "engine/object/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

class UiTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::SetResolution(1280, 720, false);
        Text::ResetFontMetrics();
        eventSystem = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    void TearDown() override {
        Text::ResetFontMetrics();
        EngineFixture::TearDown();
    }

    static RectTransform* RT(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

    static GameObject* MakeCanvas(const std::string& name = "Canvas", int order = 0) {
        GameObject* go = CreateUIObject(name);
        go->AddComponent<Canvas>()->SetSortingOrder(order);
        go->AddComponent<GraphicRaycaster>();
        return go;
    }

    // A rect under `parent` with centre anchors: position of its centre relative to the parent's centre.
    static GameObject* MakeRect(const std::string& name, GameObject* parent, Vector2 pos = {},
                                Vector2 size = {100, 100}) {
        GameObject* go = CreateUIObject(name, parent->transform());
        RT(go)->SetAnchoredPosition(pos);
        RT(go)->SetSizeDelta(size);
        return go;
    }

    template <class Widget>
    static Widget* MakeWidget(const std::string& name, GameObject* parent, Vector2 pos = {}, Vector2 size = {160, 40}) {
        GameObject* go = MakeRect(name, parent, pos, size);
        go->AddComponent<Image>();
        return go->AddComponent<Widget>();
    }

    // Screen point of a rect's centre.
    static Vector2 CentreOf(GameObject* go) { return RT(go)->worldRect().center(); }

    EventSystem* eventSystem = nullptr;
};
