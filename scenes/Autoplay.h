#pragma once
// A scripted player for headless runs (`brimor --autoplay`): it plays one launch by itself and prints
// each step as a plain line on stdout ("[autoplay] language group shown", "[autoplay] chose Arabic",
// "[autoplay] loading 60%", "[autoplay] MainMenu active after 503 frames (8.38 s)", ...).
//
// On a first launch it picks Arabic once the language group has faded in; when content cannot be
// delivered it presses Retry a second after the message shows. When the garage is up (its set loaded, the
// curtain lifted, the back key free) it calls Application::Quit() and ExitCode() is 0. It gives up with a
// "[autoplay] FAILED: ..." line, calls Application::Quit() and ExitCode() is 1 after a bounded number of
// simulated seconds, after five retries, when the curtain shows more than 89 % before 100 %, or when the
// run ends before the garage is up.
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"

class Autoplay : public MonoBehaviour {
public:
    // Call after Engine::Init and before Engine::StartWith: adds the player to this run.
    static void Enable(float timeoutSeconds = 120.0f);
    static bool IsEnabled();
    // 0 once the garage was reached, else 1 (also while still playing).
    static int ExitCode();
    static bool Finished();
    // Every line printed since Enable.
    static const std::vector<std::string>& Lines();
    // Frames and simulated seconds from the start to "MainMenu" (0 until it loaded).
    static int FramesToMainMenu();
    static float SecondsToMainMenu();

    void Update() override;
    void OnApplicationQuit() override;

private:
    void Step(const std::string& what);
    void Succeed();
    void Fail(const std::string& why);
    void WatchLoadingCounter();
    void WatchLanguageGroup();
    void WatchContentFailure();

    bool launchReported_ = false;
    bool profileReported_ = false;
    bool groupShown_ = false;
    bool languageChosen_ = false;
    bool noGroupReported_ = false;
    bool mainMenuReported_ = false;
    bool errorReported_ = false;
    float errorShownAt_ = 0.0f;
    int retries_ = 0;
    std::string lastCounter_;
    std::string lastStep_ = "starting";
};
