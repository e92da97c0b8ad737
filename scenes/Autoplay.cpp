/*
 * Plays the launch by itself, from the splash screen to the garage, and reports whether it got
 * there. Enable resets the run's record and creates an object whose Update watches the game frame
 * by frame, presses the language and Retry buttons when they are due, and writes each event
 * through Step. The run ends once, in Succeed or Fail, which set the exit code and quit the
 * application. The record lives apart from the component, so its results can be read after the
 * object is gone.
 */
#include "scenes/Autoplay.h"

#include <cctype>
#include <cstdio>

#include "core/BackManager.h"
#include "data/GameSettings.h"
#include "engine/assets/PlayerPrefs.h"
#include "engine/object/Application.h"
#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "scenes/GameScenes.h"
#include "scenes/LoadingScreen.h"
#include "scenes/SplashScreen.h"

namespace {

constexpr const char* kLanguageGroup = "SplashScreen/LanguageSelection";
constexpr const char* kArabicButton = "SplashScreen/LanguageSelection/ArabicBttn";
constexpr const char* kRetryButton = "LoadingScreen/Curtain/ErrorPanel/RetryBttn";
constexpr const char* kErrorMessage = "LoadingScreen/Curtain/ErrorPanel/Message";
// Seconds an error stays on screen before Retry is pressed.
constexpr float kRetryPause = 1.0f;
constexpr int kMaxRetries = 5;

struct AutoplayRun {
    bool enabled = false;
    bool finished = false;
    // Failure until Succeed says otherwise.
    int exitCode = 1;
    float timeout = 120.0f;
    float startTime = 0.0f;
    int startFrame = 0;
    int framesToMainMenu = 0;
    float secondsToMainMenu = 0.0f;
    std::vector<std::string> lines;
};

AutoplayRun& R() {
    static AutoplayRun run;
    return run;
}

int FramesSinceStart() { return Time::frameCount() - R().startFrame; }
float SecondsSinceStart() { return Time::unscaledTime() - R().startTime; }

std::string Timing(int frames, float seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d frames (%.2f s)", frames, static_cast<double>(seconds));
    return buf;
}

// The number in a counter text ("LOADING 45%", or its Arabic form), -1 when there is none.
int PercentIn(const std::string& text) {
    int value = -1;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // "LOADING 45%" goes from -1 to 4 to 45 and stops at the percent sign, so just the
            // first run of digits counts. The cast above is needed because isdigit is undefined
            // for negative values, which the bytes of non-ASCII text can be.
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (value >= 0) {
            break;
        }
    }
    return value;
}

bool Loaded(const char* scene) { return SceneManager::GetSceneByName(scene).isLoaded(); }

}  // namespace

// Needs the engine running, as it reads the clock and creates an object. A timeout of zero or less
// becomes 120 seconds.
void Autoplay::Enable(float timeoutSeconds) {
    if (!Engine::IsInitialized()) {
        Debug::LogError("[autoplay] Enable needs a running engine.");
        return;
    }
    AutoplayRun& r = R();
    r = AutoplayRun{};
    r.enabled = true;
    r.timeout = timeoutSeconds > 0.0f ? timeoutSeconds : 120.0f;
    r.startTime = Time::unscaledTime();
    r.startFrame = Time::frameCount();
    GameObject* go = GameObject::Create("[Autoplay]");
    // The run crosses several scenes, and a scene change would otherwise destroy the watcher.
    Object::DontDestroyOnLoad(go);
    go->AddComponent<Autoplay>();
}

bool Autoplay::IsEnabled() { return R().enabled; }
// A run that has not finished reports 1, so one that is cut short does not pass for a success.
int Autoplay::ExitCode() { return R().finished ? R().exitCode : 1; }
bool Autoplay::Finished() { return R().finished; }
const std::vector<std::string>& Autoplay::Lines() { return R().lines; }
int Autoplay::FramesToMainMenu() { return R().framesToMainMenu; }
float Autoplay::SecondsToMainMenu() { return R().secondsToMainMenu; }

void Autoplay::Step(const std::string& what) {
    lastStep_ = what;
    const std::string line = "[autoplay] " + what;
    R().lines.push_back(line);
    std::fputs((line + "\n").c_str(), stdout);
    // Flushed line by line, so the steps so far are in the output even if the process ends
    // abruptly.
    std::fflush(stdout);
}

void Autoplay::Succeed() {
    if (R().finished) return;
    // Set before Quit, so that OnApplicationQuit finds the run finished and does not report a
    // failure.
    R().finished = true;
    R().exitCode = 0;
    Step("done");
    Application::Quit();
}

void Autoplay::Fail(const std::string& why) {
    if (R().finished) return;
    // Copied first, because the Step below overwrites lastStep_ with the failure itself.
    const std::string last = lastStep_;
    R().finished = true;
    R().exitCode = 1;
    Step("FAILED: " + why + " (last step: " + last + ")");
    Application::Quit();
}

