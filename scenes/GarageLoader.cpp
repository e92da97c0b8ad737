/*
 * Awake requests the load and a coroutine polls the scene's loaded flag, so activation waits for
 * the set however long loading takes.
 */
#include "scenes/GarageLoader.h"

#include "engine/object/SceneManager.h"
#include "scenes/GarageSet.h"

void GarageLoader::Awake() {
    SceneManager::LoadScene(GarageSet::kSceneName, LoadSceneMode::Additive);
    StartCoroutine(ActivateWhenLoaded());
}

Routine GarageLoader::ActivateWhenLoaded() {
    co_await WaitUntil([] { return SceneManager::GetSceneByName(GarageSet::kSceneName).isLoaded(); });
    SceneManager::SetActiveScene(SceneManager::GetSceneByName(GarageSet::kSceneName));
}
