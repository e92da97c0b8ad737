/*
 * Polls the preferences store each frame and, once enough writes have failed, puts up a popup and
 * follows it until it closes. Update moves through waiting, showing and told; TryShow makes the
 * request and records the popup only when the notice is really on screen. A scene load lifts the
 * wait that a scene without a popup began.
 */
#include "garage/SaveFailureNotice.h"

#include <string>

#include "data/Translator.h"
#include "engine/assets/PlayerPrefs.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/ui/Text.h"
#include "garage/Popups.h"

SaveFailureNotice* SaveFailureNotice::Install() {
    if (!HasInstance()) GameObject::Create("[SaveFailureNotice]")->AddComponent<SaveFailureNotice>();  // Awake keeps it
    return Instance();
}

void SaveFailureNotice::Awake() {
    Singleton::Awake();
    SceneManager::sceneLoaded().AddListener([this](Scene, LoadSceneMode) { waitingForScene_ = false; }, this);
}

void SaveFailureNotice::Update() {
    if (told_) return;
    // A popup destroyed with its scene empties this Ref, so the checks below run again and the
    // notice can be shown anew.
    if (showing_) {
        if (!showing_->IsShown()) told_ = true;  // closed some other way: it was on screen
        return;
    }
    if (waitingForScene_) return;
    if (!PlayerPrefs::HasUnsavedWrites() || PlayerPrefs::FailedWriteAttempts() < kFailuresBeforeNotice) return;
    TryShow();
}

void SaveFailureNotice::TryShow() {
    Popups* popups = Popups::Instance();
    if (!popups) {
        Debug::LogWarning(
            "[SaveFailureNotice] No popup in this scene; the player is told that progress cannot be "
            "saved in the next scene that has one.");
        // Stops the search, and with it the warning, from repeating every frame until another
        // scene loads.
        waitingForScene_ = true;
        return;
    }
    if (popups->IsShown()) return;  // another notice is up: next frame
    const std::string message = Translator::Get(MessageKey);
    // The callback is held by the popup, so it checks a Ref instead of trusting a bare this.
    Ref<SaveFailureNotice> self(this);
    Popups::ShowSingleBttnPopup(Translator::Get(TitleKey), message, [self] {
        if (self) self->told_ = true;
    });
    // A popup still closing drops the request without a word: then it is made again next frame.
    if (!popups->IsShown() || (popups->Message && popups->Message->text() != message)) return;
    showing_ = popups;
    Debug::Log("[SaveFailureNotice] The player is shown that progress cannot be saved.");
}
