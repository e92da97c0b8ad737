// Delivered content: the boot's failure screen and retry, the loader's pack queue and its streaming-assets
// path, the registry, and the delivery stand-in itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/Translator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/PlayerPrefs.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "launch_fixture.h"
#include "scenes/GameAssetManager.h"
#include "scenes/LoadingAssetPacks.h"
#include "scenes/SplashScreen.h"

namespace fs = std::filesystem;
using namespace launch;

namespace {

// Creates the missing parent folders first, as a stream cannot. Binary mode keeps PNG bytes
// unchanged on platforms that translate line ends, and the temporary stream closes at the end of
// its statement, so the file is complete on return.
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The string is only a container for bytes and may hold zeros, so callers must pass its size along
// and not treat it as C text. The chosen size can be read back from the loaded sprite, which shows
// that this image was decoded.
std::string PngBytes(int w, int h) {
    Texture2D texture(w, h);
    const auto bytes = texture.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

// A bundle folder holding one sprite.
void WriteBundle(const fs::path& folder, const std::string& name, const std::string& sprite) {
    // Name maps_a with sprite Sprites/A.png gives
    // {"name":"maps_a","scenes":[],"assets":[{"name":"Sprites/A.png","file":"image.png","type":"Sprite"}]}.
    // Both values are pasted in without escaping, so they must not hold quotes or backslashes.
    WriteFile(folder / "bundle.json", R"({"name":")" + name + R"(","scenes":[],"assets":[{"name":")" + sprite +
                                          R"(","file":"image.png","type":"Sprite"}]})");
    WriteFile(folder / "image.png", PngBytes(8, 4));
}

// A pack is a folder with pack.json and, beside it, a bundle folder of the same name: od_city
// becomes od_city/pack.json and od_city/od_city/bundle.json. Its one sprite is named after the
// pack too, so a test can tell from the sprite which pack was loaded.
void WritePack(const fs::path& packs, const std::string& name, const std::string& mode, float downloadSeconds = 0.0f) {
    WriteFile(packs / name / "pack.json",
              R"({"deliveryMode":")" + mode + R"(","downloadSeconds":)" + std::to_string(downloadSeconds) + "}");
    WriteBundle(packs / name / name, name, "Sprites/" + name + ".png");
}

// Position of the first line equal to `line` at or after `from`, -1 when none.
int IndexOf(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
    // A `from` of -1, the result of an earlier miss, is raised to 0 before the cast, which would
    // otherwise turn it into a huge index.
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < lines.size(); ++i)
        if (lines[i] == line) return static_cast<int>(i);
    return -1;
}

}  // namespace

// ---- through the boot ---------------------------------------------------------------------------------

class ContentFailureTest : public LaunchFixture {};

