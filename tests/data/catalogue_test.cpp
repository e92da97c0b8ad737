// The car catalogue, the shared resource paths and the loading of named data assets.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/GameCars.h"
#include "data/GameResources.h"
#include "data/NamedDataAsset.h"
#include "data/QualitySettingsBrimor.h"
#include "data/Translator.h"
#include "data_fixture.h"
#include "engine/assets/Resources.h"
#include "engine/object/Engine.h"

namespace {

// Checks the car catalogue and the other named data assets in three settings: the shipped content,
// a small GameCars object built in the test, and an empty content folder that files are added to.
// Instance loads an asset on demand and keeps it, while SetInstance puts a test's own object in
// its place until it is set back to null. Lookups by id go through that held object. Tests that
// need a fresh load restart the engine, which frees what was loaded.
class CatalogueTest : public DataTest {};

// A minimal entry whose path follows from the id: "A" gets "Cars/A". The other fields keep their
// defaults.
CarInfo Car(const std::string& id, int price) {
    CarInfo car;
    car.Id = id;
    car.Path = "Cars/" + id;
    car.Price = price;
    return car;
}

TEST_F(CatalogueTest, ShippedCatalogueLoadsOnceAndHoldsTheStarterCarsAndTheShop) {
    GameCars* cars = GameCars::Instance();
    ASSERT_NE(cars, nullptr) << LogText();
    // The second call has to return the same object, not load another.
    EXPECT_EQ(GameCars::Instance(), cars);
    EXPECT_EQ(cars->name(), "Game-Cars");

    // The cars a new profile owns, in the profile's order, each with a template.
    const std::vector<std::string> starters{"Hyundai_Sonata", "Toyota_Hilux_16", "Range_Rover_16"};
    for (size_t i = 0; i < starters.size(); ++i) {
        // Guards the index; the starters must be the first entries, in this order.
        ASSERT_GT(cars->CarList.size(), i);
        EXPECT_EQ(cars->CarList[i].Id, starters[i]);
        EXPECT_FALSE(cars->CarList[i].Path.empty());
    }
    std::set<std::string> ids;
    // The start values lie beyond the expected prices, so the first car replaces both; an empty
    // catalogue would fail the checks below.
    int minPrice = 1 << 30, maxPrice = -1, withSkins = 0;
    for (const CarInfo& car : cars->CarList) {
        // insert reports false in second when the id is already in the set.
        EXPECT_TRUE(ids.insert(car.Id).second) << "duplicate id " << car.Id;
        EXPECT_FALSE(car.PreviewImage.empty()) << car.Id;
        minPrice = std::min(minPrice, car.Price);
        maxPrice = std::max(maxPrice, car.Price);
        if (!car.Skins.empty()) ++withSkins;
        for (const Skin& skin : car.Skins) {
            EXPECT_FALSE(skin.SkinMaterial.empty()) << car.Id;
            EXPECT_GT(skin.Price.Price, 0) << car.Id;
        }
    }
    // Three starters and at least seven cars for the shop, so ten or more.
    EXPECT_GE(cars->CarList.size(), starters.size() + 7);
    EXPECT_EQ(minPrice, 0);
    EXPECT_EQ(maxPrice, 250000);
    EXPECT_GE(withSkins, 1);
}

// Integer division, with no minimum of one: 50000 / 1250 = 40, but 1249 and 1000 both give 0.
TEST_F(CatalogueTest, AdsPriceIsThePriceOver1250Truncated) {
    const std::vector<std::pair<int, int>> cases{{50000, 40}, {1000, 0}, {25000, 20},  {1249, 0},
                                                 {1250, 1},   {0, 0},    {250000, 200}};
    for (auto [price, ads] : cases) EXPECT_EQ(Car("X", price).AdsPrice(), ads) << price;
}

TEST_F(CatalogueTest, LookupsTakeTheFirstMatchAndGiveEmptyRecordsForUnknownIds) {
    GameCars cars;
    // Two entries share the id "A"; their prices tell which one a lookup found.
    cars.CarList = {Car("A", 100), Car("B", 200), Car("A", 300)};
    cars.CarList[1].ModificationLimits.RimSize = Orvan::SliderLimit(true, 16, 22);
    cars.CarList[1].IsPremium = true;
    // Registers the address of a local object, so it has to be withdrawn before the test ends.
    GameCars::SetInstance(&cars);

    EXPECT_EQ(GameCars::GetCarInfo("A").Price, 100);
    const CarInfo b = GameCars::GetCarInfo("B");
    EXPECT_TRUE(b.IsPremium);
    EXPECT_EQ(b.Path, "Cars/B");

    // An unknown id gives a default record by value, so callers test for an empty Id rather than
    // for null.
    const CarInfo none = GameCars::GetCarInfo("Unlisted");
    EXPECT_TRUE(none.Id.empty());
    EXPECT_TRUE(none.Path.empty());
    EXPECT_EQ(none.Price, 0);
    EXPECT_FALSE(none.IsPremium || none.HasDiscount);
    EXPECT_TRUE(none.Skins.empty());
    EXPECT_TRUE(GameCars::GetCarInfo("a").Id.empty());  // ordinal: case matters

    auto limits = GameCars::GetCarModificationLimits("B");
    ASSERT_TRUE(limits.has_value());
    EXPECT_EQ(limits->RimSize.Min, 16.0f);
    EXPECT_EQ(limits->RimSize.Max, 22.0f);
    // The optional separates an unknown car from a listed car that has default limits.
    EXPECT_FALSE(GameCars::GetCarModificationLimits("Unlisted").has_value());
    GameCars::SetInstance(nullptr);
}

TEST_F(CatalogueTest, GarageOrderPutsOwnedCarsFirstKeepingCatalogueOrder) {
    GameCars cars;
    // Owning B and D splits the list into B, D and A, C, E, each part still in catalogue order.
    cars.CarList = {Car("A", 1), Car("B", 2), Car("C", 3), Car("D", 4), Car("E", 5)};
    GameCars::SetInstance(&cars);
    const std::set<std::string> owned{"D", "B"};
    std::vector<std::string> order;
    for (const CarInfo& car : GameCars::GetGarageOrder([&](const std::string& id) { return owned.count(id) > 0; }))
        order.push_back(car.Id);
    EXPECT_EQ(order, (std::vector<std::string>{"B", "D", "A", "C", "E"}));
    EXPECT_EQ(cars.CarList[0].Id, "A");  // the asset itself is untouched
    GameCars::SetInstance(nullptr);
}

TEST_F(CatalogueTest, ShippedResourcesListRimsAndInteriors) {
    GameResources* res = GameResources::Instance();
    ASSERT_NE(res, nullptr) << LogText();
    EXPECT_EQ(res->BrakeTexturesCount, 16);
    EXPECT_EQ(res->TireTexturesCount, 4);
    // The prefix ends in its separator, written as a backslash.
    EXPECT_EQ(res->RimResourcesPath, "Rims\\");
    EXPECT_GE(res->RimPaths.size(), 8u);
    EXPECT_GE(res->InteriorPaths.size(), 3u);
    // A set drops duplicates, so equal sizes mean that no rim path is listed twice.
    EXPECT_EQ(std::set<std::string>(res->RimPaths.begin(), res->RimPaths.end()).size(), res->RimPaths.size());
}

// Each asset class with its resource: a missing one logs its own line on every failed read and yields
// null; once the file is there the next read loads it.
TEST_F(CatalogueTest, MissingAssetsLogTheirLineOnEveryReadAndLoadOnceTheyAppear) {
    // The engine is already running here; the assets are looked up in the new folder when they are
    // first read.
    const auto resources = UseEmptyContent();
    struct Case {
        NamedDataAsset asset;
        std::function<bool()> read;  // true when Instance gave an asset
        std::string line;
    };
    const std::vector<Case> cases{
        {DataAssets::GameCars, [] { return GameCars::Instance() != nullptr; },
         "[Orvan] FETAL: GameCars object NOT Found !!!"},
        {DataAssets::GameResources, [] { return GameResources::Instance() != nullptr; },
         "[Orvan] FETAL: GameResources NOT Found !!!"},
        {DataAssets::QualitySettingsBrimor, [] { return QualitySettingsBrimor::Instance() != nullptr; },
         "[Orvan] FETAL ERROR: QualitySettings NOT Found !!!"},
        {DataAssets::Translator, [] { return Translator::Instance() != nullptr; },
         "[Orvan] FETAL: Translator object NOT Found !!!"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.read()) << c.line;
        EXPECT_FALSE(c.read()) << c.line;
        // Two reads, two lines: a failed load is not remembered, so the next read tries again.
        EXPECT_EQ(LoggedCount(c.line), 2) << LogText();
        // An empty object is enough to load, since absent fields are accepted.
        WriteFile(resources / (std::string(c.asset.ResourceName) + ".json"), "{}");
        EXPECT_TRUE(c.read()) << c.line;
        // Still two, because the successful read adds no line.
        EXPECT_EQ(LoggedCount(c.line), 2);
    }
    // Lookups over a missing catalogue give the empty record.
    std::filesystem::remove(resources / "Game-Cars.json");
    // Deleting the file is not enough, as the loaded catalogue is still held; the restart drops it
    // and forces a new load.
    Engine::Shutdown();
    Engine::Init(MakeConfig());
    log->Clear();
    EXPECT_TRUE(GameCars::GetCarInfo("Hyundai_Sonata").Id.empty());
    EXPECT_FALSE(GameCars::GetCarModificationLimits("Hyundai_Sonata").has_value());
    // Without cars there is nothing to ask the ownership test about, so a null function is
    // accepted.
    EXPECT_TRUE(GameCars::GetGarageOrder(nullptr).empty());
    // One line for each of the three lookups above.
    EXPECT_EQ(LoggedCount("[Orvan] FETAL: GameCars object NOT Found !!!"), 3);
}

TEST_F(CatalogueTest, HeldAssetsAreLoadedAfreshInANewEngineRun) {
    GameCars* first = GameCars::Instance();
    ASSERT_NE(first, nullptr);
    // Saved now because first points to freed memory after the shutdown. The test compares counts
    // and not addresses, as a new asset may land at the old address.
    const size_t count = first->CarList.size();
    Engine::Shutdown();  // frees every loaded asset
    Engine::Init(MakeConfig());
    GameCars* second = GameCars::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->CarList.size(), count);  // read through the handle: a freed asset would trip ASan
}

