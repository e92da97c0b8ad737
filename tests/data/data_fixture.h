#pragma once
// The engine fixture plus what these suites change process-wide: the content root, the device memory,
// the settings panel's links.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "data/SettingsPanel.h"
#include "engine/object/Application.h"
#include "support/EngineFixture.h"

class DataTest : public EngineFixture {
protected:
    void TearDown() override {
        SettingsPanel::links() = {};
        Application::SetSystemMemorySize(0);  // back to the real value
        EngineFixture::TearDown();
        if (savedContentDir) setenv("BRIMOR_CONTENT_DIR", savedContentDir->c_str(), 1);
        if (!tempContent.empty()) std::filesystem::remove_all(tempContent);
    }

    // Points the content root at an empty folder of this test's own; returns its Resources folder.
    std::filesystem::path UseEmptyContent() {
        const char* current = std::getenv("BRIMOR_CONTENT_DIR");
        savedContentDir = current ? current : "";
        tempContent = std::filesystem::temp_directory_path() /
                      ("brimor-data-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(tempContent);
        std::filesystem::create_directories(tempContent / "Resources");
        setenv("BRIMOR_CONTENT_DIR", tempContent.c_str(), 1);
        return tempContent / "Resources";
    }

    static void WriteFile(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    std::optional<std::string> savedContentDir;
    std::filesystem::path tempContent;
};
