#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/object/Debug.h"
#include "engine/object/Prefab.h"
#include "engine/object/Ref.h"
#include "engine/object/ScriptableObject.h"

namespace fs = std::filesystem;

namespace restest {

// The field macro names the members that the JSON reader fills, so the names here must match the
// keys in the test files.
struct CarInfo {
    std::string Id;
    int Price = 0;
    BRIMOR_FIELDS(CarInfo, Id, Price)
};

class GameCars : public ScriptableObject {
public:
    std::vector<CarInfo> CarList;
    // The non-zero default lets a test tell a key that was absent from one that was read.
    int Version = 1;
    BRIMOR_FIELDS(GameCars, CarList, Version)
};

// Stands in for a render type whose loader another layer registers.
class FakeSprite : public Object {
public:
    // The full path of the file the loader found, extension included.
    std::string from;
};

// No loader is ever registered for this type, which is what the error case needs.
class Unknown : public Object {};

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/brimor-res-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // An optional keeps "was not set" apart from "was set to an empty string", so that
        // TearDown can restore either.
        if (const char* old = std::getenv("BRIMOR_CONTENT_DIR")) oldContentDir = old;
        setenv("BRIMOR_CONTENT_DIR", root.c_str(), 1);
        // The lambda captures the fixture, so it must not stay registered after the test; TearDown
        // replaces it with null.
        Resources::RegisterLoader(typeid(FakeSprite), [this](const std::string& path) -> std::unique_ptr<Object> {
            loaderCalls.push_back(path);
            // Tries the path as given, then with .png. Finding nothing returns null without
            // logging, which counts as an ordinary miss.
            auto file = Resources::FindFile(path, {"", ".png"});
            if (!file) return nullptr;
            auto sprite = std::make_unique<FakeSprite>();
            sprite->from = *file;
            return sprite;
        });
    }
    void TearDown() override {
        // Cached objects would otherwise carry over into the next test, where the same path means
        // a different file.
        Resources::UnloadAll();
        Resources::RegisterLoader(typeid(FakeSprite), nullptr);
        Resources::SetContentRoot("");
        if (oldContentDir)
            setenv("BRIMOR_CONTENT_DIR", oldContentDir->c_str(), 1);
        else
            unsetenv("BRIMOR_CONTENT_DIR");
        // With an error code remove_all does not throw on a file system error, so clean-up cannot
        // end the test run.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Write(const std::string& rel, const std::string& content) {
        fs::path p = fs::path(root) / rel;
        // Makes the missing parent folders first. The stream truncates, so a second Write to the
        // same path replaces the old content.
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    // Messages in the order they were logged. Lower levels are left out, so tests that demand full
    // silence look at the log entries themselves.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const LogEntry& e : log.Entries())
            if (e.level == LogLevel::Error) out.push_back(e.message);
        return out;
    }

    std::string root;
    std::optional<std::string> oldContentDir;
    std::vector<std::string> loaderCalls;
    LogCapture log;
};