TEST_F(ContentFailureTest, UndeliveredPackShowsTheFailureInArabicAndRetryLoadsTheGame) {
    // A stored First-Run skips the language question, and language 1 is Arabic, so the failure
    // texts must come out translated.
    PlayerPrefs::SetInt("First-Run", 0);
    PlayerPrefs::SetInt("SelectedLanguage", 1);
    // One failure hits the retrieval of ui_sprites alone; scene_garage still arrives in the same
    // try. Without a code given, the failure is reported as NetworkError.
    AssetPackDelivery::FailNextRetrievals(1);
    Launch();
    ASSERT_TRUE(StepUntil(LoadingScreen::IsShowingError, 5.0f)) << LogText();

    EXPECT_TRUE(Logged("Couldn't load bundle ui_sprites : NetworkError")) << LogText();
    EXPECT_TRUE(Logged("Error loading assets"));
    EXPECT_FALSE(LoadingAssetPacks::LoadingComplete());
    EXPECT_TRUE(LoadingScreen::IsOpen());
    // The curtain stays open, but the error takes the place of the percentage.
    EXPECT_EQ(CounterText(), "");
    const std::string message = UI::Find(std::string(kErrorPanel) + "/Message")->GetComponent<Text>()->text();
    EXPECT_EQ(message, Translator::Get("Content-Load-Failed-Msg"));
    EXPECT_NE(message, Translator::GetRaw("Content-Load-Failed-Msg")) << "shaped for display";
    EXPECT_EQ(UI::Find(std::string(kErrorPanel) + "/Title")->GetComponent<Text>()->text(),
              Translator::Get("ContentLoadFailed"));
    EXPECT_EQ(UI::Find(std::string(kRetryButton) + "/Text")->GetComponent<Text>()->text(), Translator::Get("Retry"));

    // Nothing goes on behind the message.
    StepSeconds(3.0f);
    EXPECT_TRUE(LoadingScreen::IsShowingError());
    EXPECT_FALSE(Loaded(GameScenes::MainMenu));
    // The profile does not depend on the content: it is loaded although the boot has stopped at
    // the failure.
    EXPECT_TRUE(SplashScreen::HasLoadedProfile());

    ASSERT_TRUE(UI::Press(kRetryButton));
    // Checked without a step in between: the press itself takes the error away.
    EXPECT_FALSE(LoadingScreen::IsShowingError());
    ASSERT_TRUE(StepUntil(GarageUp, 10.0f)) << LogText();
    EXPECT_TRUE(LoadingAssetPacks::LoadingComplete());
    GameAssetManager* assets = GameAssetManager::Find();
    ASSERT_NE(assets, nullptr);
    EXPECT_NE(assets->GetAssetBundleForName("ui_sprites"), nullptr);
    EXPECT_NE(assets->GetAssetBundleForName("scene_garage"), nullptr);
    EXPECT_NE(assets->GetSpriteAsset("Sprites/Loading-Background.png"), nullptr);
    // The bundle delivered by the failed try is kept, not asked for again.
    EXPECT_EQ(LoggedCount("LoadAssetBundlesFromAssetPacks :scene_garage"), 2);
    // Each of the two tries logs its line for scene_garage, but there is no duplicate warning, so
    // the second try did not register the bundle again.
    EXPECT_FALSE(Logged("[GameAssetManager] An asset bundle is already registered under scene_garage"));
    EXPECT_NE(GameObject::Find("Garage/Turntable"), nullptr);
}

// ---- the loader on its own ---------------------------------------------------------------------------

class ContentLoaderTest : public EngineFixture {
protected:
    // The folder carries the test's name, so tests do not share files, and it is emptied first in
    // case an interrupted run left some behind. The delivery state is static and outlives a test,
    // hence the reset here as well as in TearDown.
    void SetUp() override {
        EngineFixture::SetUp();
        root = fs::temp_directory_path() /
               ("brimor-content-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        AssetPackDelivery::Reset();
    }
    // The engine comes down first, so nothing is stepping any more when the delivery state is
    // reset and the files are deleted.
    void TearDown() override {
        EngineFixture::TearDown();
        AssetPackDelivery::Reset();
        fs::remove_all(root);
    }
    // Only sets things up: the tests fill in the name lists and paths after this returns, which
    // works because loading starts with a later Step. Call no Step before those fields are set.
    // The manager is kept in the fixture so that tests can reach the registry.
    LoadingAssetPacks* MakeLoader(bool usingAssetPacks) {
        manager = GameObject::Create(GameAssetManager::kObjectName)->AddComponent<GameAssetManager>();
        auto* loader = GameObject::Create("LoadingAssetPacks")->AddComponent<LoadingAssetPacks>();
        loader->usingAssetPacks = usingAssetPacks;
        loader->gameAssetManager = manager;
        return loader;
    }
    // Returns true for a failed load as well as for a complete one, so a caller has to check which
    // of the two it got. A step counts as 1/60 s.
    bool StepUntilDone(LoadingAssetPacks* loader, float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) {
            if (LoadingAssetPacks::LoadingComplete() || loader->HasFailed()) return true;
            Step();
        }
        return false;
    }

