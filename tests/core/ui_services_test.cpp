// The black fade, the back button and the slider/scroll conveniences.
#include <gtest/gtest.h>

#include "core/BackButton.h"
#include "core/BackManager.h"
#include "core/BlackFade.h"
#include "core/Extensions.h"
#include "engine/object/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UI.h"
#include "support/EngineFixture.h"

using namespace Orvan;
using Orvan::Common::BlackFade;

namespace {

// Steps the black fade, the back button and the slider and scroll helpers, and checks flags, image
// alpha and how often callbacks ran. The fade is one instance built on first use and kept across
// scene loads; isBlackOn and isTweening tell where it stands. A request that finds nothing to do,
// or a fade already running, completes at once without starting a new one. The back button links a
// press in the UI to the back stack.
class FadeTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The flag is static, so a value left by an earlier test would change what a scene load
        // does in the next one.
        BlackFade::FadeOutOnSceneLoad = false;
    }
};

TEST_F(FadeTest, BuiltOnFirstUseClearAndAboveEverything) {
    BlackFade* f = BlackFade::Instance();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->gameObject()->name(), "[Black-Fade]");
    EXPECT_EQ(f->GetComponent<Canvas>()->sortingOrder(), 9999);
    ASSERT_TRUE(f->image);
    EXPECT_EQ(f->image->gameObject()->name(), "Black-Image");
    // While the screen is clear the image is switched off, not just transparent.
    EXPECT_FALSE(f->image->enabled());
    EXPECT_FALSE(f->isBlackOn);
    EXPECT_FALSE(f->isTweening);
    EXPECT_FALSE(Logged("[BlackFade] : Image component is missing !!"));
    EXPECT_EQ(BlackFade::Instance(), f);
}

TEST_F(FadeTest, FadeInReachesBlackThenFadeOutClears) {
    int done = 0;
    BlackFade::FadeIn([&] { ++done; }, 0.5f, Ease::InOutSine);
    BlackFade* f = BlackFade::Instance();
    EXPECT_TRUE(f->isTweening);
    // Halfway through the 0.5 s the alpha must lie strictly between its ends; the sine ease is
    // symmetrical, so it is near 0.5.
    StepSeconds(0.25f);
    EXPECT_TRUE(f->image->enabled());
    EXPECT_GT(f->image->color().a, 0.0f);
    EXPECT_LT(f->image->color().a, 1.0f);
    EXPECT_EQ(done, 0);
    // 0.65 s in all, past the end of the fade. The callback must have run exactly once, and not
    // before the end.
    StepSeconds(0.4f);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(f->isBlackOn);
    EXPECT_FLOAT_EQ(f->image->color().a, 1.0f);
    BlackFade::FadeOut([&] { ++done; }, 0.3f, Ease::Linear);
    StepSeconds(0.5f);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(f->isBlackOn);
    EXPECT_FALSE(f->image->enabled());
}

TEST_F(FadeTest, SecondFadeInWhileTweeningAndFadeOutWhenClearCompleteAtOnce) {
    int first = 0, second = 0, out = 0;
    BlackFade::FadeOut([&] { ++out; }, 0.5f, Ease::InOutSine);
    EXPECT_EQ(out, 1);  // already clear
    BlackFade::FadeIn([&] { ++first; }, 0.5f, Ease::InOutSine);
    // Three frames leave the first fade still running, so the second request meets a tween in
    // progress. Its callback runs inside the call, while the first is still waiting for the real
    // end.
    Step(3);
    BlackFade::FadeIn([&] { ++second; }, 0.5f, Ease::InOutSine);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
}

TEST_F(FadeTest, SceneLoadRevealsWhenAskedAndResetsTheFlag) {
    SceneManager::RegisterScene("FadeNext", [](Scene) {});
    BlackFade::ShowImmediate();
    BlackFade* f = BlackFade::Instance();
    EXPECT_TRUE(f->isBlackOn);
    EXPECT_TRUE(f->image->enabled());
    BlackFade::FadeOutOnSceneLoad = true;
    SceneManager::LoadScene("FadeNext");
    Step();
    // The load uses the flag up, so it has to be set again before each load that should reveal the
    // new scene.
    EXPECT_FALSE(BlackFade::FadeOutOnSceneLoad);
    EXPECT_TRUE(Object::IsAlive(f));  // survives the load
    StepSeconds(0.6f);
    EXPECT_FALSE(f->isBlackOn);
    // Without the flag the screen stays black.
    BlackFade::ShowImmediate();
    // The flag is already false after the first load, so nothing clears the screen even after a
    // full second.
    SceneManager::LoadScene("FadeNext");
    StepSeconds(1.0f);
    EXPECT_TRUE(f->isBlackOn);
}