TEST_F(ResourcesTest, DataAssetIsReadOnceAndCachedUntilUnloadAll) {
    Write("Resources/Game-Cars.json",
          R"({"CarList":[{"Id":"Hyundai_Sonata","Price":0},{"Id":"Range_Rover_16","Price":50000}]})");

    GameCars* cars = Resources::Load<GameCars>("Game-Cars");
    ASSERT_NE(cars, nullptr);
    ASSERT_EQ(cars->CarList.size(), 2u);
    EXPECT_EQ(cars->CarList[1].Id, "Range_Rover_16");
    EXPECT_EQ(cars->CarList[1].Price, 50000);
    EXPECT_EQ(cars->Version, 1);  // absent: the constructor's value
    EXPECT_EQ(cars->name(), "Game-Cars");

    // The second load is the same object, not a new read of the file.
    Write("Resources/Game-Cars.json", R"({"CarList":[]})");
    EXPECT_EQ(Resources::Load<GameCars>("Game-Cars"), cars);
    EXPECT_EQ(cars->CarList.size(), 2u);

    // A Ref turns false when its object is destroyed. The raw pointer in cars gives no such sign
    // and must not be used after UnloadAll.
    Ref<GameCars> held = cars;
    Resources::UnloadAll();
    EXPECT_FALSE(held);
    GameCars* fresh = Resources::Load<GameCars>("Game-Cars");
    ASSERT_NE(fresh, nullptr);
    // The empty list comes from the rewritten file, which proves that it was read again.
    EXPECT_TRUE(fresh->CarList.empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ResourcesTest, MissingAssetIsNullSilentlyAndLookedForAgain) {
    EXPECT_EQ(Resources::Load<GameCars>("Game-Cars"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("Game-Cars"), nullptr);
    EXPECT_FALSE(Resources::LoadText("Game-Cars"));
    EXPECT_TRUE(log.Entries().empty());

    // The failed lookups above must not have been cached: once the file appears, the same path
    // loads.
    Write("Resources/Game-Cars.json", R"({"Version":3})");
    GameCars* cars = Resources::Load<GameCars>("Game-Cars");
    ASSERT_NE(cars, nullptr);
    EXPECT_EQ(cars->Version, 3);
}

TEST_F(ResourcesTest, MalformedDataAssetLogsItsPath) {
    // The list and the outer object are never closed.
    Write("Resources/Data/Broken.json", R"({"CarList":[{"Id":"x"})");
    EXPECT_EQ(Resources::Load<GameCars>("Data/Broken"), nullptr);
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // rfind with start 0 matches only at the beginning, so this is a prefix test; the byte offset
    // that follows is left open.
    EXPECT_EQ(errors[0].rfind("[Resources] Cannot read data asset 'Data/Broken': Invalid JSON at byte ", 0), 0u)
        << errors[0];
}

TEST_F(ResourcesTest, TextTriesTheExtensionsInOrder) {
    // The order is the bare name, then .json, then .txt: "a" exists bare and as JSON and gives
    // "bare", "b" has both extensions and gives "json".
    Write("Resources/a", "bare");
    Write("Resources/a.json", "json");
    Write("Resources/b.json", "json");
    Write("Resources/b.txt", "txt");
    Write("Resources/c.txt", "txt");
    // A UTF-8 byte order mark. The literal is split because the d and e of "deep" are hex digits
    // and would be read as part of the last escape.
    Write("Resources/Deep/Er/d.txt",
          "\xEF\xBB\xBF"
          "deep");
    fs::create_directories(fs::path(root) / "Resources/e");  // a folder is not a file
    Write("Resources/e.txt", "e");

    EXPECT_EQ(Resources::LoadText("a"), "bare");
    EXPECT_EQ(Resources::LoadText("b"), "json");
    EXPECT_EQ(Resources::LoadText("c"), "txt");
    EXPECT_EQ(Resources::LoadText("Deep/Er/d"), "deep");
    EXPECT_EQ(Resources::LoadText("e"), "e");

    // The length is given because the first byte is zero and would end the string at once.
    Write("Resources/Bin/blob.bytes", std::string("\0\1\2", 3));
    TextAsset* blob = Resources::Load<TextAsset>("Bin/blob");
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->dataSize(), 3u);
    EXPECT_EQ(blob->bytes()[2], 2);
    TextAsset* deep = Resources::Load<TextAsset>("Deep/Er/d");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->text(), "deep");
    // text() drops the byte order mark, while dataSize() counts the raw file: 3 + 4 = 7 bytes.
    EXPECT_EQ(deep->dataSize(), 7u);
}

TEST_F(ResourcesTest, PathsLeavingResourcesAreRefused) {
    // The file really exists outside Resources, so a null below comes from the refusal and not
    // from a missing file.
    Write("secret.json", R"({"Version":666})");
    Write("Resources/Game-Cars.json", R"({"Version":2})");
    // The list also has an absolute path, backslashes used as separators, and "Data/..", which
    // would not even leave the folder: a whole ".." part is enough to be refused.
    const std::string outside = root + "/secret";
    for (const std::string& path :
         {std::string("../secret"), std::string("Data/../../secret"), std::string("..\\secret"), outside,
          std::string("\\secret"), std::string("Data/..")}) {
        SCOPED_TRACE(path);
        log.Clear();
        EXPECT_FALSE(Resources::LoadText(path));
        EXPECT_EQ(Resources::Load<GameCars>(path), nullptr);
        EXPECT_EQ(Resources::Load<TextAsset>(path), nullptr);
        const std::string line =
            "[Resources] Refused path '" + path + "': resource paths must stay inside the Resources folder.";
        // One line for each of the three calls above, so neither the text nor the typed loads skip
        // the check.
        EXPECT_EQ(log.Count(line), 3) << log.Lines().size();
    }
    // Dots inside a name are fine.
    Write("Resources/v1..2.json", R"({"Version":12})");
    ASSERT_NE(Resources::Load<GameCars>("v1..2"), nullptr);
}

