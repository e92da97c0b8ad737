/*
 * Plays the intro movie in a coroutine and then calls the FinishedPlaying callbacks. Awake decides
 * whether the movie can be skipped and, if asked to, adds a scene change to that list.
 */
#include "scenes/SplashVideoPlayer.h"

#include "engine/assets/PlayerPrefs.h"
#include "engine/object/SceneManager.h"
#include "scenes/SceneRun.h"

namespace Orvan {

namespace {
bool g_armed = false;
}

std::vector<VoidCallback>& SplashVideoPlayer::FinishedPlaying() {
    static std::vector<VoidCallback> callbacks;
    return callbacks;
}

void SplashVideoPlayer::Awake() {
    OnRunEnd(g_armed, [] { FinishedPlaying().clear(); });
    // Read before the key is written, or the very first start would already look like a later one.
    const bool startedBefore = PlayerPrefs::HasKey(kStartedKey);
    if (!startedBefore) PlayerPrefs::SetInt(kStartedKey, 1);
    canBeSkipped = SkipOnClick || (SkipAfterFirstRun && startedBefore);
    StartCoroutine(PlayVideo());
    if (LoadNextSceneInBuild) {
        // Added after the coroutine starts but still in time, because PlayVideo copies the list
        // after the movie and a frame wait. The next index is worked out when the callback runs.
        FinishedPlaying().push_back([] { SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex() + 1); });
    } else if (LoadCustomScene && !CustomSceneName.empty()) {
        const std::string scene = CustomSceneName;
        FinishedPlaying().push_back([scene] { SceneManager::LoadScene(scene); });
    }
}

Routine SplashVideoPlayer::PlayVideo() {
    co_await FullScreenMovie::Play(
        VideoName, Color(0, 0, 0, 1),
        canBeSkipped ? FullScreenMovieControlMode::CancelOnInput : FullScreenMovieControlMode::Hidden,
        FullScreenScalingMode);
    co_await WaitForEndOfFrame();
    const std::vector<VoidCallback> callbacks = FinishedPlaying();  // a callback may change the list
    for (const VoidCallback& callback : callbacks)
        if (callback) callback();
}

}  // namespace Orvan
