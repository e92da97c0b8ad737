#include "core/ScreenCanvas.h"

#include "engine/Canvas.h"
#include "engine/CanvasScaler.h"
#include "engine/GameObject.h"
#include "engine/GraphicRaycaster.h"

namespace Orvan {

GameObject* CreateScreenCanvas(const std::string& name, int sortingOrder, const Vector2& referenceResolution,
                               float matchWidthOrHeight) {
    GameObject* root = GameObject::CreateUI(name);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceOverlay);
    canvas->SetSortingOrder(sortingOrder);
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(referenceResolution);
    scaler->SetMatchWidthOrHeight(matchWidthOrHeight);
    root->AddComponent<GraphicRaycaster>();
    return root;
}

}  // namespace Orvan
