#pragma once
// The game's one modal popup: a question with two buttons (confirm / cancel) or a notice with one. It
// sits on the back stack while open, so the device's back key closes it: a two-button popup closes
// without calling either callback, a one-button popup calls its submit callback.
//
// Only one popup shows at a time; a request made while one is open or still animating is dropped
// without notice. Scenes get the popup from the prefab "UI/Popups" (RegisterPrefab, then Instantiate).
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/VoidCallback.h"
#include "engine/object/Ref.h"

class AudioClip;
class AudioMixer;
class AudioSource;
class Button;
class GameObject;
class Prefab;
class Text;

namespace UIAnimation {
class UIAnimator;
class UIParticlleAnimator;
}  // namespace UIAnimation

class Popups : public Orvan::Common::Instancer<Popups> {
public:
    static constexpr const char* kPrefabName = "UI/Popups";
    static constexpr const char* kLayoutAsset = "UI/Popups-Layout";

    // Layout.
    Ref<GameObject> UIContainer;  // the popup's root, inactive while closed
    Ref<UIAnimation::UIAnimator> uiAnimator;
    Ref<UIAnimation::UIParticlleAnimator> uiParticleAnimator;
    Ref<Text> Title;
    Ref<Text> Message;
    Ref<GameObject> TwoBttnsGroup;
    Ref<Button> OkBttn;
    Ref<Text> OkBttnText;
    Ref<Button> CancelBttn;
    Ref<Text> CancelBttnText;
    Ref<GameObject> SingleBttnGroup;
    Ref<Button> SingleBttn;
    Ref<Text> SingleBttnText;

    // Sound (optional).
    Ref<AudioClip> clpPopupIn;
    Ref<AudioClip> clpPopupOut;
    Ref<AudioMixer> mixer;

    // State.
    Orvan::VoidCallback OkOnClick;
    Orvan::VoidCallback CancelOnClick;
    float buttonsActivateDelay = 1.5f;  // scene data; nothing reads it

    // The two-button popup of the scene's instance. Empty button texts become the translations of
    // "OK" and "Cancel". `icon` is accepted and not shown.
    static void ShowPopup(const std::string& title, const std::string& msg, Orvan::VoidCallback onSubmit,
                          Orvan::VoidCallback onCancel, const std::string& okBttnText = "",
                          const std::string& cancelBttnText = "", int icon = 0,
                          const std::vector<std::string>& particlesName = {});
    // The one-button popup; an empty button text becomes the translation of "OK".
    static void ShowSingleBttnPopup(const std::string& title, const std::string& msg, Orvan::VoidCallback onSubmit,
                                    const std::string& bttnText = "", int icon = 0,
                                    const std::vector<std::string>& particlesName = {});

    // Back-key acceptance and the three buttons together.
    void SetButtonsInteractibility(bool interactable);
    void PlayPopupInSound();
    void PlayPopupOutSound();
    // The popup is open (or still closing).
    bool IsShown() const;
    AudioSource* audioSource() const { return audioSource_.get(); }

    // Registers the prefab kPrefabName (idempotent); its builder reads kLayoutAsset.
    static Prefab* RegisterPrefab();

    void Start() override;

private:
    // Start-up work, done once: at Start, or at the first request if that comes earlier.
    void SetUp();
    bool Busy() const;
    void Open(const std::string& title, const std::string& msg, const std::vector<std::string>& particlesName);
    void Show(const std::string& title, const std::string& msg, Orvan::VoidCallback onSubmit,
              Orvan::VoidCallback onCancel, const std::string& okBttnText, const std::string& cancelBttnText,
              const std::vector<std::string>& particlesName);
    void ShowSingle(const std::string& title, const std::string& msg, Orvan::VoidCallback onSubmit,
                    const std::string& bttnText, const std::vector<std::string>& particlesName);
    void Close();
    void PlayClip(AudioClip* clip);

    bool setUp_ = false;
    Ref<AudioSource> audioSource_;
};