TEST_F(ResourcesTest, ContentRootOrder) {
    // Three sources, strongest first: the environment variable, the root set in code, the default
    // built into the program. Each step below removes the strongest one left.
    Resources::SetContentRoot("/given/root");
    EXPECT_EQ(Resources::ContentRoot(), root);  // the environment wins
    unsetenv("BRIMOR_CONTENT_DIR");
    EXPECT_EQ(Resources::ContentRoot(), "/given/root");
    EXPECT_EQ(Resources::ResourcesFolder(), "/given/root/Resources");
    EXPECT_EQ(Resources::StreamingAssetsFolder(), "/given/root/StreamingAssets");
    EXPECT_EQ(Resources::AssetPacksFolder(), "/given/root/AssetPacks");
    // An empty string takes back the root set in code and brings the default into view.
    Resources::SetContentRoot("");
    EXPECT_EQ(Resources::ContentRoot(), BRIMOR_SOURCE_CONTENT_DIR);
    setenv("BRIMOR_CONTENT_DIR", "", 1);  // set but empty counts as unset
    EXPECT_EQ(Resources::ContentRoot(), BRIMOR_SOURCE_CONTENT_DIR);
}

TEST_F(ResourcesTest, OtherTypesGoThroughTheirLoader) {
    Write("Resources/Sprites/Car.png", "png bytes");
    FakeSprite* car = Resources::Load<FakeSprite>("Sprites/Car");
    ASSERT_NE(car, nullptr);
    // The loader receives the full path without an extension and picks one itself through
    // FindFile.
    EXPECT_EQ(loaderCalls, std::vector<std::string>{root + "/Resources/Sprites/Car"});
    EXPECT_EQ(car->from, root + "/Resources/Sprites/Car.png");
    EXPECT_EQ(car->name(), "Car");
    EXPECT_EQ(Resources::Load<FakeSprite>("Sprites/Car"), car);
    // The second load came from the cache, so the loader ran just once.
    EXPECT_EQ(loaderCalls.size(), 1u);

    // Types are cached apart: the same path as a text asset is another object.
    EXPECT_EQ(Resources::Load<TextAsset>("Sprites/Car.png")->text(), "png bytes");

    // A loader that returns null is treated like a missing file, without an error.
    EXPECT_EQ(Resources::Load<FakeSprite>("Sprites/None"), nullptr);
    EXPECT_TRUE(Errors().empty());

    // A type with no loader is different: the file is there, but the call can never work, so an
    // error is logged with the type's full name.
    EXPECT_EQ(Resources::Load<Unknown>("Sprites/Car"), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "[Resources] No loader is registered for restest::Unknown: cannot load 'Sprites/Car'."});
}

TEST_F(ResourcesTest, PrefabsComeFromTheirRegistry) {
    // The factory can return null because Load hands back the registered prefab itself, and this
    // test does not create an instance from it.
    Prefab* registered = Prefab::Register("ResourcesTest/Tovel-Character", [] { return nullptr; });
    EXPECT_EQ(Resources::Load<Prefab>("ResourcesTest/Tovel-Character"), registered);
    EXPECT_EQ(Resources::Load<Prefab>("ResourcesTest/None"), nullptr);
}