TEST_F(FadeTest, QuickFadeRunsTheActionWhileBlack) {
    bool blackDuringAction = false;
    // The three times add up to 1.85 s. The checks fall at 0.5 s, 1.4 s and 2.1 s after the call,
    // so the last one comes when the whole run is over.
    BlackFade::QuickFadeInAndOut([&] { blackDuringAction = BlackFade::Instance()->isBlackOn; }, 1.0f, 0.35f, 0.5f);
    StepSeconds(0.5f);
    EXPECT_TRUE(blackDuringAction);
    StepSeconds(0.9f);  // still waiting out the second
    EXPECT_TRUE(BlackFade::Instance()->isBlackOn);
    StepSeconds(0.7f);
    EXPECT_FALSE(BlackFade::Instance()->isBlackOn);
}

TEST_F(FadeTest, BackButtonPerformsBackAndComplainsWithoutAButton) {
    GameObject::Create("Plain")->AddComponent<BackButton>();
    // No frame has run yet, so the complaint comes while the component is being added. That is why
    // the working object below gets its Button before its BackButton.
    EXPECT_TRUE(Logged("[BackButton]: No button attached to this game object."));
    int closed = 0;
    BackManager::RegisterBack([&] { ++closed; });
    auto* canvasGo = CreateUIObject("Canvas");
    canvasGo->AddComponent<Canvas>();
    auto* btnGo = CreateUIObject("Back", canvasGo->transform());
    btnGo->AddComponent<Image>();
    btnGo->AddComponent<Button>();
    btnGo->AddComponent<BackButton>();
    Step();
    EXPECT_TRUE(UI::Press("Canvas/Back"));
    EXPECT_EQ(closed, 1);
}

TEST_F(FadeTest, SliderLimitsAndScrollTo) {
    auto* canvasGo = CreateUIObject("Canvas");
    canvasGo->AddComponent<Canvas>();
    auto* slider = CreateUIObject("S", canvasGo->transform())->AddComponent<Slider>();
    slider->SetValue(0.5f);
    // The old value 0.5 lies below the new minimum, so setting the limits also pulls the value up
    // to 2.
    Extensions::SetLimits(slider, SliderLimit(true, 2, 10));
    EXPECT_TRUE(slider->wholeNumbers());
    EXPECT_EQ(slider->minValue(), 2.0f);
    EXPECT_EQ(slider->maxValue(), 10.0f);
    EXPECT_EQ(slider->value(), 2.0f);

    auto* scrollGo = CreateUIObject("Scroll", canvasGo->transform());
    auto* scroll = scrollGo->AddComponent<ScrollRect>();
    auto* content = static_cast<RectTransform*>(CreateUIObject("Content", scrollGo->transform())->transform());
    scroll->SetContent(content);
    auto* item = static_cast<RectTransform*>(CreateUIObject("Item", content)->transform());
    item->SetAnchoredPosition(Vector2(300, 0));
    content->SetAnchoredPosition(Vector2(0, 7));
    // The item sits at x = 300 inside the content, so the content moves to 20 - 300 = -280 to
    // bring it to 20. Only x changes: the 99 has no effect and the content keeps its y of 7.
    Extensions::ScrollTo(scroll, item, Vector2(20, 99));
    EXPECT_NEAR(content->anchoredPosition().x, 20.0f - 300.0f, 1e-3f);
    EXPECT_EQ(content->anchoredPosition().y, 7.0f);
    // With no target the content stays where the last call put it.
    Extensions::ScrollTo(scroll, nullptr);  // nothing to do
    EXPECT_NEAR(content->anchoredPosition().x, -280.0f, 1e-3f);
}

}  // namespace