    fs::path root;
    GameAssetManager* manager = nullptr;
};

// Five packs are listed and three are loaded: ff_sprites although it is not downloaded yet,
// it_garage because it is on the device, and od_harbor because it is marked as downloaded.
// it_removed and od_city are passed over without an error.
TEST_F(ContentLoaderTest, PackQueueTakesEveryFastFollowPackAndOnlyTheOthersOnTheDevice) {
    const fs::path packs = root / "AssetPacks";
    WritePack(packs, "ff_sprites", "fast-follow", 0.5f);
    WritePack(packs, "it_garage", "install-time");
    WritePack(packs, "it_removed", "install-time");
    WritePack(packs, "od_city", "on-demand");
    WritePack(packs, "od_harbor", "on-demand");
    AssetPackDelivery::SetPacksFolder(packs.string());
    // An install-time pack counts as downloaded unless told otherwise and an on-demand pack does
    // not, so each mode needs one pack switched to the opposite state.
    AssetPackDelivery::SetDownloaded("it_removed", false);
    AssetPackDelivery::SetDownloaded("od_harbor", true);

    LoadingAssetPacks* loader = MakeLoader(true);
    // The lists name every pack, on the device or not; leaving out the absent ones is the loader's
    // work and is what this test checks.
    manager->installtimeAssetPackNameList = AssetPackDelivery::GetPackNames(AssetPackDeliveryMode::InstallTime);
    manager->fastfollowAssetPackNameList = AssetPackDelivery::GetPackNames(AssetPackDeliveryMode::FastFollow);
    manager->ondemandAssetPackNameList = AssetPackDelivery::GetPackNames(AssetPackDeliveryMode::OnDemand);
    EXPECT_FALSE(AssetPackDelivery::IsPackDownloaded("ff_sprites"));
    const float started = Time::unscaledTime();
    ASSERT_TRUE(StepUntilDone(loader, 5.0f));
    ASSERT_TRUE(LoadingAssetPacks::LoadingComplete()) << LogText();
    EXPECT_GE(Time::unscaledTime() - started, 0.5f) << "the fast-follow pack was downloaded first";
    EXPECT_TRUE(AssetPackDelivery::IsPackDownloaded("ff_sprites"));

    const auto lines = log->Lines();
    // If this first line is missing, `at` is -1 and the search below simply starts at the top of
    // the log.
    int at = IndexOf(lines, "Loading AssetBundles");
    for (const char* line :
         {"Start LoadingAssetBundlesFromAssetPacks :5", "Finished LoadingAssetBundlesFromAssetPacks :3",
          "LoadAssetBundlesFromAssetPacks :ff_sprites", "LoadAssetBundlesFromAssetPacks :it_garage",
          "LoadAssetBundlesFromAssetPacks :od_harbor", "Loading discrete pack", "Loading assets",
          "StartLoadingAssets:Start", "StartLoadingAssets:3", "StartLoadingAssets:Finished",
          "Asset Load Progress: 3 / 3 = 1", "All assets loaded", "Loading complete"}) {
        // The search begins at the last line found and the check asks for a later one. That works
        // because no expected line equals the one before it. In the list, 5 is the number of packs
        // named and 3 the number queued.
        const int next = IndexOf(lines, line, at);
        EXPECT_GT(next, at) << line << "\n" << LogText();
        // After a miss `next` is -1; keeping the larger value lets the remaining lines still be
        // checked from the last one found.
        at = std::max(at, next);
    }
    EXPECT_FALSE(Logged("LoadAssetBundlesFromAssetPacks :it_removed"));
    EXPECT_FALSE(Logged("LoadAssetBundlesFromAssetPacks :od_city"));
    EXPECT_EQ(manager->assetBundles.size(), 3u);
    Sprite* sprite = manager->GetSpriteAsset("Sprites/od_harbor.png");
    ASSERT_NE(sprite, nullptr);
    // 8 is the width of the image WriteBundle stores, so the sprite really comes from the pack's
    // file.
    EXPECT_FLOAT_EQ(sprite->rect().width, 8.0f);
    // Completion is announced once, not again on each frame after it.
    EXPECT_EQ(LoggedCount("All assets loaded"), 1);
    EXPECT_EQ(LoggedCount("Loading complete"), 1);
}

