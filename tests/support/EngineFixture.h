#pragma once
// The headless fixture every suite shares: a fresh deterministic engine with prefs in memory, a quiet
// console and a capture of every log line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/object/Debug.h"
#include "engine/object/Engine.h"

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Frames of 1/60 s.
    void Step(int frames = 1) { Engine::Step(frames); }
    void StepSeconds(float seconds) { Engine::StepSeconds(seconds); }
    bool Logged(const std::string& exactLine) const { return log->Contains(exactLine); }
    int LoggedCount(const std::string& exactLine) const { return log->Count(exactLine); }
    // Every captured line, one per row, for failure messages.
    std::string LogText() const;

    // Override before SetUp runs to change the engine's settings.
    virtual EngineConfig MakeConfig() const;

    std::unique_ptr<LogCapture> log;
};
