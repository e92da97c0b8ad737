#pragma once
// Full-screen video playback as the device offers it: a video file from streaming assets shown over a
// background colour until it ends, or until a touch when the control mode lets the player cancel it.
//
// This player has no decoder: a video lasts Length() seconds of unscaled time (3 by default) while a
// cover of the background colour hides the game. A missing file is logged and ends at once.
#include <string>

#include "engine/math/Color.h"
#include "engine/object/Routine.h"

enum class FullScreenMovieControlMode { Full = 0, Minimal = 1, CancelOnInput = 2, Hidden = 3 };
enum class FullScreenMovieScalingMode { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };

class FullScreenMovie {
public:
    // Await it: it ends when the video has.
    static Routine Play(std::string file, Color background, FullScreenMovieControlMode controlMode,
                        FullScreenMovieScalingMode scalingMode);

    // Where video files are looked up; empty (the default) is the content's StreamingAssets folder.
    static std::string Folder();
    static void SetFolder(const std::string& folder);
    static float Length();
    static void SetLength(float seconds);
    // Videos played to the end and cancelled, for this process.
    static int PlayedCount();
    static int CancelledCount();
};