TEST_F(ContentLoaderTest, StreamingAssetsFetchErrorStaysInErrorUntilARetryFindsEverything) {
    const fs::path streaming = root / "StreamingAssets";
    WriteBundle(streaming / "maps_a", "maps_a", "Sprites/A.png");
    WriteFile(streaming / "Loose.png", PngBytes(4, 4));
    LoadingAssetPacks* loader = MakeLoader(false);
    loader->streamingAssetsPath = streaming.string();
    // maps_b is listed but has no folder yet, so the first try gets one bundle of two and logs a
    // progress of 1 / 2 = 0.5.
    manager->installtimeAssetPackNameList = {"maps_a", "maps_b"};
    manager->discreteAssetNameList = {"Loose.png"};

    ASSERT_TRUE(StepUntilDone(loader, 2.0f));
    EXPECT_TRUE(loader->HasFailed());
    EXPECT_EQ(loader->CurrentStateText(), "Error loading assets");
    // The error state reports 0, although half of the bundles had been loaded.
    EXPECT_FLOAT_EQ(loader->LoadingPercent(), 0.0f);
    EXPECT_TRUE(Logged("Loaded asset bundle: maps_a"));
    EXPECT_TRUE(Logged("AssetBundleLoad Progress: 1 / 2 = 0.5"));
    StepSeconds(1.0f);
    EXPECT_FALSE(LoadingAssetPacks::LoadingComplete()) << "an error is not completion";

    // Supplying the missing bundle between the tries is all that changes; the retry has to succeed
    // on the same loader and manager.
    WriteBundle(streaming / "maps_b", "maps_b", "Sprites/B.png");
    // The first call leaves the error state at once, so a second call is refused even though no
    // frame has passed.
    ASSERT_TRUE(loader->RetryLoading());
    EXPECT_FALSE(loader->RetryLoading()) << "only from the error state";
    // StepUntilDone would also stop at a new failure; this loop waits for completion alone, for at
    // most 120 frames, or 2 s.
    for (int i = 0; i < 120 && !LoadingAssetPacks::LoadingComplete(); ++i) Step();
    ASSERT_TRUE(LoadingAssetPacks::LoadingComplete()) << LogText();
    EXPECT_TRUE(Logged("All asset bundles loaded"));
    EXPECT_EQ(LoggedCount("Loaded asset bundle: maps_a"), 1) << "kept from the first try";
    EXPECT_NE(manager->GetSpriteAsset("Loose.png"), nullptr);
    EXPECT_NE(manager->GetSpriteAsset("Sprites/B.png"), nullptr);
    EXPECT_FLOAT_EQ(loader->LoadingPercent(), 1.0f);
}

