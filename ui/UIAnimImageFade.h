#pragma once
// Fades an image's alpha to showFloat on show and to HideFloat on hide.
#include "engine/object/Ref.h"
#include "ui/UITweenAnimBase.h"

class Image;

namespace UIAnimation {

class UIAnimImageFade : public UITweenAnimBase {
public:
    Ref<Image> image;  // the image on this object when unset

    void ShowAnimation() override;
    void HideAnimation() override;
    // Set only the alpha; the colour stays.
    void ShowInEditor() override;
    void HideInEditor() override;

private:
    Image* Target() const;
};

}  // namespace UIAnimation
