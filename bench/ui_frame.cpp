// Per-frame UI costs on a menu-sized tree: the PreRender pass (canvas sizes and every layout) and the
// EventSystem's draw list plus ray cast, on a scroll list of N rows (image, label, button each).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace {

// Builds Canvas > View > Content > rows, each row with a label child. View clips and scrolls,
// while Content stacks the rows and takes its height from them.
void BuildList(int rows) {
    GameObject* canvas = CreateUIObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    GameObject* view = CreateUIObject("View", canvas->transform());
    static_cast<RectTransform*>(view->transform())->SetSizeDelta(Vector2(400, 600));
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = CreateUIObject("Content", view->transform());
    auto* crt = static_cast<RectTransform*>(content->transform());
    // Content is stretched along the top edge of View and has its pivot there, so it grows
    // downwards as rows are added. Its height starts at 0 and is left to the fitter.
    crt->SetLayout({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    group->SetSpacing(4);
    // Otherwise the group could stretch rows beyond their preferred height to fill spare space.
    group->SetChildForceExpandHeight(false);
    content->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    scroll->SetContent(crt);
    for (int i = 0; i < rows; ++i) {
        GameObject* row = CreateUIObject("Row" + std::to_string(i), content->transform());
        row->AddComponent<Image>();
        row->AddComponent<Button>();
        // With spacing 4, 20 rows come to 20 x 48 + 19 x 4 = 1036 units and 200 rows to 10396, so
        // both sizes overflow the 600 high view.
        row->AddComponent<LayoutElement>()->SetPreferredHeight(48);
        GameObject* label = CreateUIObject("Label", row->transform());
        auto* lrt = static_cast<RectTransform*>(label->transform());
        // Stretched over the row but 16 narrower, which leaves 8 units free on each side.
        lrt->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-16, 0});
        label->AddComponent<Text>()->SetText("Room " + std::to_string(i) + " <b>4/8</b>");
    }
}

// Must run before BuildList. Each benchmark pairs it with Engine::Shutdown, so that a repeated run
// builds its list afresh.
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
    // Nothing changes the tree between iterations, so after the first one this times passes over
    // an unchanged list.
    for (auto _ : state) Canvas::ForceUpdateCanvases();
    Engine::Shutdown();
}
BENCHMARK(BM_LayoutPass)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_DrawListAndRaycast(benchmark::State& state) {
    Init();
    BuildList(static_cast<int>(state.range(0)));
    // Lays the tree out once, untimed, so that the draw list is built from final rectangles.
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
