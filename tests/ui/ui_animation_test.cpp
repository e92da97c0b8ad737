// The animation toolkit: element kinds, the group animator and its back / button blocking, the group
// helpers, press effects and the small animated widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BackManager.h"
#include "engine/input/ScriptedInput.h"
#include "engine/math/AnimationCurve.h"
#include "engine/object/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "support/EngineFixture.h"
#include "ui/SocialMediaAnimator.h"
#include "ui/UIAnimAnchor.h"
#include "ui/UIAnimAnchorSeperated.h"
#include "ui/UIAnimAnchorY.h"
#include "ui/UIAnimCanvasFade.h"
#include "ui/UIAnimImageFade.h"
#include "ui/UIAnimImageFill.h"
#include "ui/UIAnimRotationLoop.h"
#include "ui/UIAnimScale.h"
#include "ui/UIAnimShakeLoop.h"
#include "ui/UIAnimTransition.h"
#include "ui/UIAnimationStarter.h"
#include "ui/UIAnimator.h"
#include "ui/UIAutoPlayAnimation.h"
#include "ui/UIImagePressEffect.h"
#include "ui/UIParticle.h"
#include "ui/UIParticlleAnimator.h"
#include "ui/UIPressEffect.h"
#include "ui/UIRotationPress.h"
#include "ui/UIScaleAnim.h"
#include "ui/UISetRayCastTarget.h"
#include "ui/UIShiny.h"
#include "ui/UIToggleAnimator.h"
#include "ui/UITransitionEffect.h"

using namespace UIAnimation;
using AS = UIElementAnimation::AnimationState;
using ES = UIElementAnimation::ElementState;
using Orvan::BackManager;

namespace {

// Fixture for the animation tests. Elements start Hidden, each play flips them towards the other
// state, and time moves on through Step and StepSeconds. Checks written right after a call, with
// no step between, therefore pin down what the call does synchronously.
class AnimTest : public EngineFixture {
protected:
    // The base SetUp runs first because the objects below are created in the engine it prepares.
    // The canvas gets its raycaster here so that UI::Press can reach buttons by a path starting at
    // "Canvas".
    void SetUp() override {
        EngineFixture::SetUp();
        // A static switch shared by all animators. It is set at both ends of a test because one
        // test turns it off, and a failed ASSERT or an early exit would otherwise carry that into
        // the next test.
        UIAnimator::UseTweenAnimation = true;
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        canvas = CreateUIObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
    }
    void TearDown() override {
        UIAnimator::UseTweenAnimation = true;
        EngineFixture::TearDown();
    }

