/*
 * Holds the screen's state in one function-local struct, with a separate event for size changes.
 * SetResolution and SetSize both end in the same clamped compare-and-store, so listeners hear
 * about real changes of size and not about repeated reports. The other setters store their value
 * without raising anything.
 */
#include "engine/object/Screen.h"

#include <algorithm>

namespace {

struct ScreenData {
    int width = 1280;
    int height = 720;
    float dpi = 96.0f;
    bool fullScreen = false;
    Resolution current{1280, 720, 60};
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    Rect safeArea;  // empty: the whole screen
    int sleepTimeout = SleepTimeout::SystemSetting;
};

ScreenData& D() {
    static ScreenData d;
    return d;
}

Event<int, int>& Changed() {
    static Event<int, int> e;
    return e;
}

}  // namespace

int Screen::width() { return D().width; }
int Screen::height() { return D().height; }
float Screen::dpi() { return D().dpi; }
bool Screen::fullScreen() { return D().fullScreen; }
void Screen::SetFullScreen(bool fullScreen) { D().fullScreen = fullScreen; }

// The flag is stored first so that size listeners already see the new mode. Changing the flag
// alone raises no event.
void Screen::SetResolution(int width, int height, bool fullScreen) {
    D().fullScreen = fullScreen;
    SetSize(width, height);
}

void Screen::SetSize(int width, int height) {
    auto& d = D();
    // Clamping comes before the comparison, so asking for 0 x 0 on a 1 x 1 screen counts as no
    // change.
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == d.width && height == d.height) return;
    d.width = width;
    d.height = height;
    Changed().Invoke(width, height);
}

Resolution Screen::currentResolution() { return D().current; }
void Screen::SetCurrentResolution(const Resolution& resolution) { D().current = resolution; }
ScreenOrientation Screen::orientation() { return D().orientation; }
void Screen::SetOrientation(ScreenOrientation orientation) { D().orientation = orientation; }

// The fallback is computed on each call, so it follows later resizes.
Rect Screen::safeArea() {
    auto& d = D();
    if (d.safeArea.width <= 0.0f || d.safeArea.height <= 0.0f)
        return Rect(0.0f, 0.0f, static_cast<float>(d.width), static_cast<float>(d.height));
    return d.safeArea;
}
void Screen::SetSafeArea(const Rect& area) { D().safeArea = area; }
void Screen::SetDpi(float dpi) { D().dpi = dpi > 0.0f ? dpi : 96.0f; }
int Screen::sleepTimeout() { return D().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { D().sleepTimeout = value; }

Event<int, int>& Screen::resolutionChanged() { return Changed(); }

// Drops the listeners too, and does not announce the return to the default size.
void Screen::ResetToDefaults() {
    D() = ScreenData();
    Changed().RemoveAllListeners();
}