TEST_F(ResourcesTest, LoadAllReadsAFolderInPathOrder) {
    Write("Resources/Sets/b.json", R"({"Version":2})");
    // Written after b.json, so the expected order 1, 2, 3 must come from sorting by path and not
    // from the order of creation.
    Write("Resources/Sets/a.json", R"({"Version":1})");
    Write("Resources/Sets/sub/c.json", R"({"Version":3})");
    // One malformed file costs one error and is left out; the others still load. The .md file is
    // ignored without an error, and x.json lies outside the requested folder.
    Write("Resources/Sets/broken.json", "{");
    Write("Resources/Sets/notes.md", "not an asset");
    Write("Resources/Other/x.json", R"({"Version":9})");

    std::vector<GameCars*> all = Resources::LoadAll<GameCars>("Sets");
    std::vector<int> versions;
    for (GameCars* g : all) versions.push_back(g->Version);
    EXPECT_EQ(versions, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Resources::Load<GameCars>("Sets/sub/c"), all[2]);  // same cache as Load
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Resources::LoadAll<GameCars>("Missing").empty());
}

// Adds a bundle folder with two scenes and four assets to the resource fixture. The base SetUp
// must run first, since it creates the root that Write and desertFolder depend on.
class BundleTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        // The manifest maps asset names to files, and the two need not look alike: "Tuning" stands
        // for data/tuning.json. No file is written for "Gone", which gives the tests a listed but
        // missing asset.
        Write("StreamingAssets/scene_desert/bundle.json", R"({
            "name": "scene_desert",
            "scenes": ["Assets/Scenes/Desert.unity", "Assets/Scenes/Desert-Night.unity"],
            "assets": [
                {"name": "Assets/Sprites/Car.png", "file": "Car.png", "type": "Sprite"},
                {"name": "Tuning", "file": "data/tuning.json", "type": "DataAsset"},
                {"name": "Notes", "file": "notes.txt", "type": "TextAsset"},
                {"name": "Gone", "file": "gone.txt", "type": "TextAsset"}
            ]})");
        Write("StreamingAssets/scene_desert/Car.png", "png");
        Write("StreamingAssets/scene_desert/data/tuning.json", R"({"Version":7})");
        Write("StreamingAssets/scene_desert/notes.txt", "sand");
        desertFolder = root + "/StreamingAssets/scene_desert";
    }
    std::string desertFolder;
};

TEST_F(BundleTest, NamesScenesAndAssets) {
    AssetBundle* b = AssetBundle::LoadFromFile(desertFolder);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name(), "scene_desert");
    EXPECT_EQ(b->GetAllAssetNames(), (std::vector<std::string>{"Assets/Sprites/Car.png", "Tuning", "Notes", "Gone"}));
    EXPECT_EQ(b->GetAllScenePaths(),
              (std::vector<std::string>{"Assets/Scenes/Desert.unity", "Assets/Scenes/Desert-Night.unity"}));
    EXPECT_TRUE(b->Contains("Tuning"));
    // Names are matched without regard to case but in full: the stem "Car" alone does not count.
    EXPECT_TRUE(b->Contains("assets/sprites/car.png"));
    EXPECT_FALSE(b->Contains("Car"));
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector<AssetBundle*>{b});

    GameCars* tuning = b->LoadAsset<GameCars>("Tuning");
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(tuning->Version, 7);
    // The second load gives the same object, as with Resources.
    EXPECT_EQ(b->LoadAsset<GameCars>("Tuning"), tuning);
    EXPECT_EQ(b->LoadAsset<TextAsset>("Notes")->text(), "sand");

    // The loader registered for Resources serves bundles too, and here the path it gets leads to
    // the bundle's own folder.
    FakeSprite* car = b->LoadAsset<FakeSprite>("assets/sprites/car.png");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->from, desertFolder + "/Car.png");
    EXPECT_EQ(car->name(), "Car");

    // Asking for a name the manifest lacks is a quiet miss. A listed name whose file is absent, as
    // with "Gone" below, means a broken bundle and is logged.
    EXPECT_EQ(b->LoadAsset<TextAsset>("NotListed"), nullptr);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(b->LoadAsset<TextAsset>("Gone"), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"[AssetBundle] Bundle 'scene_desert' lists 'Gone' but " +
                                                 desertFolder + "/gone.txt is missing."});
}