// Every named data asset ships with content of its own shape (the designers' tables of other screens
// included), so a screen that loads one finds real data.
TEST_F(CatalogueTest, EveryNamedDataAssetShipsWithContent) {
    // The top-level fields each asset must contain, by resource name.
    const std::map<std::string, std::vector<std::string>> fields{
        {"Game-Cars", {"CarList"}},
        {"GameResources", {"BrakeTexturesCount", "TireTexturesCount", "RimResourcesPath", "RimPaths", "InteriorPaths"}},
        {"Quality-SettingsBrimor", {"lstQualitySettings"}},
        {"Translation", {"WordList"}},
        {"Car-Default-Custom-Data", {"DefaultData", "RacingCarsData"}},
        {"Car-Performance-Default-Data",
         {"DefaultData", "topMaxSpeed", "topAcceleration", "topBrake", "topSuspension"}},
        {"Drifting-Points-Data", {"DriftPointsPerSecond", "fullShakeTime", "DefaultData", "RepeatData"}},
        {"Daily-Rewards-Settings",
         {"SelectedProgressLoader", "UseWorldClock", "WorldClockUrl", "WorldClockFormat", "MaxConnectRetries",
          "Rewards"}},
        {"Achievements", {"Achievements"}},
        {"Ads-Settings", {"MediationSDKKey", "InterstitialAds", "RewardedAds", "RewardedInterstitialAds"}},
    };
    // Equal sizes plus the lookup in the loop keep table and asset list in step: a new asset fails
    // here until its fields are added.
    ASSERT_EQ(std::size(DataAssets::All), fields.size());
    for (const NamedDataAsset& asset : DataAssets::All) {
        auto text = Resources::LoadText(asset.ResourceName);
        ASSERT_TRUE(text.has_value()) << asset.ResourceName;
        const nlohmann::json doc = nlohmann::json::parse(*text);
        ASSERT_TRUE(fields.count(asset.ResourceName)) << asset.ResourceName;
        for (const std::string& field : fields.at(asset.ResourceName))
            EXPECT_TRUE(doc.contains(field)) << asset.ResourceName << " lacks " << field;
    }

    // Every catalogue car has its customization defaults and its tuning table.
    const auto customs = nlohmann::json::parse(*Resources::LoadText("Car-Default-Custom-Data"));
    const auto tuning = nlohmann::json::parse(*Resources::LoadText("Car-Performance-Default-Data"));
    // Searches a table for an entry with exactly this car id. An entry without the field throws,
    // which fails the test.
    auto listed = [](const nlohmann::json& list, const std::string& id) {
        for (const auto& e : list)
            if (e.at("CarUnifiedId") == id) return true;
        return false;
    };
    for (const CarInfo& car : GameCars::Instance()->CarList) {
        EXPECT_TRUE(listed(customs.at("DefaultData"), car.Id)) << car.Id;
        EXPECT_TRUE(listed(tuning.at("DefaultData"), car.Id)) << car.Id;
    }
    // The ad units the game asks for by id exist.
    const auto ads = nlohmann::json::parse(*Resources::LoadText("Ads-Settings"));
    // Collected into a set, so the order in the file does not matter, yet an extra or missing unit
    // fails the comparison.
    auto ids = [&](const char* list) {
        std::set<std::string> out;
        for (const auto& u : ads.at(list)) out.insert(u.at("Id").get<std::string>());
        return out;
    };
    EXPECT_EQ(ids("InterstitialAds"), (std::set<std::string>{"interstitial", "playBtn"}));
    EXPECT_EQ(ids("RewardedAds"), (std::set<std::string>{"online", "rewarded", "rewardedGift"}));
    EXPECT_EQ(ids("RewardedInterstitialAds"), (std::set<std::string>{"rewarded_interstitial"}));
    EXPECT_EQ(ads.at("MediationSDKKey").get<std::string>().size(), 86u);
    // Drift levels and praise lists must not be empty: scoring indexes into them.
    const auto drift = nlohmann::json::parse(*Resources::LoadText("Drifting-Points-Data"));
    EXPECT_FALSE(drift.at("DefaultData").empty());
    EXPECT_FALSE(drift.at("RepeatData").at("englishMessages").empty());
    // With equal lengths, an index that is valid for one language is valid for the other.
    EXPECT_EQ(drift.at("RepeatData").at("englishMessages").size(), drift.at("RepeatData").at("arabicMessages").size());
}

}  // namespace
