// Per-frame UI costs on a menu-sized tree: the PreRender pass (canvas sizes and every layout) and the
// EventSystem's draw list plus ray cast, on a scroll list of N rows (image, label, button each).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/ContentSizeFitter.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/LayoutElement.h"
#include "engine/RectMask2D.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "engine/VerticalLayoutGroup.h"

namespace {

void BuildList(int rows) {
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    GameObject* view = GameObject::CreateUI("View", canvas->transform());
    static_cast<RectTransform*>(view->transform())->SetSizeDelta(Vector2(400, 600));
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = GameObject::CreateUI("Content", view->transform());
    auto* crt = static_cast<RectTransform*>(content->transform());
    crt->SetLayout({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    group->SetSpacing(4);
    group->SetChildForceExpandHeight(false);
    content->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    scroll->SetContent(crt);
    for (int i = 0; i < rows; ++i) {
        GameObject* row = GameObject::CreateUI("Row" + std::to_string(i), content->transform());
        row->AddComponent<Image>();
        row->AddComponent<Button>();
        row->AddComponent<LayoutElement>()->SetPreferredHeight(48);
        GameObject* label = GameObject::CreateUI("Label", row->transform());
        auto* lrt = static_cast<RectTransform*>(label->transform());
        lrt->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-16, 0});
        label->AddComponent<Text>()->SetText("Room " + std::to_string(i) + " <b>4/8</b>");
    }
}

void Init() {
    Debug::SetConsoleEnabled(false);
    EngineConfig c;
    c.deterministic = true;
    c.inMemoryPrefs = true;
    Engine::Init(c);
}

void BM_LayoutPass(benchmark::State& state) {
    Init();
    BuildList(static_cast<int>(state.range(0)));
    for (auto _ : state) Canvas::ForceUpdateCanvases();
    Engine::Shutdown();
}
BENCHMARK(BM_LayoutPass)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_DrawListAndRaycast(benchmark::State& state) {
    Init();
    BuildList(static_cast<int>(state.range(0)));
    Canvas::ForceUpdateCanvases();
    for (auto _ : state) {
        const auto items = Canvas::BuildDrawList();
        std::vector<RaycastResult> hits;
        GraphicRaycaster::RaycastDrawList(items, Vector2(640, 360), hits);
        benchmark::DoNotOptimize(hits.data());
    }
    Engine::Shutdown();
}
BENCHMARK(BM_DrawListAndRaycast)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