TEST_F(ContentLoaderTest, RegistryKeepsTheFirstEntryOfANameAndAnnouncesEverySprite) {
    manager = GameObject::Create(GameAssetManager::kObjectName)->AddComponent<GameAssetManager>();
    EXPECT_EQ(GameAssetManager::Find(), manager);
    manager->installtimeAssetPackNameList = {"a"};
    manager->fastfollowAssetPackNameList = {"b"};
    manager->ondemandAssetPackNameList = {"c"};
    // The pack of loose assets is kept apart from the three lists: it is missing from the names
    // below, which follow the order install-time, fast-follow, on-demand.
    manager->discreteAssetPackName = "loose";
    EXPECT_EQ(manager->GetAssetPackNameList(), (std::vector<std::string>{"a", "b", "c"}));
    // Each listed pack holds one bundle of its own name, so both lists are equal; "loose" is no
    // such pack.
    EXPECT_EQ(manager->GetAssetBundleNameList(), manager->GetAssetPackNameList());
    EXPECT_TRUE(manager->IsSingleAssetBundleAssetPack("a"));
    EXPECT_FALSE(manager->IsSingleAssetBundleAssetPack("loose"));

    WriteBundle(root / "one", "one", "S.png");
    WriteBundle(root / "two", "two", "S.png");
    AssetBundle* one = AssetBundle::LoadFromFile((root / "one").string());
    AssetBundle* two = AssetBundle::LoadFromFile((root / "two").string());
    ASSERT_TRUE(one && two);
    // The key is the name passed in, not the bundle's own: `one` is found under scene_desert. The
    // second add under that key is refused and the first bundle stays.
    EXPECT_TRUE(manager->AddAssetBundle("scene_desert", one));
    EXPECT_FALSE(manager->AddAssetBundle("scene_desert", two));
    EXPECT_TRUE(Logged("[GameAssetManager] An asset bundle is already registered under scene_desert"));
    EXPECT_EQ(manager->GetAssetBundleForName("scene_desert"), one);
    EXPECT_EQ(manager->GetAssetBundleForName("scene_harbor"), nullptr);

    // Counts the announcements of both adds below: the accepted one raises it to 1 and the refused
    // one must leave it there.
    int announced = 0;
    manager->newSpriteEvent.AddListener([&] { ++announced; });
    const std::string png = PngBytes(10, 6);
    auto sprite = GameAssetManager::GenerateSpriteFromRawImage(
        std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->rect().width, 10.0f);
    EXPECT_FLOAT_EQ(sprite->rect().height, 6.0f);
    // The pivot is the centre of the image, and 100 pixels make one unit, so this 10 by 6 image
    // measures 0.1 by 0.06 units.
    EXPECT_FLOAT_EQ(sprite->normalizedPivot().x, 0.5f);
    EXPECT_FLOAT_EQ(sprite->normalizedPivot().y, 0.5f);
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 100.0f);
    // Taken before the move below empties `sprite`; it is needed later to show that the registry
    // still returns this very object.
    Sprite* kept = sprite.get();
    EXPECT_TRUE(manager->AddSpriteAsset("Sprites/Logo.png", std::move(sprite)));
    auto other = GameAssetManager::GenerateSpriteFromRawImage(
        std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
    // Passed as a plain pointer, so `other` goes on holding the refused sprite.
    EXPECT_FALSE(manager->AddSpriteAsset("Sprites/Logo.png", other.get()));
    EXPECT_TRUE(Logged("[GameAssetManager] A sprite is already registered under Sprites/Logo.png"));
    EXPECT_EQ(manager->GetSpriteAsset("Sprites/Logo.png"), kept);
    EXPECT_EQ(announced, 1);

    // Bytes that cannot be decoded give null, which callers have to check before registering a
    // sprite.
    const std::string junk = "not an image";
    EXPECT_EQ(GameAssetManager::GenerateSpriteFromRawImage(
                  std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(junk.data()), junk.size())),
              nullptr);
}

// ---- the delivery stand-in -------------------------------------------------------------------------

class AssetPackDeliveryTest : public EngineFixture {
protected:
    // Pack folder, download marks and injected failures are static, so each test starts from a
    // reset state and leaves one behind.
    void SetUp() override {
        EngineFixture::SetUp();
        AssetPackDelivery::Reset();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        AssetPackDelivery::Reset();
    }
    // Steps until the request is done and reports the number of frames through `frames`. The limit
    // of 600 keeps a stuck request from hanging the test; the request then comes back unfinished,
    // so check isDone before using it.
    AssetBundlePackRequest Finish(const std::string& pack, int& frames) {
        AssetBundlePackRequest r = AssetPackDelivery::RetrieveAssetBundleAsync(pack);
        frames = 0;
        while (!r.isDone() && frames < 600) {
            Step();
            ++frames;
        }
        return r;
    }
};

