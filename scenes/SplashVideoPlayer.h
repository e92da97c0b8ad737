#pragma once
// The optional intro video before the boot flow: plays VideoName full screen and then raises
// FinishedPlaying. It cannot be skipped on the very first start unless SkipOnClick; with
// SkipAfterFirstRun a touch skips it on every later start. "First-Run-Vid" records that the component
// has started before.
#include <string>
#include <vector>

#include "core/VoidCallback.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Routine.h"
#include "scenes/FullScreenMovie.h"

namespace Orvan {

class SplashVideoPlayer : public MonoBehaviour {
public:
    static constexpr const char* kStartedKey = "First-Run-Vid";

    std::string VideoName = "VIDEO TO BE PLAYED NAME WITH EXTENSION";
    FullScreenMovieScalingMode FullScreenScalingMode = FullScreenMovieScalingMode::AspectFit;
    bool SkipOnClick = false;
    bool SkipAfterFirstRun = true;
    bool LoadNextSceneInBuild = false;
    bool LoadCustomScene = false;
    std::string CustomSceneName;

    // Raised once the video has ended (cleared when the engine run ends).
    static std::vector<VoidCallback>& FinishedPlaying();

    bool CanBeSkipped() const { return canBeSkipped; }

    void Awake() override;

private:
    Routine PlayVideo();
    bool canBeSkipped = false;
};

}  // namespace Orvan
