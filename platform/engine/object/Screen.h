#pragma once
// The screen (window) the game draws into, in pixels. Backends report the real size with SetSize; the
// game asks for a size with SetResolution (the desktop backend may render at that size and scale up).
// Default 1280 x 720 at 96 dpi, landscape, full screen off.
#include "engine/math/Rect.h"
#include "engine/object/Event.h"

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 60;
};

// Values of Screen::sleepTimeout other than a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static bool fullScreen();
    static void SetFullScreen(bool fullScreen);
    // Sizes below 1 pixel are raised to 1. Raises resolutionChanged when the size changes.
    static void SetResolution(int width, int height, bool fullScreen);
    // The display's own mode (not changed by SetResolution).
    static Resolution currentResolution();
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation orientation);
    // The part of the screen not covered by notches and rounded corners; the whole screen by default.
    static Rect safeArea();
    static int sleepTimeout();
    static void SetSleepTimeout(int value);

    // For backends: the window's size, the display mode, dpi and safe area as the system reports them.
    static void SetSize(int width, int height);
    static void SetCurrentResolution(const Resolution& resolution);
    static void SetDpi(float dpi);
    static void SetSafeArea(const Rect& area);  // an empty rect means the whole screen

    // (width, height) after every change of size.
    static Event<int, int>& resolutionChanged();

    static void ResetToDefaults();
};
