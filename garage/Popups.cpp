/*
 * Shows one modal popup at a time, with either two buttons or one, and builds the prefab it lives
 * in. The static requests find the scene's instance, which fills in the texts, registers a closing
 * action with BackManager and starts the show animation. Button presses do not close the popup
 * themselves: they ask BackManager to go back, which runs that registered action, so buttons and
 * back key share one path. SetUp must have run before anything is shown, and the show methods see
 * to that themselves.
 */
#include "garage/Popups.h"

#include "core/BackManager.h"
#include "core/ScreenCanvas.h"
#include "data/GameSettings.h"
#include "data/Translator.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuild.h"
#include "garage/PopupsLayout.h"
#include "ui/UIAnimImageFade.h"
#include "ui/UIAnimScale.h"
#include "ui/UIAnimator.h"
#include "ui/UIParticle.h"
#include "ui/UIParticlleAnimator.h"
#include "ui/UIPressEffect.h"

using Orvan::BackManager;
using Orvan::VoidCallback;

namespace {

// Keeps the row of an alignment and moves it to the left or right column.
TextAnchor Aligned(TextAnchor a, bool right) {
    // Anchors are numbered three to a row, left to right. Value 4 lies in row 1, so it becomes 5
    // for right and 3 for left.
    const int row = static_cast<int>(a) / 3;
    return static_cast<TextAnchor>(row * 3 + (right ? 2 : 0));
}

void Align(Text* text, bool right) {
    if (text) text->SetAlignment(Aligned(text->alignment(), right));
}

// An empty caption means the caller wants the translated default.
std::string OrDefault(const std::string& text, const char* key) { return text.empty() ? Translator::Get(key) : text; }

}  // namespace

// ---- requests --------------------------------------------------------------------------------------

void Popups::ShowPopup(const std::string& title, const std::string& msg, VoidCallback onSubmit, VoidCallback onCancel,
                       const std::string& okBttnText, const std::string& cancelBttnText, int /*icon*/,
                       const std::vector<std::string>& particlesName) {
    Popups* p = Instance();
    // With no popup in the scene the request is dropped after the warning, and neither callback
    // runs.
    if (!p) {
        Debug::LogWarning("[Popups] No popup in this scene, \"" + title + "\" not shown.");
        return;
    }
    p->Show(title, msg, std::move(onSubmit), std::move(onCancel), okBttnText, cancelBttnText, particlesName);
}

void Popups::ShowSingleBttnPopup(const std::string& title, const std::string& msg, VoidCallback onSubmit,
                                 const std::string& bttnText, int /*icon*/,
                                 const std::vector<std::string>& particlesName) {
    Popups* p = Instance();
    if (!p) {
        Debug::LogWarning("[Popups] No popup in this scene, \"" + title + "\" not shown.");
        return;
    }
    p->ShowSingle(title, msg, std::move(onSubmit), bttnText, particlesName);
}

// A popup that is animating counts as busy even when its container is inactive, so a new one
// cannot start in the middle of an animation.
bool Popups::Busy() const {
    if (UIContainer && UIContainer->activeSelf()) return true;
    return uiAnimator && uiAnimator->AnyAnimationActive();
}

bool Popups::IsShown() const { return UIContainer && UIContainer->activeSelf(); }

// The part both popup kinds share; it comes after the Busy check so that a refused request makes
// no sound and leaves the visible texts alone.
void Popups::Open(const std::string& title, const std::string& msg, const std::vector<std::string>& particlesName) {
    PlayPopupInSound();
    if (Title) Title->SetText(title);
    if (Message) Message->SetText(msg);
    if (!particlesName.empty() && uiParticleAnimator) uiParticleAnimator->StartParticleByName(particlesName);
}