TEST_F(AssetPackDeliveryTest, ShippedPacksAreDeliveredByModeAndFailuresAreReportedByCode) {
    // No packs folder is set here, so these checks read the packs shipped with the game; adding or
    // renaming one means changing the expected names.
    EXPECT_EQ(AssetPackDelivery::GetPackNames(AssetPackDeliveryMode::InstallTime),
              (std::vector<std::string>{"scene_garage"}));
    EXPECT_EQ(AssetPackDelivery::GetPackNames(AssetPackDeliveryMode::FastFollow),
              (std::vector<std::string>{"ui_sprites"}));
    EXPECT_TRUE(AssetPackDelivery::IsPackDownloaded("scene_garage"));
    EXPECT_FALSE(AssetPackDelivery::IsPackDownloaded("ui_sprites"));
    // An unknown pack just counts as not downloaded; the error comes only when it is retrieved, as
    // in the first case below.
    EXPECT_FALSE(AssetPackDelivery::IsPackDownloaded("no_such_pack"));

    struct Case {
        const char* pack;
        // With 0 failures nothing is injected and the next field goes unused.
        int failures;
        AssetDeliveryErrorCode injected;
        AssetDeliveryErrorCode expected;
        // A lower bound: 0.4 s at 60 frames a second is 24 frames, and one more for loading the
        // bundle makes the 25 of ui_sprites.
        int minFrames;
    };
    const Case cases[] = {
        {"no_such_pack", 0, AssetDeliveryErrorCode::NoError, AssetDeliveryErrorCode::BundleUnavailable, 1},
        {"scene_garage", 1, AssetDeliveryErrorCode::InsufficientStorage, AssetDeliveryErrorCode::InsufficientStorage,
         1},
        {"scene_garage", 0, AssetDeliveryErrorCode::NoError, AssetDeliveryErrorCode::NoError, 1},
        // 0.4 s of download, then the bundle loads in the next frame.
        {"ui_sprites", 0, AssetDeliveryErrorCode::NoError, AssetDeliveryErrorCode::NoError, 25},
    };
    // The cases share the delivery state, so their order counts: the failure injected for
    // scene_garage must be used up by that case, or the next one, which expects success, would
    // fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        if (c.failures) AssetPackDelivery::FailNextRetrievals(c.failures, c.injected);
        int frames = 0;
        AssetBundlePackRequest r = Finish(c.pack, frames);
        ASSERT_TRUE(r.isDone());
        EXPECT_EQ(r.error(), c.expected) << ToString(r.error());
        EXPECT_GE(frames, c.minFrames);
        // A request carries a bundle exactly when it has no error, so a failed one must return
        // null.
        EXPECT_EQ(r.assetBundle() != nullptr, c.expected == AssetDeliveryErrorCode::NoError);
        EXPECT_EQ(r.status(), c.expected == AssetDeliveryErrorCode::NoError ? AssetDeliveryStatus::Loaded
                                                                            : AssetDeliveryStatus::Failed);
    }
    EXPECT_EQ(AssetPackDelivery::PendingFailures(), 0);
    // It was not downloaded at the start of the test; retrieving the pack is what changed that.
    EXPECT_TRUE(AssetPackDelivery::IsPackDownloaded("ui_sprites"));

    // Asking again hands out the bundle already loaded from that folder.
    int frames = 0;
    AssetBundlePackRequest first = Finish("scene_garage", frames);
    AssetBundlePackRequest again = Finish("scene_garage", frames);
    EXPECT_EQ(again.assetBundle(), first.assetBundle());
    // The second request still takes one frame to finish, although the bundle is already loaded.
    EXPECT_EQ(frames, 1);
    // This text is what the loader's log line ends with, so renaming it would also break the check
    // in the boot test above.
    EXPECT_EQ(std::string(ToString(AssetDeliveryErrorCode::NetworkError)), "NetworkError");
}
