/*
 * Waits for the garage's set to load, lifts the loading curtain, then frees the back key.
 */
#include "scenes/GarageStartup.h"

#include "core/BackManager.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Time.h"
#include "scenes/GarageSet.h"
#include "scenes/LoadingScreen.h"

void GarageStartup::Start() { StartCoroutine(HandOver()); }

Routine GarageStartup::HandOver() {
    const float started = Time::time();
    co_await WaitUntil([] { return SceneManager::GetSceneByName(GarageSet::kSceneName).isLoaded(); });
    co_await WaitForSeconds(hideLoadingDelay);
    LoadingScreen::HideLoading();
    // Counted from this routine's start: a set in after 0.5 s, plus the 0.25 s delay, leaves 0.25
    // s.
    const float left = allowBackAfter - (Time::time() - started);
    if (left > 0.0f) co_await WaitForSeconds(left);
    Orvan::BackManager::SetCanBack(true, nullptr);
    handedOver_ = true;
}