void Popups::Show(const std::string& title, const std::string& msg, VoidCallback onSubmit, VoidCallback onCancel,
                  const std::string& okBttnText, const std::string& cancelBttnText,
                  const std::vector<std::string>& particlesName) {
    // A request can arrive before Start. Were set-up left until then, it would deactivate the
    // container and hide the popup just shown.
    SetUp();
    // A refused request is not queued and its callbacks are never called.
    if (Busy()) return;
    if (TwoBttnsGroup) TwoBttnsGroup->SetActive(true);
    if (SingleBttnGroup) SingleBttnGroup->SetActive(false);
    Open(title, msg, particlesName);
    // Worked out on each show, because the language may have changed since the last one.
    Align(Message.get(), Brimors::GameSettings::IsArabic());
    if (OkBttnText) OkBttnText->SetText(OrDefault(okBttnText, "OK"));
    if (CancelBttnText) CancelBttnText->SetText(OrDefault(cancelBttnText, "Cancel"));
    // The button listeners are bound once, in SetUp, and read these members at press time, so each
    // show replaces the previous pair.
    OkOnClick = std::move(onSubmit);
    CancelOnClick = std::move(onCancel);
    Ref<Popups> self(this);
    // This action only closes, so leaving with the back key runs neither callback.
    BackManager::RegisterBack([self] {
        if (self) self->Close();
    });
    // Without an animator the container is switched on directly, and Close switches it off the
    // same way.
    if (uiAnimator)
        uiAnimator->StartAnimation();
    else if (UIContainer)
        UIContainer->SetActive(true);
}

void Popups::ShowSingle(const std::string& title, const std::string& msg, VoidCallback onSubmit,
                        const std::string& bttnText, const std::vector<std::string>& particlesName) {
    SetUp();
    if (Busy()) return;
    if (SingleBttnGroup) SingleBttnGroup->SetActive(true);
    if (TwoBttnsGroup) TwoBttnsGroup->SetActive(false);
    Open(title, msg, particlesName);
    const bool arabic = Brimors::GameSettings::IsArabic();
    Align(Title.get(), arabic);
    Align(Message.get(), arabic);
    if (SingleBttnText) SingleBttnText->SetText(OrDefault(bttnText, "OK"));
    Ref<Popups> self(this);
    // Button and back key alike close the notice and then report it; a popup that is gone (its scene
    // unloaded) reports nothing.
    BackManager::RegisterBack([self, onSubmit] {
        if (!self) return;
        self->Close();
        if (onSubmit) onSubmit();
    });
    if (uiAnimator)
        uiAnimator->StartAnimation();
    else if (UIContainer)
        UIContainer->SetActive(true);
}

// Hides the popup without touching the back stack. The buttons therefore reach it through
// BackManager, and a direct call would bypass the registered action.
void Popups::Close() {
    PlayPopupOutSound();
    if (uiAnimator)
        uiAnimator->HideAnimation();
    else if (UIContainer)
        UIContainer->SetActive(false);
}

// ---- start-up --------------------------------------------------------------------------------------

void Popups::Start() { SetUp(); }

// Runs once, whichever comes first: Start or the first request. The flag keeps the later call from
// adding a second audio source and doubling the button listeners.
void Popups::SetUp() {
    if (setUp_) return;
    setUp_ = true;
    if (UIContainer) UIContainer->SetActive(false);

    AudioSource* source = gameObject()->AddComponent<AudioSource>();
    source->SetPlayOnAwake(false);
    // Without a mixer or a matching group the source keeps its default output.
    if (mixer) {
        auto groups = mixer->FindMatchingGroups("SoundEffects");
        if (!groups.empty()) source->SetOutputAudioMixerGroup(groups.front());
    }
    audioSource_ = source;

    // Each button first closes the popup through the back stack (which refuses while it animates),
    // then reports.
    Ref<Popups> self(this);
    if (OkBttn)
        OkBttn->onClick().AddListener(
            [self] {
                if (!self) return;
                // The copy is taken before closing, so it stays valid if the callback opens
                // another popup, which overwrites the member, or destroys this one.
                VoidCallback cb = self->OkOnClick;
                // Order matters: the popup closes first, and a refused back action means the press
                // is not reported, so the player can press again.
                if (BackManager::PerformBack() && cb) cb();
            },
            this);
    if (CancelBttn)
        CancelBttn->onClick().AddListener(
            [self] {
                if (!self) return;
                VoidCallback cb = self->CancelOnClick;
                if (BackManager::PerformBack() && cb) cb();
            },
            this);
    // Needs no callback of its own, because the action registered by ShowSingle both closes and
    // reports.
    if (SingleBttn) SingleBttn->onClick().AddListener([] { BackManager::PerformBack(); }, this);
}

