#pragma once
// Tells the player, once per run, that progress cannot be saved. The preferences store keeps a change it
// could not write and retries it at the next one; when a retry fails too (or the store could not be
// opened for writing and a save then failed), a one-button popup in the current language says so. A
// scene without a popup logs a warning, and the notice waits for the next scene that has one; a scene
// that goes away while the notice is up (the boot scene) leaves it to the next one as well. Once the
// player has closed it, it is not shown again in this run.
//
// One persistent instance per run (Install); it only reads the store's state.
#include "core/Singleton.h"
#include "engine/object/Ref.h"

class Popups;

class SaveFailureNotice : public Orvan::Common::Singleton<SaveFailureNotice> {
public:
    static constexpr const char* TitleKey = "Save-Failed";
    static constexpr const char* MessageKey = "Save-Failed-Msg";
    // One failure may be a moment's full disk that the next save gets past.
    static constexpr int kFailuresBeforeNotice = 2;

    // The run's watcher, created (quietly: it is part of every run) if there is none yet.
    static SaveFailureNotice* Install();

    bool IsShowing() const { return static_cast<bool>(showing_); }
    // The player has seen the notice and closed it.
    bool PlayerWasTold() const { return told_; }

    void Awake() override;
    void Update() override;

private:
    void TryShow();

    Ref<Popups> showing_;  // the popup showing the notice, until it closes or its scene goes
    bool told_ = false;
    bool waitingForScene_ = false;
};
