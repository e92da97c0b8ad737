#pragma once
// The engine fixture with the profile's static state, the save cipher and the prefs write seam reset
// around each test.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/assets/PlayerPrefs.h"
#include "profile/Encryption.h"
#include "profile/PlayerDataManager.h"
#include "support/EngineFixture.h"

class ProfileFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        PlayerDataManager::ResetState();
        Orvan::Encryption::UseBuildSettings();
    }
    void TearDown() override {
        PlayerPrefs::FailWritesForTest(0);
        PlayerDataManager::ResetState();
        Orvan::Encryption::UseBuildSettings();
        EngineFixture::TearDown();
    }
};

// A scratch folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/brimor-profile-XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// Points the content root at another folder while it lives.
class ContentRootOverride {
public:
    explicit ContentRootOverride(const std::string& root) {
        if (const char* old = std::getenv("BRIMOR_CONTENT_DIR")) previous = old;
        setenv("BRIMOR_CONTENT_DIR", root.c_str(), 1);
    }
    ~ContentRootOverride() {
        if (previous)
            setenv("BRIMOR_CONTENT_DIR", previous->c_str(), 1);
        else
            unsetenv("BRIMOR_CONTENT_DIR");
    }

private:
    std::optional<std::string> previous;
};