// Locks or frees the back key together with the buttons, as either one can close the popup.
void Popups::SetButtonsInteractibility(bool interactable) {
    BackManager::SetCanBack(interactable, nullptr);
    if (OkBttn) OkBttn->SetInteractable(interactable);
    if (CancelBttn) CancelBttn->SetInteractable(interactable);
    if (SingleBttn) SingleBttn->SetInteractable(interactable);
}

// Both sounds share one source, so the closing sound takes over from an opening sound still
// playing. A missing clip leaves the source as it is.
void Popups::PlayClip(AudioClip* clip) {
    if (!clip || !audioSource_) return;
    audioSource_->SetClip(clip);
    audioSource_->Play();
}

void Popups::PlayPopupInSound() { PlayClip(clpPopupIn.get()); }
void Popups::PlayPopupOutSound() { PlayClip(clpPopupOut.get()); }

// ---- prefab ----------------------------------------------------------------------------------------

namespace {

using UIBuild::Centred;
using UIBuild::Label;
using UIBuild::Stretched;

struct BuiltButton {
    Button* button;
    Text* text;
};

BuiltButton MakeButton(const std::string& name, Transform* parent, const Vector2& pos, const PopupsLayout& l,
                       const Color& color) {
    GameObject* go = Centred(name, parent, pos, l.buttonSize);
    auto* img = go->AddComponent<Image>();
    img->SetColor(color);
    auto* button = go->AddComponent<Button>();
    // The background image doubles as the button's target graphic, so it has to be created first.
    button->SetTargetGraphic(img);
    go->AddComponent<UIAnimation::UIPressEffect>();
    Text* text =
        Label(Stretched(name + "Text", go->transform()), l.buttonFontSize, l.buttonTextColor, TextAnchor::MiddleCenter);
    return {button, text};
}

// Relies on TryParseEase leaving its output untouched for a name it does not know; the fallback
// then stands.
Ease EaseOr(const std::string& name, Ease fallback) {
    Ease e = fallback;
    TryParseEase(name, e);
    return e;
}

// Builds the object tree from the layout, then wires its parts into the Popups and animator
// components. The container comes first because the dim and the window are its children, and
// hiding it hides both.
GameObject* BuildPopups() {
    const PopupsLayout* loaded = Resources::Load<PopupsLayout>(Popups::kLayoutAsset);
    if (!loaded)
        Debug::LogWarning(std::string("[Popups] ") + Popups::kLayoutAsset + " NOT Found, using the built-in layout.");
    static const PopupsLayout fallback;
    const PopupsLayout& l = loaded ? *loaded : fallback;

    GameObject* root = Orvan::CreateScreenCanvas("Popups", l.sortingOrder, l.referenceResolution, l.matchWidthOrHeight);
    auto* popups = root->AddComponent<Popups>();
    auto* animator = root->AddComponent<UIAnimation::UIAnimator>();
    auto* particles = root->AddComponent<UIAnimation::UIParticlleAnimator>();

    GameObject* container = Stretched("UIContainer", root->transform());
    container->AddComponent<CanvasGroup>();

    // The dim catches every touch meant for what lies behind the popup.
    GameObject* dim = Stretched("Dim", container->transform());
    auto* dimImage = dim->AddComponent<Image>();
    // Starts fully transparent; the fade brings it up to the layout's own alpha and back to 0.
    dimImage->SetColor(Color(l.dimColor.r, l.dimColor.g, l.dimColor.b, 0.0f));
    auto* dimFade = dim->AddComponent<UIAnimation::UIAnimImageFade>();
    dimFade->showFloat = l.dimColor.a;
    dimFade->HideFloat = 0.0f;
    dimFade->showDuration = l.dimShowDuration;
    dimFade->HideDuration = l.dimHideDuration;
    dimFade->showEase = Ease::OutQuad;
    dimFade->HideEase = Ease::InQuad;

    GameObject* window = Centred("Window", container->transform(), Vector2(0, 0), l.windowSize);
    window->AddComponent<Image>()->SetColor(l.windowColor);
    // Zero scale is the closed state from which the scale animation opens the window.
    window->transform()->SetLocalScale(Vector3(0, 0, 0));
    auto* windowScale = window->AddComponent<UIAnimation::UIAnimScale>();
    windowScale->showDuration = l.showDuration;
    windowScale->showEase = EaseOr(l.showEase, Ease::OutBack);
    windowScale->HideDuration = l.hideDuration;
    windowScale->HideEase = EaseOr(l.hideEase, Ease::InBack);

    GameObject* titleBox = Centred("TitleBox", window->transform(), Vector2(0, l.titleY), l.titleSize);
    Text* title =
        Label(Stretched("Title", titleBox->transform()), l.titleFontSize, l.titleColor, TextAnchor::MiddleCenter);
    title->SetFontStyle(FontStyle::Bold);
    GameObject* messageBox = Centred("MessageBox", window->transform(), Vector2(0, l.messageY), l.messageSize);
    Text* message =
        Label(Stretched("Message", messageBox->transform()), l.messageFontSize, l.messageColor, TextAnchor::MiddleLeft);

    // Centre offset of each button from the middle of the row. With a width of 200 and a spacing
    // of 40 it is 120, so the buttons span -220 to -20 and 20 to 220 in a row 440 wide.
    const float half = (l.buttonSize.x + l.buttonSpacing) / 2.0f;
    const Vector2 rowSize(l.buttonSize.x * 2.0f + l.buttonSpacing, l.buttonSize.y);
    GameObject* two = Centred("TwoBttnsGroup", window->transform(), Vector2(0, l.buttonsY), rowSize);
    BuiltButton ok = MakeButton("OkBttn", two->transform(), Vector2(-half, 0), l, l.okColor);
    BuiltButton cancel = MakeButton("CancelBttn", two->transform(), Vector2(half, 0), l, l.cancelColor);
    // Sits at the same height as the two-button group; the show methods activate one and
    // deactivate the other.
    GameObject* single = Centred("SingleBttnGroup", window->transform(), Vector2(0, l.buttonsY), l.buttonSize);
    BuiltButton one = MakeButton("SingleBttn", single->transform(), Vector2(0, 0), l, l.singleColor);

    GameObject* fx = Stretched("Particles", window->transform());
    for (const std::string& name : l.particleNames) {
        auto* p = Stretched(name, fx->transform())->AddComponent<UIParticle>();
        p->duration = l.particleDuration;
        // Stored under the layout's name, the handle by which a request's particlesName picks its
        // effects.
        particles->lstUIParticles.push_back({name, Ref<UIParticle>(p)});
    }

    // The animator gets the same object as UIContainer below, whose active state Busy and IsShown
    // read; a different root would leave them out of step with the animation.
    animator->rootElement = container;
    animator->lstElementsAnimations = {Ref<UIAnimation::UIElementAnimation>(dimFade),
                                       Ref<UIAnimation::UIElementAnimation>(windowScale)};

    popups->UIContainer = container;
    popups->uiAnimator = animator;
    popups->uiParticleAnimator = particles;
    popups->Title = title;
    popups->Message = message;
    popups->TwoBttnsGroup = two;
    popups->OkBttn = ok.button;
    popups->OkBttnText = ok.text;
    popups->CancelBttn = cancel.button;
    popups->CancelBttnText = cancel.text;
    popups->SingleBttnGroup = single;
    popups->SingleBttn = one.button;
    popups->SingleBttnText = one.text;
    // Paths left empty in the layout leave the members unset: SetUp then skips the mixer routing
    // and PlayClip ignores the missing clip.
    if (!l.mixer.empty()) popups->mixer = AudioMixer::Find(l.mixer);
    if (!l.clipPopupIn.empty()) popups->clpPopupIn = Resources::Load<AudioClip>(l.clipPopupIn);
    if (!l.clipPopupOut.empty()) popups->clpPopupOut = Resources::Load<AudioClip>(l.clipPopupOut);

    // Closed until asked; nothing of it shows or takes touches before then.
    container->SetActive(false);
    return root;
}

}  // namespace

Prefab* Popups::RegisterPrefab() {
    // Repeated calls return the prefab already registered under this name instead of registering
    // another.
    if (Prefab* p = Prefab::Find(kPrefabName)) return p;
    return Prefab::Register(kPrefabName, BuildPopups);
}