void Autoplay::Update() {
    if (R().finished) return;
    if (!launchReported_) {
        launchReported_ = true;
        Step(SplashScreen::IsFirstRun() ? "launch: first" : "launch: later (First-Run 0)");
    }
    if (!profileReported_ && SplashScreen::HasLoadedProfile()) {
        profileReported_ = true;
        const auto result = SplashScreen::LastProfileLoad();
        Step(std::string("profile loaded (ReadFromStorage ") + (result.ReadFromStorage ? "true" : "false") +
             ", NewlyCreated " + (result.NewlyCreated ? "true" : "false") + ")");
    }
    WatchLanguageGroup();
    WatchContentFailure();
    WatchLoadingCounter();
    // The watchers above can end the run; without this second check a failed run could go on to
    // report the menu.
    if (R().finished) return;

    if (!mainMenuReported_ && Loaded(GameScenes::MainMenu)) {
        mainMenuReported_ = true;
        R().framesToMainMenu = FramesSinceStart();
        R().secondsToMainMenu = SecondsSinceStart();
        Step("MainMenu active after " + Timing(R().framesToMainMenu, R().secondsToMainMenu));
    }
    // A loaded scene is not enough: the curtain must be gone and the back action available too.
    // This comes before the timeout, so a garage that is up in the frame where time runs out still
    // counts as a success.
    if (mainMenuReported_ && Loaded(GameScenes::GarageBaked) && !LoadingScreen::IsOpen() &&
        Orvan::BackManager::CanBack()) {
        Step("garage up after " + Timing(FramesSinceStart(), SecondsSinceStart()));
        Succeed();
        return;
    }
    if (SecondsSinceStart() > R().timeout) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "the garage was not up after %.0f s", static_cast<double>(R().timeout));
        Fail(buf);
    }
}

void Autoplay::WatchLanguageGroup() {
    GameObject* group = UI::Find(kLanguageGroup);
    if (!groupShown_ && group && group->activeInHierarchy()) {
        groupShown_ = true;
        Step("language group shown");
    }
    if (groupShown_ && !languageChosen_ && group) {
        auto* canvasGroup = group->GetComponent<CanvasGroup>();
        // A player taps once the choice has faded in.
        if (canvasGroup && canvasGroup->alpha() >= 1.0f && UI::Press(kArabicButton)) {
            languageChosen_ = true;
            Step("chose Arabic");
            // Read straight after the press to show what the choice left behind. A missing
            // First-Run key reads as 1.
            Step("stored First-Run " + std::to_string(PlayerPrefs::GetInt(SplashScreen::kFirstRunKey, 1)) +
                 ", SelectedLanguage " + std::to_string(static_cast<int>(Brimors::GameSettings::SelectedLanguage())));
        }
    }
    if (!groupShown_ && !noGroupReported_) {
        SplashScreen* splash = FindObjectOfType<SplashScreen>();
        // Until the splash has started the game, a missing group may simply not have appeared yet,
        // so nothing is concluded before that.
        if (splash && splash->HasStartedGame()) {
            noGroupReported_ = true;
            Step("no language group (language already chosen)");
        }
    }
}

void Autoplay::WatchContentFailure() {
    if (!LoadingScreen::IsShowingError()) {
        // Once the error is gone, the next one is reported as new and gets its own pause.
        errorReported_ = false;
        return;
    }
    if (!errorReported_) {
        errorReported_ = true;
        errorShownAt_ = Time::unscaledTime();
        GameObject* message = UI::Find(kErrorMessage);
        Text* text = message ? message->GetComponent<Text>() : nullptr;
        Step("content could not be delivered: \"" + (text ? text->text() : std::string()) + "\"");
    }
    // A player reads the message before tapping; after a few tries the content is not coming.
    if (Time::unscaledTime() - errorShownAt_ < kRetryPause) return;
    // retries_ is not reset when an error clears, so the limit of 5 covers the whole run. After
    // the fifth press, the next error fails the run once its pause is over.
    if (retries_ >= kMaxRetries) {
        Fail("the content could not be delivered after " + std::to_string(retries_) + " retries");
        return;
    }
    if (UI::Press(kRetryButton)) {
        // Starts a new report and a new pause if the error is still showing next frame. A press
        // that fails is not counted and is tried again.
        errorReported_ = false;
        ++retries_;
        Step("pressed Retry (" + std::to_string(retries_) + ")");
    }
}

void Autoplay::WatchLoadingCounter() {
    LoadingScreen* screen = LoadingScreen::Instance();
    if (!screen || !screen->txtLoadingPercentage) return;
    const std::string& text = screen->txtLoadingPercentage->text();
    // The counter keeps its text for many frames; each change is handled once.
    if (text == lastCounter_) return;
    lastCounter_ = text;
    const int percent = PercentIn(text);
    if (percent < 0) return;
    Step("loading " + std::to_string(percent) + "%");
    // The counter may show up to 89 and then has to go straight to 100, so anything from 90 to 99
    // ends the run as failed.
    if (percent > 89 && percent < 100) Fail("the curtain showed " + std::to_string(percent) + "% before 100%");
}

void Autoplay::OnApplicationQuit() {
    // Catches a quit that came from elsewhere, such as a closed window, so the record still ends
    // with a reason and the last step.
    if (!R().finished) Fail("the run ended before the garage was up");
}