    // Without a parent the object goes straight under the canvas, which is what makes paths such
    // as "Canvas/PressMe" resolve.
    GameObject* Rect(const std::string& name, GameObject* parent = nullptr) {
        return CreateUIObject(name, (parent ? parent : canvas)->transform());
    }
    // The cast is unchecked, so pass only objects made by CreateUIObject. A plain
    // GameObject::Create object, like the one in the missing-target test, has no RectTransform.
    static RectTransform* RT(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

    // A canvas-group fade on its own object: linear, so values at known times are exact fractions.
    UIAnimCanvasFade* Fade(GameObject* parent, const std::string& name, float duration) {
        GameObject* go = Rect(name, parent);
        // Alpha 0 matches the Hidden state an element starts in, so the first play runs the whole
        // way from 0 to 1.
        go->AddComponent<CanvasGroup>()->SetAlpha(0.0f);
        auto* f = go->AddComponent<UIAnimCanvasFade>();
        // Both directions take the same time, so a test can reuse its step lengths for the show
        // and the hide.
        f->showDuration = f->HideDuration = duration;
        f->showEase = f->HideEase = Ease::Linear;
        return f;
    }

    // A panel: root with two fades (0.3 s and 0.5 s) and a button, driven by an animator outside it.
    struct Panel {
        UIAnimator* animator;
        GameObject* root;
        UIAnimCanvasFade* fast;
        UIAnimCanvasFade* slow;
        Button* button;
    };
    // Builds the panel without stepping, so a test can still change animator settings before Start
    // runs. The root gets no CanvasGroup here; the animator is expected to supply one as
    // canvaseGroup.
    Panel MakePanel(const std::string& rootName = "Panel") {
        Panel p{};
        // The holder is a sibling of the root, so switching the root off at the end of a hide
        // leaves the animator's own object active.
        GameObject* holder = Rect("Holder");
        p.root = Rect(rootName);
        p.fast = Fade(p.root, "Fast", 0.3f);
        p.slow = Fade(p.root, "Slow", 0.5f);
        GameObject* b = Rect("Btn", p.root);
        b->AddComponent<Image>();
        p.button = b->AddComponent<Button>();
        p.animator = holder->AddComponent<UIAnimator>();
        p.animator->rootElement = p.root;
        // The group plays and waits for exactly the elements in this list. The slow fade therefore
        // sets the length of a run: 0.5 s, followed by the short pause before the completion
        // event.
        p.animator->lstElementsAnimations = {Ref<UIElementAnimation>(p.fast), Ref<UIElementAnimation>(p.slow)};
        return p;
    }

    GameObject* canvas = nullptr;
};

// ---- the group ---------------------------------------------------------------------------------------

TEST_F(AnimTest, StartCompletesAfterTheSlowestElementPlusAPauseAndBlocksBackUntilThen) {
    Panel p = MakePanel();
    Step();  // Start of everything
    int started = 0, backs = 0;
    p.animator->OnStartComplete.AddListener([&] { ++started; });
    BackManager::RegisterBack([&] { ++backs; });

    // Back and the buttons are blocked within this call, before any frame has passed, so input in
    // the very first frame is already refused.
    p.animator->StartAnimation();
    EXPECT_TRUE(p.animator->isAnimating);
    EXPECT_FALSE(BackManager::CanBack());
    EXPECT_FALSE(p.animator->canvaseGroup->interactable());
    EXPECT_FALSE(UI::Press("Canvas/Panel/Btn"));

    // At 0.3 s the fast fade is over while the slow one is at 0.3 / 0.5 = 0.6. The tolerance
    // absorbs the rounding of time to whole frames.
    StepSeconds(0.3f);
    EXPECT_EQ(p.fast->animState, AS::Finished);
    EXPECT_EQ(p.fast->elemState, ES::Shown);
    EXPECT_EQ(p.slow->animState, AS::Animating);
    EXPECT_NEAR(p.slow->GetComponent<CanvasGroup>()->alpha(), 0.6f, 0.02f);
    EXPECT_TRUE(p.animator->AnyAnimationActive());

    // The back key in the pause after the elements: still refused, the action stays on the stack.
    StepSeconds(0.25f);  // 0.55 s
    // The tap is only queued here; the Step that follows delivers it.
    ScriptedInput::TapKey(KeyCode::Escape);
    Step();
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(started, 0);
    // A false isAnimating does not mean the start has completed. Code that needs the end of the
    // run has to listen to OnStartComplete.
    EXPECT_FALSE(p.animator->isAnimating);  // cleared before the pause

    StepSeconds(0.1f);  // 0.65 s
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(BackManager::CanBack());
    EXPECT_TRUE(p.animator->canvaseGroup->interactable());
    EXPECT_FLOAT_EQ(p.slow->GetComponent<CanvasGroup>()->alpha(), 1.0f);
    // The same key now runs the action registered at the top, which shows that the refused tap did
    // not consume it.
    ScriptedInput::TapKey(KeyCode::Escape);
    Step();
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(UI::Press("Canvas/Panel/Btn"));
}

TEST_F(AnimTest, HideDuringARunningStartDoesNotHideAndKeepsBackBlockedUntilTheStartCompletes) {
    Panel p = MakePanel();
    Step();
    int started = 0, hidden = 0;
    p.animator->OnStartComplete.AddListener([&] { ++started; });
    p.animator->OnHideComplete.AddListener([&] { ++hidden; });
    p.animator->StartAnimation();
    StepSeconds(0.2f);
    p.animator->HideAnimation();  // dropped, but blocks again
    EXPECT_FALSE(BackManager::CanBack());
    // This brings the time to 0.7 s, past the 0.5 s fade and its pause. The start blocked back and
    // the dropped hide blocked it again, yet one completion frees it, so blocks do not add up.
    StepSeconds(0.5f);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(hidden, 0);
    EXPECT_TRUE(BackManager::CanBack());
    EXPECT_TRUE(p.root->activeSelf());
    EXPECT_EQ(p.fast->elemState, ES::Shown);
    EXPECT_EQ(p.slow->elemState, ES::Shown);

    // Now a real hide: the root goes away once the elements are hidden, then the event.
    p.animator->HideAnimation();
    // 0.52 s lands between the end of the slow fade and the end of the pause. The root is already
    // inactive while the event is still to come, so OnHideComplete listeners run with the root
    // off.
    StepSeconds(0.52f);
    EXPECT_FALSE(p.root->activeSelf());
    EXPECT_EQ(p.slow->elemState, ES::Hidden);
    EXPECT_EQ(hidden, 0);
    StepSeconds(0.1f);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(BackManager::CanBack());
}

// The animator sits on the object it deactivates, so the pause and the completion event must not
// depend on that object staying active. Otherwise back would stay blocked after the popup closed.
TEST_F(AnimTest, AnimatorOnItsOwnRootStillCompletesAfterTheRootIsDeactivated) {
    GameObject* root = Rect("Popup");
    auto* f = Fade(root, "Fade", 0.2f);
    auto* a = root->AddComponent<UIAnimator>();
    a->rootElement = root;
    a->lstElementsAnimations = {Ref<UIElementAnimation>(f)};
    int hidden = 0;
    a->OnHideComplete.AddListener([&] { ++hidden; });
    a->StartAnimation();
    // The wait covers the 0.2 s fade and the pause. A hide requested earlier would be dropped, as
    // in the test above.
    StepSeconds(0.4f);
    a->HideAnimation();
    StepSeconds(0.4f);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(BackManager::CanBack());
}

// The first two cases differ only in the root's name, which shows that the exemption goes by name
// and outranks removeClickTransition. The name has to match as spelled here, brackets included.
// ColorTint is the transition a new Button starts with.
TEST_F(AnimTest, ClickTransitionsAreRemovedExceptUnderTheAchievementsRoot) {
    struct Case {
        const char* root;
        bool remove;
        Selectable::Transition expected;
    };
    const Case cases[] = {{"Settings", true, Selectable::Transition::None},
                          {"[Achievments]", true, Selectable::Transition::ColorTint},
                          {"Shop", false, Selectable::Transition::ColorTint}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        Panel p = MakePanel(c.root);
        // The flag must be set before the Step, since collecting the buttons and changing their
        // transitions happens when the animator starts.
        p.animator->removeClickTransition = c.remove;
        Step();
        // An ASSERT, because the transition check below means little if the button was not
        // collected.
        ASSERT_EQ(p.animator->arrAllButtons.size(), 1u);
        EXPECT_EQ(p.button->transition(), c.expected);
        EXPECT_EQ(p.animator->canvaseGroup.get(), p.root->GetComponent<CanvasGroup>());
    }
}

TEST_F(AnimTest, ForceHideEndsEverythingAndLetsTheBackKeyWorkAgain) {
    Panel p = MakePanel();
    Step();
    p.animator->StartAnimation();
    StepSeconds(0.1f);
    // Called 0.1 s into the show, with both fades still running. The checks that follow need no
    // step, so the root, the element states and both blocks are settled inside the call.
    p.animator->ForceHideRootAfterRespawn();
    EXPECT_FALSE(p.root->activeSelf());
    EXPECT_FALSE(p.animator->isAnimating);
    EXPECT_TRUE(p.animator->IsAllElementsFinished());
    EXPECT_TRUE(BackManager::CanBack());
    EXPECT_TRUE(p.animator->canvaseGroup->interactable());
    // Nothing left over re-shows or re-hides the root later.
    StepSeconds(1.0f);
    EXPECT_FALSE(p.root->activeSelf());
}

TEST_F(AnimTest, EditorOperationsJumpToTheEndValuesAndToggleTheRoot) {
    Panel p = MakePanel();
    // No frame has run yet, so the editor operations have to work before Start and write the end
    // values directly instead of tweening.
    p.animator->ShowInEditor();
    EXPECT_TRUE(p.root->activeSelf());
    EXPECT_FLOAT_EQ(p.slow->GetComponent<CanvasGroup>()->alpha(), 1.0f);
    p.animator->HideInEditor();
    EXPECT_FALSE(p.root->activeSelf());
    EXPECT_FLOAT_EQ(p.fast->GetComponent<CanvasGroup>()->alpha(), 0.0f);
    p.animator->ResetElements();
    EXPECT_EQ(p.fast->animState, AS::Reset);
    EXPECT_TRUE(p.animator->AnyAnimationActive());  // Reset is neither idle nor finished
    // EndAnimation takes the elements out of Reset, after which the group no longer counts as
    // active.
    p.animator->EndAnimation();
    EXPECT_FALSE(p.animator->AnyAnimationActive());
}

// ---- element kinds -----------------------------------------------------------------------------------

TEST_F(AnimTest, EveryPlayTogglesAndAFreshTweenIdReplacesTheOldRun) {
    auto* f = Fade(canvas, "F", 0.4f);
    EXPECT_EQ(f->animState, AS::Idle);
    EXPECT_EQ(f->elemState, ES::Hidden);
    f->PlayAnimation();
    // The id is kept to tell the two runs apart. Its range is half-open: 123456 is allowed, 654321
    // is not.
    const int firstId = f->tweenID;
    EXPECT_GE(firstId, 123456);
    EXPECT_LT(firstId, 654321);
    StepSeconds(0.2f);
    EXPECT_NEAR(f->GetComponent<CanvasGroup>()->alpha(), 0.5f, 0.03f);
    // Still hidden (the show has not finished), so this play shows again from where it is.
    f->PlayAnimation();
    EXPECT_NE(f->tweenID, firstId);
    // The old tween must be gone at once, or two tweens would write the same alpha with different
    // progress.
    EXPECT_FALSE(TweenManager::IsTweening(firstId));
    // The second run takes its full 0.4 s from this play, although it starts half way up.
    StepSeconds(0.45f);
    EXPECT_EQ(f->animState, AS::Finished);
    EXPECT_EQ(f->elemState, ES::Shown);
    f->PlayAnimation();
    StepSeconds(0.45f);
    EXPECT_EQ(f->elemState, ES::Hidden);
    EXPECT_FLOAT_EQ(f->GetComponent<CanvasGroup>()->alpha(), 0.0f);
}

TEST_F(AnimTest, SeparatedAnchorWithOnlyYSetKeepsItsXEvenWhenSomethingElseMovesIt) {
    GameObject* go = Rect("Sep");
    RT(go)->SetAnchoredPosition(Vector2(37, 5));
    auto* e = go->AddComponent<UIAnimAnchorSeperated>();
    // Only the Y target is set. X is left unset, which means the show must not write it at all,
    // not even with its old value.
    e->AnchorYShow = 100.0f;
    e->useOriginalOnHide = true;
    e->showDuration = e->HideDuration = 0.2f;
    e->PlayAnimation();
    EXPECT_EQ(e->originalAnchor, Vector2(37, 5));
    Step(3);
    // Moves X in the middle of the tween and passes the current Y back unchanged. If the tween
    // wrote both axes, the 50 would be overwritten by 37 on the next frame.
    RT(go)->SetAnchoredPosition(Vector2(50, RT(go)->anchoredPosition().y));
    StepSeconds(0.3f);
    EXPECT_EQ(RT(go)->anchoredPosition(), Vector2(50, 100));
    EXPECT_EQ(e->elemState, ES::Shown);
    e->PlayAnimation();
    StepSeconds(0.3f);
    // The hide goes back to the recorded original on both axes, so X returns from 50 to 37 even
    // though the show left it alone.
    EXPECT_EQ(RT(go)->anchoredPosition(), Vector2(37, 5));
}

TEST_F(AnimTest, AnchorJumpsWithoutTweeningAndCanDisableItsRectOnHide) {
    GameObject* go = Rect("A");
    auto* e = go->AddComponent<UIAnimAnchor>();
    e->showVector = Vector3(10, 20, 0);
    e->HideVector = Vector3(-300, 20, 0);
    e->DisableRectOnHide = true;
    // With tweening off a play has to reach its end within the call: position and Finished state
    // are checked without a step.
    UIAnimator::UseTweenAnimation = false;
    e->PlayAnimation();
    EXPECT_EQ(RT(go)->anchoredPosition(), Vector2(10, 20));
    EXPECT_EQ(e->animState, AS::Finished);
    UIAnimator::UseTweenAnimation = true;
    e->PlayAnimation();
    EXPECT_TRUE(go->activeSelf());
    // No duration is set in this test, so the default HideDuration has to fit in 0.35 s. The
    // object stays active during the move and is switched off on arrival.
    StepSeconds(0.35f);
    EXPECT_EQ(RT(go)->anchoredPosition(), Vector2(-300, 20));
    EXPECT_FALSE(go->activeSelf());
    e->PlayAnimation();  // showing again brings it back
    EXPECT_TRUE(go->activeSelf());
}

TEST_F(AnimTest, ScaleUsesItsCurveRaisesItsEventsAndStartsParticlesAfterTheirDelay) {
    GameObject* go = Rect("S");
    go->transform()->SetLocalScale(Vector3(0, 0, 0));
    auto* s = go->AddComponent<UIAnimScale>();
    s->showDuration = 0.4f;
    // The curve makes the value half way unambiguous: linear gives 0.5 at 0.2 s of 0.4 s, while
    // OutQuad would give 1 - 0.5 * 0.5 = 0.75, far outside the tolerance.
    s->showCurve = AnimationCurve::Linear(0, 0, 1, 1);  // replaces the OutQuad ease
    s->particlesDelay = 0.25f;
    auto* particle = Rect("P")->AddComponent<UIParticle>();
    s->uiParticle = particle;
    int shown = 0, hidden = 0;
    s->AfterShow.AddListener([&] { ++shown; });
    s->AfterHide.AddListener([&] { ++hidden; });
    s->PlayAnimation();
    StepSeconds(0.2f);
    EXPECT_NEAR(go->transform()->localScale().x, 0.5f, 0.03f);
    EXPECT_FALSE(particle->isPlaying());
    // The particle delay counts from the play, not from the end of the show: at 0.2 s it is
    // silent, at 0.3 s it has passed 0.25 s and plays while the scale is still growing.
    StepSeconds(0.1f);
    EXPECT_TRUE(particle->isPlaying());
    StepSeconds(0.15f);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(go->transform()->localScale(), Vector3(1, 1, 1));
    s->PlayAnimation();
    StepSeconds(0.35f);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(go->transform()->localScale(), Vector3(0, 0, 0));
}

TEST_F(AnimTest, TransitionHidesWithTheShowTimingAndTakesTouchesOnlyWhileShown) {
    GameObject* go = Rect("T");
    auto* raw = go->AddComponent<RawImage>();
    raw->SetEnabled(false);
    raw->SetRaycastTarget(false);
    auto* fx = go->AddComponent<UITransitionEffect>();
    fx->SetEffectFactor(0.0f);
    auto* t = go->AddComponent<UIAnimTransition>();
    t->showDuration = 0.2f;
    t->HideDuration = 2.0f;  // not used by the factor
    t->showEase = Ease::Linear;
    t->canFade = true;
    t->PlayAnimation();
    // Image and touches are switched on as the show begins, so the transition is visible and takes
    // input from its first frame. They go off only once the hide has finished.
    EXPECT_TRUE(raw->enabled());
    EXPECT_TRUE(raw->raycastTarget());
    StepSeconds(0.25f);
    EXPECT_FLOAT_EQ(fx->effectFactor(), 1.0f);
    EXPECT_FLOAT_EQ(raw->color().a, 1.0f);
    t->PlayAnimation();
    // The hide is over after 0.25 s although HideDuration is 2 s, so the factor takes showDuration
    // in both directions. Finished and the disabled image follow the factor.
    StepSeconds(0.25f);
    EXPECT_FLOAT_EQ(fx->effectFactor(), 0.0f);
    EXPECT_EQ(t->animState, AS::Finished);
    EXPECT_EQ(t->elemState, ES::Hidden);
    EXPECT_FALSE(raw->enabled());
    EXPECT_FALSE(raw->raycastTarget());
}

TEST_F(AnimTest, LoopKindsStayHiddenAfterAShowSoEveryPlayRunsAgain) {
    GameObject* spinner = Rect("Spin");
    spinner->transform()->SetLocalEulerAngles(Vector3(0, 0, 30));
    auto* r = spinner->AddComponent<UIAnimRotationLoop>();
    // The vector is an amount to turn by, not a target angle: from 30 the spin ends at 30 + 90 =
    // 120.
    r->showVector = Vector3(0, 0, 90);
    r->showDuration = 0.2f;
    r->showEase = Ease::Linear;
    r->PlayAnimation();
    StepSeconds(0.25f);
    EXPECT_NEAR(spinner->transform()->localEulerAngles().z, 120.0f, 0.5f);  // turned by 90
    EXPECT_EQ(r->animState, AS::Finished);
    // Staying Hidden is what makes the next play a show again. If the state became Shown, every
    // second play would be a hide.
    EXPECT_EQ(r->elemState, ES::Hidden);
    r->PlayAnimation();
    EXPECT_EQ(r->animState, AS::Animating);
    // The reset returns to 30, the angle before the first spin, and not to the 120 where the
    // second one began. It also kills the running tween, which the wait below confirms.
    r->ResetElement();
    EXPECT_NEAR(spinner->transform()->localEulerAngles().z, 30.0f, 0.5f);
    StepSeconds(0.3f);  // the killed spin moves nothing any more
    EXPECT_NEAR(spinner->transform()->localEulerAngles().z, 30.0f, 0.5f);

    GameObject* shaker = Rect("Shake");
    RT(shaker)->SetAnchoredPosition(Vector2(5, 5));
    auto* s = shaker->AddComponent<UIAnimShakeLoop>();
    s->shakeDuration = 0.3f;
    s->PlayAnimation();
    // A few frames in, the shake must have moved the object. At the end it must be exactly at (5,
    // 5), since a leftover offset would add up over repeated shakes.
    Step(5);
    EXPECT_NE(RT(shaker)->anchoredPosition(), Vector2(5, 5));
    StepSeconds(0.3f);
    EXPECT_EQ(RT(shaker)->anchoredPosition(), Vector2(5, 5));
    EXPECT_EQ(s->elemState, ES::Hidden);
    // Shown is forced by hand because a shake does not reach it by itself, and a hide can only be
    // played from Shown.
    s->SetElementState(ES::Shown);
    s->PlayAnimation();  // a hide stops at once
    EXPECT_EQ(s->animState, AS::Finished);
    EXPECT_EQ(s->elemState, ES::Hidden);
}

TEST_F(AnimTest, ImmediateAndFillKinds) {
    // Three element kinds share this one image. Each has its own state, so the hidden raycast
    // element does not affect the fill that follows.
    GameObject* go = Rect("G");
    auto* img = go->AddComponent<Image>();
    img->SetColor(Color(0.2f, 0.4f, 0.6f, 1.0f));
    auto* ray = go->AddComponent<UISetRayCastTarget>();
    ray->PlayAnimation();
    EXPECT_EQ(ray->animState, AS::Finished);
    EXPECT_TRUE(img->raycastTarget());
    ray->PlayAnimation();
    EXPECT_FALSE(img->raycastTarget());
    EXPECT_EQ(ray->elemState, ES::Hidden);

    auto* fill = go->AddComponent<UIAnimImageFill>();
    fill->showFloat = 0.75f;
    img->SetFillAmount(0.0f);
    fill->PlayAnimation();
    StepSeconds(0.35f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.75f);

    auto* fade = go->AddComponent<UIAnimImageFade>();
    // Only alpha goes to 0. The colour set at the top keeps its red, green and blue, so a later
    // show does not lose the tint.
    fade->HideInEditor();
    EXPECT_EQ(img->color(), Color(0.2f, 0.4f, 0.6f, 0.0f));
}

TEST_F(AnimTest, ElementWithoutATargetFinishesAtOnceSoItsGroupNeverHangs) {
    GameObject* holder = GameObject::Create("Plain");  // no RectTransform, no group
    auto* fade = holder->AddComponent<UIAnimCanvasFade>();
    auto* a = holder->AddComponent<UIAnimator>();
    a->lstElementsAnimations = {Ref<UIElementAnimation>(fade)};
    int started = 0;
    a->OnStartComplete.AddListener([&] { ++started; });
    // The fade has nothing to drive, so it reports Finished inside this call. Were it left
    // Animating, the group would wait for it forever. What remains is the pause, well within 0.2
    // s.
    a->StartAnimation();
    EXPECT_EQ(fade->animState, AS::Finished);
    StepSeconds(0.2f);
    EXPECT_EQ(started, 1);
}

// ---- group helpers -----------------------------------------------------------------------------------

TEST_F(AnimTest, StarterAnimatesThePanelInWheneverItsRootIsActivated) {
    Panel p = MakePanel();
    // The starter sits on the holder, which stays active while the root is switched off and on, so
    // it can notice the root coming back.
    p.animator->gameObject()->AddComponent<UIAnimationStarter>();
    p.root->SetActive(false);
    Step();
    EXPECT_FALSE(p.animator->isAnimating);
    // The run begins inside SetActive: the animator and its elements are already animating before
    // the next frame.
    p.root->SetActive(true);
    EXPECT_TRUE(p.animator->isAnimating);
    EXPECT_EQ(p.slow->animState, AS::Animating);
}

TEST_F(AnimTest, ToggleAnimatorFlipsTheRootAndLocksItsButtonWhileRunning) {
    GameObject* root = Rect("Menu");
    auto* f = Fade(root, "F", 0.2f);
    GameObject* btnGo = Rect("Toggle");
    btnGo->AddComponent<Image>();
    auto* btn = btnGo->AddComponent<Button>();
    auto* t = Rect("Toggler")->AddComponent<UIToggleAnimator>();
    t->rootElement = root;
    t->btnToggle = btn;
    t->lstElementsAnimations = {Ref<UIElementAnimation>(f)};
    // The root's active state is the starting point: inactive here, so the first toggle shows it.
    root->SetActive(false);

    t->ToggleAnimation();
    EXPECT_TRUE(Logged("ToggleAnimation"));
    EXPECT_TRUE(root->activeSelf());
    EXPECT_TRUE(t->isShown);
    EXPECT_FALSE(btn->interactable());
    t->ToggleAnimation();  // ignored while running
    EXPECT_TRUE(t->isShown);
    // 0.3 s covers the 0.2 s fade and the unlocking of the button. A toggle before that would be
    // ignored like the one above.
    StepSeconds(0.3f);
    EXPECT_TRUE(btn->interactable());
    EXPECT_TRUE(root->activeSelf());

    t->ToggleAnimation();
    StepSeconds(0.3f);
    EXPECT_FALSE(t->isShown);
    EXPECT_FALSE(root->activeSelf());
    // Three calls, three lines: the log is written before the check for a running animation, so
    // the ignored call counts as well.
    EXPECT_EQ(LoggedCount("ToggleAnimation"), 3);
}

TEST_F(AnimTest, AutoPlayWaitsTwoSecondsThenReplaysEveryDelayWhileLooping) {
    auto* f = Fade(canvas, "Pulse", 0.1f);
    auto* a = Rect("Auto")->AddComponent<UIAutoPlayAnimation>();
    a->lstElementsAnimations = {Ref<UIElementAnimation>(f)};
    a->delayTime = 0.5f;
    a->PlayAnimation();
    // The repeated call must not start a second loop, since two loops would toggle the fade twice
    // per round and leave it where it was.
    a->PlayAnimation();  // already running
    StepSeconds(1.9f);
    EXPECT_EQ(f->animState, AS::Idle);
    // 2.1 s in total, just past the first wait. The 0.1 s fade is done by 2.4 s, and the next play
    // comes 0.5 s after the first, so by 2.8 s the element is hidden again.
    StepSeconds(0.2f);
    EXPECT_NE(f->animState, AS::Idle);
    StepSeconds(0.3f);
    EXPECT_EQ(f->elemState, ES::Shown);
    StepSeconds(0.4f);  // the second play hides it
    EXPECT_EQ(f->elemState, ES::Hidden);
    a->StopAnimation();
    EXPECT_EQ(f->animState, AS::Finished);
    EXPECT_FALSE(a->isRunning());
    StepSeconds(3.0f);
    EXPECT_EQ(f->elemState, ES::Hidden);

    auto* once = Rect("Once")->AddComponent<UIAutoPlayAnimation>();
    auto* g = Fade(canvas, "G", 0.1f);
    once->lstElementsAnimations = {Ref<UIElementAnimation>(g)};
    // Without looping the run ends by itself and leaves its element untouched: after 3 s it is
    // still Idle.
    once->isLoop = false;
    once->PlayAnimation();
    StepSeconds(3.0f);
    EXPECT_EQ(g->animState, AS::Idle);
    EXPECT_FALSE(once->isRunning());
}

// ---- press effects -----------------------------------------------------------------------------------

TEST_F(AnimTest, PressEffectsGoDownAndComeBackAndAnUpAloneDoesNothing) {
    GameObject* go = Rect("PressMe");
    auto* img = go->AddComponent<Image>();
    go->AddComponent<Button>();
    auto* press = go->AddComponent<UIPressEffect>();
    auto* tint = go->AddComponent<UIImagePressEffect>();
    tint->colorPress = Color(0.5f, 0.5f, 0.5f, 1.0f);
    auto* turn = go->AddComponent<UIRotationPress>();
    turn->rotationPress = Vector3(0, 0, 20);

    // The handlers are called directly with default event data, which allows holding a press for a
    // while. UI::Press sends down and up together.
    PointerEventData d;
    press->OnPointerUp(d);
    turn->OnPointerUp(d);
    EXPECT_FALSE(press->isPressed());
    // ActiveCount covers all tweens, so this check has to come before the first press starts any.
    EXPECT_EQ(TweenManager::ActiveCount(), 0);

    press->OnPointerDown(d);
    tint->OnPointerDown(d);
    turn->OnPointerDown(d);
    // All three effects have to reach their pressed values within 0.12 s. For the scale, 0.97
    // comes from the component's default, as nothing is set here.
    StepSeconds(0.12f);
    EXPECT_NEAR(go->transform()->localScale().x, 0.97f, 1e-5f);
    EXPECT_EQ(img->color(), Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_NEAR(go->transform()->localEulerAngles().z, 20.0f, 0.01f);
    EXPECT_TRUE(press->isPressed());

    // A real tap: down and up at once; everything settles back and the flags clear.
    ASSERT_TRUE(UI::Press("Canvas/PressMe"));
    StepSeconds(0.12f);
    EXPECT_NEAR(go->transform()->localScale().x, 1.0f, 1e-5f);
    // The image was never given a colour, so its normal one is white. The effects must return to
    // the values from before the first press, not to the pressed ones the tap started from.
    EXPECT_EQ(img->color(), Color(1, 1, 1, 1));
    EXPECT_NEAR(go->transform()->localEulerAngles().z, 0.0f, 0.01f);
    EXPECT_FALSE(press->isPressed());
    EXPECT_FALSE(tint->isPressed());
    EXPECT_FALSE(turn->isPressed());
}

// ---- widgets -----------------------------------------------------------------------------------------

TEST_F(AnimTest, ParticlesByNameLogEachPlayAndStopTheFirstMatch) {
    auto* pa = Rect("Fx")->AddComponent<UIParticlleAnimator>();
    auto* a = Rect("A")->AddComponent<UIParticle>();
    auto* b = Rect("B")->AddComponent<UIParticle>();
    auto* c = Rect("C")->AddComponent<UIParticle>();
    // Looping particles do not end by themselves, so a stopped one can only be the result of
    // StopParticleByName.
    a->loop = b->loop = c->loop = true;
    // Duplicate names are allowed. Starting plays all matches, hence two log lines for "Confetti",
    // while stopping ends at the first, so a stops and b plays on. An unknown name is skipped
    // without a log line.
    pa->lstUIParticles = {{"Confetti", a}, {"Confetti", b}, {"Stars", c}};
    pa->StartParticleByName({"Confetti", "Hearts"});
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    EXPECT_FALSE(c->isPlaying());
    EXPECT_EQ(LoggedCount("Playing particle with name Confetti"), 2);
    EXPECT_FALSE(Logged("Playing particle with name Hearts"));
    pa->StopParticleByName({"Confetti"});
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    pa->TestParticles();
    EXPECT_TRUE(c->isPlaying());
}

TEST_F(AnimTest, ScaleAnimPopsInAndOutOnItsFixedTimes) {
    GameObject* go = Rect("Pop");
    // The group is added before the component because adding UIScaleAnim already hides the object:
    // alpha and scale are 0 before any frame or call.
    auto* group = go->AddComponent<CanvasGroup>();
    auto* s = go->AddComponent<UIScaleAnim>();
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_EQ(go->transform()->localScale(), Vector3(0, 0, 0));
    s->InCurve = AnimationCurve::Linear(0, 0, 1, 1);
    s->In();
    // Fade and scale run on separate times. After 0.15 s the fade is complete, while the scale is
    // at 0.15 / 0.35, about 0.43, and needs until 0.35 s.
    StepSeconds(0.15f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_NEAR(go->transform()->localScale().x, 0.15f / 0.35f, 0.03f);
    StepSeconds(0.2f);
    EXPECT_EQ(go->transform()->localScale(), Vector3(1, 1, 1));
    s->Out();
    // On the way out the fade again ends first: at 0.2 s the object is invisible but not yet at
    // zero scale, which it reaches by 0.25 s.
    StepSeconds(0.2f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_GT(go->transform()->localScale().x, 0.0f);
    StepSeconds(0.05f);
    EXPECT_EQ(go->transform()->localScale(), Vector3(0, 0, 0));
}

TEST_F(AnimTest, SocialMenuFoldsByItselfThenTogglesAndIgnoresTriggersWhileMoving) {
    GameObject* strip = Rect("Strip");
    RT(strip)->SetAnchoredPosition(Vector2(200, 0));
    GameObject* heart = Rect("Heart", strip);
    std::vector<GameObject*> links = {Rect("L0", strip), Rect("L1", strip), Rect("L2", strip)};
    for (int i = 0; i < 3; ++i)
        links[static_cast<size_t>(i)]->transform()->SetLocalPosition(Vector3(0, 100.0f * (i + 1), 0));
    auto* m = Rect("Social")->AddComponent<SocialMediaAnimator>();
    m->parentRect = RT(strip);
    m->OpenCloseBtnTransform = heart->transform();
    for (auto* l : links) m->pivotsTransforms.emplace_back(l->transform());
    m->parentHideX = -50.0f;
    Step();
    m->TriggerSocialMenu();  // before the first fold: ignored
    EXPECT_TRUE(m->isShown());
    // After 4 s the menu has started to fold without a trigger but is still moving. isShown flips
    // when a move starts, so isAnimating is needed to know whether it has ended.
    StepSeconds(4.0f);
    EXPECT_FALSE(m->isShown());
    EXPECT_TRUE(m->isAnimating());
    m->TriggerSocialMenu();  // still folding: ignored
    EXPECT_FALSE(m->isShown());
    StepSeconds(0.4f);  // last button starts at 0.2 s and takes 0.15 s
    EXPECT_FALSE(m->isAnimating());
    EXPECT_FLOAT_EQ(RT(strip)->anchoredPosition().x, -50.0f);
    for (auto* l : links) EXPECT_EQ(l->transform()->localPosition(), Vector3(0, 0, 0));

    m->TriggerSocialMenu();
    EXPECT_TRUE(m->isShown());
    // The button is back at full scale as soon as opening starts and rests at 0.95 once the menu
    // is open.
    EXPECT_EQ(heart->transform()->localScale(), Vector3(1, 1, 1));
    StepSeconds(0.4f);
    EXPECT_FALSE(m->isAnimating());
    EXPECT_FLOAT_EQ(RT(strip)->anchoredPosition().x, 200.0f);
    EXPECT_EQ(links[2]->transform()->localPosition(), Vector3(0, 300, 0));
    EXPECT_NEAR(heart->transform()->localScale().x, 0.95f, 1e-5f);
}

TEST_F(AnimTest, EffectComponentsKeepTheirPlayStateAndFactor) {
    auto* p = Rect("P")->AddComponent<UIParticle>();
    p->duration = 0.5f;
    p->Play();
    StepSeconds(0.3f);
    EXPECT_TRUE(p->isPlaying());
    // 0.6 s in total, past the 0.5 s duration, so a particle that does not loop stops by itself.
    // playCount counts the starts and keeps its value afterwards.
    StepSeconds(0.3f);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->playCount(), 1);

    auto* shine = Rect("S")->AddComponent<UIShiny>();
    shine->duration = 0.4f;
    shine->Play();
    // Half of the 0.4 s sweep gives a factor of 0.5. Stop does not freeze it there but sets it
    // back to 0.
    StepSeconds(0.2f);
    EXPECT_NEAR(shine->effectFactor(), 0.5f, 0.05f);
    EXPECT_TRUE(shine->isPlaying());
    shine->Stop();
    EXPECT_FALSE(shine->isPlaying());
    EXPECT_FLOAT_EQ(shine->effectFactor(), 0.0f);

    auto* fx = Rect("T")->AddComponent<UITransitionEffect>();
    // The factor is limited to 1 when it is set, so 1.7 reads back as 1.
    fx->SetEffectFactor(1.7f);
    EXPECT_FLOAT_EQ(fx->effectFactor(), 1.0f);
}

}  // namespace
