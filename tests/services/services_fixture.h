#pragma once
// Headless engine with a data folder of its own, the analytics and push SDKs back at their start
// settings, and a stepped clock for event timestamps.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/object/Application.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/PushSdk.h"
#include "support/EngineFixture.h"

class ServicesTest : public EngineFixture {
protected:
    static constexpr std::int64_t kEpochMs = 1700000000000;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir =
            std::filesystem::path(::testing::TempDir()) / ("brimor-services-" + std::string(info->test_suite_name()) +
                                                           "-" + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        Application::SetPersistentDataPath(dataDir.string());
        EngineFixture::SetUp();
        AnalyticsSdk::Reset();
        PushSdk::Reset();
        AnalyticsSdk::SetClock([this] { return kEpochMs + ticks++; });
    }
    void TearDown() override {
        EngineFixture::TearDown();
        AnalyticsSdk::Reset();
        PushSdk::Reset();
        Application::SetPersistentDataPath("");
        std::filesystem::remove_all(dataDir);
    }

    // The events file, one entry per line.
    std::vector<std::string> EventLines() const {
        std::vector<std::string> lines;
        std::ifstream in(AnalyticsSdk::EventsFilePath());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Steps past the readiness delay, joins the SDK's answer and lets the main thread run what it queued.
    void AnswerReadiness() {
        StepSeconds(AnalyticsSdk::CheckDelay());
        Step();
        AnalyticsSdk::WaitForAnswers();
        Step();
    }

    std::filesystem::path dataDir;
    std::int64_t ticks = 0;
};
