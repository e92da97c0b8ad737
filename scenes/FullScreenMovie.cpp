/*
 * Runs a video as a coroutine that covers the screen with a canvas, waits out a fixed time and
 * takes the canvas away. The folder, the length and the two counters are file-level state shared
 * by all calls. Play reads the folder and the length once as it starts, so a setter called during
 * a video affects only later ones.
 */
#include "scenes/FullScreenMovie.h"

#include <filesystem>

#include "engine/assets/Resources.h"
#include "engine/input/Input.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {
std::string g_folder;
float g_length = 3.0f;
int g_played = 0;
int g_cancelled = 0;

bool Touched() { return Input::touchCount() > 0 || Input::GetMouseButtonDown(0) || Input::anyKeyDown(); }
}  // namespace

std::string FullScreenMovie::Folder() { return g_folder.empty() ? Resources::StreamingAssetsFolder() : g_folder; }
void FullScreenMovie::SetFolder(const std::string& folder) { g_folder = folder; }
float FullScreenMovie::Length() { return g_length; }
// The comparison is false for NaN as well as for negative values, so both become 0.
void FullScreenMovie::SetLength(float seconds) { g_length = seconds > 0.0f ? seconds : 0.0f; }
int FullScreenMovie::PlayedCount() { return g_played; }
int FullScreenMovie::CancelledCount() { return g_cancelled; }

Routine FullScreenMovie::Play(std::string file, Color background, FullScreenMovieControlMode controlMode,
                              FullScreenMovieScalingMode /*scalingMode*/) {
    const std::string path = (std::filesystem::path(Folder()) / file).string();
    // With an error code the file test reports trouble as "not a file" instead of throwing.
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(path, ec)) {
        Debug::LogError("[FullScreenMovie] No video file " + path);
        // Neither counter moves for a missing file.
        co_return;
    }
    GameObject* cover = CreateUIObject("[FullScreenMovie]");
    auto* canvas = cover->AddComponent<Canvas>();
    canvas->SetSortingOrder(32000);
    auto* image = CreateUIObject("Video", cover->transform())->AddComponent<Image>();
    static_cast<RectTransform*>(image->transform())
        ->SetLayout(Vector2(0, 0), Vector2(1, 1), Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(0, 0));
    image->SetColor(background);
    // The cover can be destroyed during the wait, so it is held by a reference that is tested
    // before Destroy.
    Ref<GameObject> held(cover);

    const bool cancellable = controlMode == FullScreenMovieControlMode::CancelOnInput;
    const float end = Time::unscaledTime() + g_length;
    bool cancelled = false;
    // A length of 0 skips the loop and counts as played.
    while (Time::unscaledTime() < end) {
        co_await NextFrame();
        if (cancellable && Touched()) {
            cancelled = true;
            break;
        }
    }
    if (cancelled)
        ++g_cancelled;
    else
        ++g_played;
    if (held) Object::Destroy(held.get());
}
