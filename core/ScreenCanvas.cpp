#include "core/ScreenCanvas.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"

namespace Orvan {

GameObject* CreateScreenCanvas(const std::string& name, int sortingOrder, const Vector2& referenceResolution,
                               float matchWidthOrHeight) {
    GameObject* root = CreateUIObject(name);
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