TEST_F(BundleTest, TheSameBundleCannotBeLoadedTwice) {
    AssetBundle* first = AssetBundle::LoadFromFile(desertFolder);
    ASSERT_NE(first, nullptr);

    // The same folder by another spelling, and another folder holding a bundle of the same name.
    Write("AssetPacks/pack/copy/bundle.json", R"({"name":"scene_desert"})");
    // Four ways to the same clash: the folder, its manifest file, the folder relative to the
    // content root, and a different folder whose manifest uses the same bundle name.
    for (const std::string& path : {desertFolder, desertFolder + "/bundle.json",
                                    std::string("StreamingAssets/scene_desert"), std::string("AssetPacks/pack/copy")}) {
        SCOPED_TRACE(path);
        log.Clear();
        EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr);
        // The message quotes the path just as the caller spelled it, not the resolved folder.
        EXPECT_EQ(Errors(), std::vector<std::string>{"[AssetBundle] The AssetBundle '" + path +
                                                     "' can't be loaded because another AssetBundle with the "
                                                     "same files is already loaded."});
    }
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);

    // Once unloaded it loads again; a bundle without a name takes its folder's.
    Ref<GameCars> tuning = first->LoadAsset<GameCars>("Tuning");
    // With false the bundle is released but the objects loaded from it live on; the same call with
    // true, further down, destroys them too.
    first->Unload(false);
    EXPECT_TRUE(tuning);  // kept: the objects were not unloaded
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    AssetBundle* again = AssetBundle::LoadFromFile("StreamingAssets/scene_desert");
    ASSERT_NE(again, nullptr);
    // An empty object is a valid manifest: no key is required, and the name falls back to the
    // folder's.
    Write("AssetPacks/pack/unnamed/bundle.json", "{}");
    AssetBundle* unnamed = AssetBundle::LoadFromFile("AssetPacks/pack/unnamed");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->name(), "unnamed");

    Ref<GameCars> second = again->LoadAsset<GameCars>("Tuning");
    again->Unload(true);
    EXPECT_FALSE(second);
    // The unnamed bundle is still loaded at this point, so this call has something to release.
    AssetBundle::UnloadAllAssetBundles(false);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    // No loaded bundle is left to release the first tuning object, so it goes when Resources drops
    // everything.
    Resources::UnloadAll();
    EXPECT_FALSE(tuning);  // orphans go at shutdown
}

TEST_F(BundleTest, MissingOrInvalidBundlesAreLogged) {
    Write("StreamingAssets/bad/bundle.json", R"({"name":"bad","assets":[)");
    // The file it points at exists, written by SetUp, so the refusal is about leaving the bundle
    // folder and not about a missing file.
    Write("StreamingAssets/escape/bundle.json", R"({"assets":[{"name":"x","file":"../scene_desert/notes.txt"}]})");
    Write("StreamingAssets/nofile/bundle.json", R"({"assets":[{"name":"x"}]})");

    EXPECT_EQ(AssetBundle::LoadFromFile("StreamingAssets/none"), nullptr);
    EXPECT_EQ(AssetBundle::LoadFromFile("StreamingAssets/bad"), nullptr);
    EXPECT_EQ(AssetBundle::LoadFromFile("StreamingAssets/escape"), nullptr);
    EXPECT_EQ(AssetBundle::LoadFromFile("StreamingAssets/nofile"), nullptr);
    // A bundle that fails to load must leave no entry behind, or a later attempt would be turned
    // away as a duplicate.
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());

    std::vector<std::string> errors = Errors();
    // One error for each failed load, in call order, which is why the index picks the case.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], "[AssetBundle] Unable to open bundle 'StreamingAssets/none': no " + root +
                             "/StreamingAssets/none/bundle.json");
    EXPECT_EQ(errors[1].rfind("[AssetBundle] Invalid bundle manifest '" + root +
                                  "/StreamingAssets/bad/bundle.json': Invalid JSON at byte ",
                              0),
              0u)
        << errors[1];
    // Assets are counted from 0. A path that leaves the folder and a missing file key share this
    // message, and a single bad entry refuses the whole bundle.
    const std::string needs = ": asset 0 needs a name and a file inside the bundle folder.";
    EXPECT_EQ(errors[2],
              "[AssetBundle] Invalid bundle manifest '" + root + "/StreamingAssets/escape/bundle.json'" + needs);
    EXPECT_EQ(errors[3],
              "[AssetBundle] Invalid bundle manifest '" + root + "/StreamingAssets/nofile/bundle.json'" + needs);
}

}  // namespace restest
