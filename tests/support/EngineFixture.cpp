/*
 * Gives each test an engine with a fixed frame length and seed, and keeps the log capture alive
 * around the engine's whole life.
 */
#include "EngineFixture.h"

#include "engine/object/Time.h"

EngineConfig EngineFixture::MakeConfig() const {
    EngineConfig c;
    c.deterministic = true;
    c.frameDelta = 1.0f / 60.0f;
    c.inMemoryPrefs = true;
    c.randomSeed = 12345;
    return c;
}

void EngineFixture::SetUp() {
    Debug::SetConsoleEnabled(false);
    log = std::make_unique<LogCapture>();
    Engine::Init(MakeConfig());
    Time::SetTimeScale(1.0f);
}

void EngineFixture::TearDown() {
    // Shut down before the capture goes, so closing lines still have somewhere to land.
    Engine::Shutdown();
    log.reset();
    Debug::SetConsoleEnabled(true);
}

std::string EngineFixture::LogText() const {
    std::string out;
    for (auto& l : log->Lines()) out += l + "\n";
    return out;
}
