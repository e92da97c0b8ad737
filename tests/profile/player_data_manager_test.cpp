// The live profile: first and later launches, the stored text, unreadable profiles, cars and achievements.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

#include "ProfileFixture.h"
#include "engine/assets/PlayerPrefs.h"
#include "engine/json/JsonUtility.h"
#include "profile/Encryption.h"
#include "profile/PlayerDataManager.h"

using Orvan::Encryption;
using Orvan::CarCustomization::CarCustomData;
using Orvan::CarCustomization::DecalInfo;
using Orvan::CarCustomization::DecalsWrapper;

namespace {

// Written out by hand from the record definitions, so that a change of order or default shows.
const std::string kWheel =
    R"({"SelectedRim":0,"RimColor":"FFFFFF","RimGlossiness":0.65,"RimSize":20,"SelectedBrakeDisk":0,)"
    R"("SelectedTireTexture":0,"TireWidth":250,"TireProfile":30})";
// Holds two default wheels. These strings are built at start-up in the order they are defined, so
// each must stand below the ones it uses.
const std::string kDefaultCar =
    R"({"CarId":"","CarName":"","BodyPaint":[{"PaintColor":"4D4D4DFF","Metallic":0.195,"Smoothness":1},)"
    R"({"PaintColor":"4D4D4DFF","Metallic":0.195,"Smoothness":1}],"WindshieldColor":"484848",)"
    R"("WindshieldTransparency":0.8,"WheelCamber":{"x":0,"y":0},"AxleWidth":{"x":0,"y":0},)"
    R"("Suspension":{"x":0.6,"y":0.5},"WheelCustoms":[)" +
    kWheel + "," + kWheel +
    R"(],"Decals":{"DecalsList":[]},"FrontGlassWritingValue":"","FrontGlassWritingColor":"FF0000",)"
    R"("RearGlassWritingValue":"","RearGlassWritingColor":"FF0000","interiorSelected":0,)"
    R"("LicensePlateValue":"0_123456","SkinIndex":-1,"savedMaxSpeedLevel":1,"savedAccelerationLevel":1,)"
    R"("savedBrakeLevel":1,"savedSuspensionLevel":1})";
// Three starting cars, each with the default record, in the order the tests index them: 0 Sonata,
// 1 Hilux, 2 Range Rover.
const std::string kNewProfile =
    R"({"NoMissionsAtStart":true,"Profile":{"UserId":"","DisplayName":"","Name":"","Country":""},)"
    R"("Stats":{"Coins":5000},"Progress":{"FinishedFirstCinematics":false,"Achievements":{"Progress":[]}},)"
    R"("SelectedCharacter":1,"CharacterCustomData":{"Outfit":2,"Tops":5,"Bottoms":1,"Shoes":0,"Hair":0,)"
    R"("Glasses":-1,"Hat":-1,"Mask":-1,"FaceTexture":0,"HairColor":0,"SkinColor":0},)"
    R"("OutfitsPurchaseHistory":{"Tops":["tarvik"],"Bottoms":["tarvik"],"Shoes":["tarvik"]},)"
    R"("Cars":{"CarsList":[{"Id":"Hyundai_Sonata","CustomData":)" +
    kDefaultCar + R"(},{"Id":"Toyota_Hilux_16","CustomData":)" + kDefaultCar +
    R"(},{"Id":"Range_Rover_16","CustomData":)" + kDefaultCar +
    R"(}],"SelectedCarID":"Hyundai_Sonata"},"Properties":{"PropertiesIds":[]}})";

// Followed by the exception's own text, so a test compares the complete log line.
const std::string kLoadError = "[PlayerDataManager]: An exception thrown while loading player profile, Exception: ";

// Compares two views of one profile: the text stored under "PPR", decrypted, and the live record
// turned into JSON. Relaunch drops the live state and loads again from the same preferences, so
// what survives it must have been stored.
class PlayerDataManagerTest : public ProfileFixture {
protected:
    static std::string StoredJson() { return Encryption::Decrypt(PlayerPrefs::GetString("PPR")); }
    static std::string LiveJson() { return JsonUtility::ToJson(*PlayerDataManager::Data); }
    // A launch of the game in the same store: the process state is gone, the preferences are not.
    static PlayerDataManager::LoadResult Relaunch() {
        // Without this the old live record would still be there, and a load could look right
        // without reading the store.
        PlayerDataManager::ResetState();
        return PlayerDataManager::LoadData();
    }
    // Decals differ only by index, which is enough to tell them apart and to check their order.
    static DecalInfo Decal(int index) {
        DecalInfo d;
        d.Index = index;
        d.HexColor = "FF0000FF";
        return d;
    }
};

TEST_F(PlayerDataManagerTest, FirstLaunchStoresTheNewProfileAtOnce) {
    std::vector<int> coins;
    PlayerDataManager::OnStatsChange = [&](int c) { coins.push_back(c); };
    // The first flag says that a stored profile was read, the second that a new one was started.
    EXPECT_EQ(PlayerDataManager::LoadData(), (PlayerDataManager::LoadResult{false, true}));
    // Stays false although the live profile exists: it tells of a profile read from the store, not
    // of one being present.
    EXPECT_FALSE(PlayerDataManager::IsDataLoaded);
    ASSERT_TRUE(PlayerDataManager::Data);
    EXPECT_EQ(StoredJson(), kNewProfile);
    EXPECT_EQ(LiveJson(), kNewProfile);
    // A single callback means that the first launch saves once.
    EXPECT_EQ(coins, std::vector<int>{5000});
    EXPECT_TRUE(PlayerDataManager::Data->OwnsCar("Range_Rover_16"));
    EXPECT_FALSE(PlayerDataManager::Data->OwnsCar("range_rover_16"));  // ordinal
}

TEST_F(PlayerDataManagerTest, LaterLaunchReadsBackEveryField) {
    PlayerDataManager::LoadData();
    // Refers into the live profile, so it must not be used after the relaunch below has reset it.
    auto& data = *PlayerDataManager::Data;
    data.Stats.Coins = 1234;
    data.Profile.DisplayName = "سامي";
    data.Cars.SelectedCarID = "Range_Rover_16";
    // Changes the second car's first wheel only, so wheels or cars sharing one record would show
    // in the comparison.
    data.Cars.CarsList[1].CustomData->WheelCustoms[0].RimSize = 24;
    data.Cars.CarsList[1].CustomData->Decals.DecalsList.push_back(Decal(3));
    data.Progress.Achievements.Progress.push_back({"drift-king", 40, 1});
    PlayerDataManager::SaveData();
    // Taken before the relaunch, which discards the live record.
    const std::string saved = LiveJson();

    EXPECT_EQ(Relaunch(), (PlayerDataManager::LoadResult{true, false}));
    EXPECT_TRUE(PlayerDataManager::IsDataLoaded);
    EXPECT_EQ(LiveJson(), saved);
    EXPECT_EQ(PlayerDataManager::Data->Profile.DisplayName, "سامي");
}

TEST_F(PlayerDataManagerTest, ReopenedFileStoreReadsTheProfileBack) {
    TempDir dir;
    ASSERT_TRUE(PlayerPrefs::Open(dir.path));
    EXPECT_EQ(PlayerDataManager::LoadData(), (PlayerDataManager::LoadResult{false, true}));
    PlayerDataManager::Data->Stats.Coins = 777;
    PlayerDataManager::SaveData();
    const std::string saved = LiveJson();
    // Closing and opening again makes the next load read what reached the file.
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(dir.path));
    EXPECT_EQ(Relaunch(), (PlayerDataManager::LoadResult{true, false}));
    EXPECT_EQ(LiveJson(), saved);
    // The store is closed before the folder goes: the folder is removed when the test's scope
    // ends.
    PlayerPrefs::Close();
}

TEST_F(PlayerDataManagerTest, UnreadableProfileIsKeptAsideAndReplaced) {
    struct Case {
        std::string stored, error;
    };
    // Each row fails at a later stage: Base64, block size, then the JSON of a text that decrypts
    // well. The empty text passes the cipher as zero blocks and is refused by the JSON reader.
    for (const Case& c : {
             Case{"not base64!", "the text is not valid Base64 (its length is not a multiple of 4)"},
             Case{"QUJD", "the cipher text is 3 bytes, not a whole number of 16-byte blocks"},
             Case{Encryption::Encrypt("[1,2]"), "Invalid JSON: a record must be an object, not an array"},
             Case{"", "Invalid JSON: the text is empty"},
         }) {
        // Each case expects the first free name, "PPR-unreadable-1", so what the previous case
        // kept must go.
        PlayerPrefs::DeleteAll();
        log->Clear();
        PlayerDataManager::ResetState();
        PlayerPrefs::SetString("PPR", c.stored);

        EXPECT_EQ(PlayerDataManager::LoadData(), (PlayerDataManager::LoadResult{false, true})) << c.stored;
        EXPECT_FALSE(PlayerDataManager::IsDataLoaded);
        // The whole log is compared, so one failure gives exactly these two lines.
        EXPECT_EQ(log->Lines(),
                  (std::vector<std::string>{kLoadError + c.error,
                                            "[PlayerDataManager]: The unreadable player profile was kept under "
                                            "\"PPR-unreadable-1\"; a new profile was started."}))
            << c.stored;
        EXPECT_EQ(log->Entries().at(0).level, LogLevel::Error);
        // The fallback differs from every stored value, which tells a kept empty text from a
        // missing key.
        EXPECT_EQ(PlayerPrefs::GetString("PPR-unreadable-1", "<none>"), c.stored);
        EXPECT_EQ(StoredJson(), kNewProfile);
        EXPECT_EQ(LiveJson(), kNewProfile);
    }
}

TEST_F(PlayerDataManagerTest, KeptProfilesAreNeverOverwritten) {
    PlayerPrefs::SetString("PPR", "first bad!!!");
    // Keeps the first text under number 1 and stores a new profile in its place.
    PlayerDataManager::LoadData();
    PlayerPrefs::SetString("PPR", "second bad!!");
    // Number 1 is taken, so the second text goes under 2.
    Relaunch();
    EXPECT_TRUE(
        Logged("[PlayerDataManager]: The unreadable player profile was kept under \"PPR-unreadable-2\"; "
               "a new profile was started."));
    // The same text again (the new profile could not be stored over it) is not kept twice.
    PlayerPrefs::SetString("PPR", "second bad!!");
    // The text equals what number 2 already holds, so no third copy appears, yet a new profile is
    // still started and stored.
    Relaunch();
    EXPECT_EQ(PlayerPrefs::GetString("PPR-unreadable-1"), "first bad!!!");
    EXPECT_EQ(PlayerPrefs::GetString("PPR-unreadable-2"), "second bad!!");
    EXPECT_FALSE(PlayerPrefs::HasKey("PPR-unreadable-3"));
    EXPECT_EQ(StoredJson(), kNewProfile);
}

// Another program wrote "PPR" as a number or a blob, straight into the file: the value is kept aside
// exactly, as text, and a new profile starts; every other key stays as it was.
TEST_F(PlayerDataManagerTest, ProfileThatIsNotTextIsKeptAsideExactly) {
    // One value in SQL form and what the load should make of it.
    struct Case {
        const char* sql;  // the stored value
        std::string kept;
        std::string error, keptLine;
    };
    // Number 1 is filled before each load below, so the kept value must move on to 2.
    const std::string keptUnder =
        "[PlayerDataManager]: The unreadable player profile was kept under \"PPR-unreadable-2\"";
    // The second number, -2^40, does not fit 32 bits, so it must be read at full width. The blob
    // has a NUL and a 0xFF byte, which plain text could not carry faithfully, so its 4 bytes are
    // kept as 8 Base64 characters.
    for (const Case& c : {
             Case{"42", "42", "the number 42", keptUnder + "; a new profile was started."},
             Case{"-1099511627776", "-1099511627776", "the number -1099511627776",
                  keptUnder + "; a new profile was started."},
             Case{"0.1", "0.1", "the number 0.1", keptUnder + "; a new profile was started."},
             Case{"x'00ff10fe'", "AP8Q/g==", "a blob of 4 bytes", keptUnder + " in Base64; a new profile was started."},
         }) {
        SCOPED_TRACE(c.sql);
        TempDir dir;
        const std::string file = dir.path + "/prefs.sqlite3";
        ASSERT_TRUE(PlayerPrefs::Open(dir.path));
        PlayerPrefs::SetString("PPR-unreadable-1", "an older one");
        PlayerPrefs::SetString("Toyota_Hilux_16-decals", R"({"DecalsList":[]})");
        PlayerPrefs::SetInt("First-Run", 0);
        // Closed before the second connection opens the file, so the entries above are in it and
        // the two do not compete.
        PlayerPrefs::Close();
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        // The literal goes in unquoted, so SQLite stores it with its own type. The set-up wrote no
        // "PPR", so a plain INSERT meets no existing row.
        ASSERT_EQ(sqlite3_exec(other, (std::string("INSERT INTO prefs VALUES ('PPR', ") + c.sql + ")").c_str(), nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(other);
        ASSERT_TRUE(PlayerPrefs::Open(dir.path));
        // Cleared after opening, so the comparison below sees the lines of the load alone.
        log->Clear();
        PlayerDataManager::ResetState();

        EXPECT_EQ(PlayerDataManager::LoadData(), (PlayerDataManager::LoadResult{false, true}));
        EXPECT_EQ(log->Lines(),
                  (std::vector<std::string>{
                      "[PlayerDataManager]: The stored player profile is not text but " + c.error + ".", c.keptLine}));
        EXPECT_EQ(LiveJson(), kNewProfile);
        PlayerPrefs::Close();

        // As the next launch finds it.
        ASSERT_TRUE(PlayerPrefs::Open(dir.path));
        // Read from the reopened file, so the kept value was written and not just held in memory.
        EXPECT_EQ(PlayerPrefs::GetString("PPR-unreadable-2", "<none>"), c.kept);
        EXPECT_EQ(PlayerPrefs::GetString("PPR-unreadable-1"), "an older one");
        EXPECT_EQ(PlayerPrefs::GetString("Toyota_Hilux_16-decals"), R"({"DecalsList":[]})");
        // The fallback of -1 tells the stored 0 from a lost key.
        EXPECT_EQ(PlayerPrefs::GetInt("First-Run", -1), 0);
        EXPECT_FALSE(PlayerPrefs::HasKey("PPR-unreadable-3"));
        EXPECT_EQ(StoredJson(), kNewProfile);
        // The replacement is an ordinary profile: the launch after reads it and starts no other.
        EXPECT_EQ(Relaunch(), (PlayerDataManager::LoadResult{true, false}));
        PlayerPrefs::Close();
    }
}

// A store that cannot be written when the game starts still gives the player's own profile, and what
// the player earns meanwhile is saved once the store takes writes again.
TEST_F(PlayerDataManagerTest, UnwritableStoreStillReadsTheProfileAndSavesItLater) {
    TempDir dir;
    ASSERT_TRUE(PlayerPrefs::Open(dir.path));
    PlayerDataManager::LoadData();
    PlayerDataManager::Data->Stats.Coins = 777;
    PlayerDataManager::SaveData();
    PlayerPrefs::Close();

    // -1 makes writes fail until 0 is set again.
    PlayerPrefs::FailWritesForTest(-1);  // a read-only folder, a full disk
    // Opening reports the failure, but the values already in the file can still be read, as the
    // load below shows.
    EXPECT_FALSE(PlayerPrefs::Open(dir.path));
    EXPECT_EQ(Relaunch(), (PlayerDataManager::LoadResult{true, false}));
    EXPECT_EQ(PlayerDataManager::Data->Stats.Coins, 777);
    PlayerDataManager::Data->Stats.Coins = 800;
    // The save cannot reach the file, so the 800 coins wait as an unsaved write.
    PlayerDataManager::SaveData();
    EXPECT_TRUE(PlayerPrefs::HasUnsavedWrites());

    PlayerPrefs::FailWritesForTest(0);
    PlayerDataManager::Data->Stats.Coins = 810;
    // This save goes through and leaves nothing waiting.
    PlayerDataManager::SaveData();
    EXPECT_FALSE(PlayerPrefs::HasUnsavedWrites());
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir.path));
    EXPECT_EQ(Relaunch(), (PlayerDataManager::LoadResult{true, false}));
    // Read from the reopened file: the latest amount, not the 800 that could not be written at the
    // time.
    EXPECT_EQ(PlayerDataManager::Data->Stats.Coins, 810);
    PlayerPrefs::Close();
}

TEST_F(PlayerDataManagerTest, SaveFailuresKeepTheStoredProfile) {
    // Called before any load: with no live profile the save logs a line and writes no key, so it
    // cannot store an empty profile.
    PlayerDataManager::SaveData();
    EXPECT_TRUE(Logged("[PlayerDataManager]: There is no player profile to save."));
    EXPECT_FALSE(PlayerPrefs::HasKey("PPR"));

    PlayerDataManager::LoadData();
    const std::string before = PlayerPrefs::GetString("PPR");
    // Takes the cipher away after the load, so the next save fails while encrypting, before the
    // stored text is touched.
    Encryption::Configure({"bad", "bad", "bad"});  // no usable cipher
    std::vector<int> coins;
    PlayerDataManager::OnStatsChange = [&](int c) { coins.push_back(c); };
    PlayerDataManager::Data->Stats.Coins = 1;
    PlayerDataManager::SaveData();
    EXPECT_TRUE(
        Logged("[PlayerDataManager]: The player profile could not be saved, Exception: the save cipher has "
               "no valid settings"));
    EXPECT_EQ(PlayerPrefs::GetString("PPR"), before);
    // The callback runs even though the save failed, and with the new amount.
    EXPECT_EQ(coins, std::vector<int>{1});  // the counter still shows the live coins
}

TEST_F(PlayerDataManagerTest, OwnedCarDataIsTheProfilesOwnWithDecalsFromItsKey) {
    PlayerDataManager::LoadData();
    auto* manager = PlayerDataManager::Instance();
    auto& hilux = PlayerDataManager::Data->Cars.CarsList[1];
    hilux.CustomData->Decals.DecalsList.push_back(Decal(1));  // only in the profile, not in the key

    std::shared_ptr<CarCustomData> data;
    EXPECT_TRUE(manager->GetCarCustomData("Toyota_Hilux_16", data));
    // Edits made through this pointer therefore go straight into the live profile and are part of
    // the next save.
    EXPECT_EQ(data, hilux.CustomData);  // the same object, not a copy
    // The car's own decals key decides: with no such key, the list in the profile is replaced by
    // an empty one.
    EXPECT_TRUE(data->Decals.DecalsList.empty());

    DecalsWrapper stored;
    stored.DecalsList = {Decal(7), Decal(9)};
    PlayerPrefs::SetString("Toyota_Hilux_16-decals", JsonUtility::ToJson(stored));
    EXPECT_TRUE(manager->GetCarCustomData("Toyota_Hilux_16", data));
    // An assertion, because the next line indexes the second element.
    ASSERT_EQ(data->Decals.DecalsList.size(), 2u);
    EXPECT_EQ(data->Decals.DecalsList[1].Index, 9);

    // A damaged key leaves the profile's decals as they are.
    PlayerPrefs::SetString("Toyota_Hilux_16-decals", "{oops");
    // The call still succeeds: unreadable decals are logged and do not cost the player the rest of
    // the record.
    EXPECT_TRUE(manager->GetCarCustomData("Toyota_Hilux_16", data));
    // Still the two decals, 7 and 9, from the previous good read.
    EXPECT_EQ(data->Decals.DecalsList.size(), 2u);
    EXPECT_EQ(log->Entries().back().level, LogLevel::Error);
    EXPECT_TRUE(log->Entries().back().message.starts_with(
        "[PlayerDataManager]: The decals of Toyota_Hilux_16 could not be read, Exception: "));
}

TEST_F(PlayerDataManagerTest, CarsNotOwnedGetANewDefaultRecord) {
    std::shared_ptr<CarCustomData> data;
    // A return of false means not owned, but the output is filled all the same, so a caller has a
    // record to show.
    EXPECT_FALSE(PlayerDataManager::Instance()->GetCarCustomData("Hyundai_Sonata", data));  // no profile yet
    ASSERT_TRUE(data);
    EXPECT_EQ(JsonUtility::ToJson(*data), kDefaultCar);

    // The defaults asset plugs its own lookup in.
    CarCustomData::SetDefaultDataSource([](const std::string& id) {
        // Skin index 0 differs from the plain default of -1, so the checks below can tell that
        // this lookup was used.
        CarCustomData d;
        d.CarId = id;
        d.SkinIndex = 0;
        return d;
    });
    PlayerDataManager::LoadData();
    // Starting cars of a new profile take their records from the same lookup as cars that are not
    // owned.
    EXPECT_EQ(PlayerDataManager::Data->Cars.CarsList[2].CustomData->CarId, "Range_Rover_16");
    EXPECT_FALSE(PlayerDataManager::Instance()->GetCarCustomData("Nissan_Patrol", data));
    EXPECT_EQ(data->CarId, "Nissan_Patrol");
    EXPECT_EQ(data->SkinIndex, 0);
    // The lookup is static and outlives the test, so it is taken out again here.
    CarCustomData::SetDefaultDataSource(nullptr);
}

TEST_F(PlayerDataManagerTest, SetCarSaveDataStoresDecalsAndTheProfile) {
    PlayerDataManager::LoadData();
    int saves = 0;
    PlayerDataManager::OnStatsChange = [&](int) { ++saves; };
    auto edited = std::make_shared<CarCustomData>();
    edited->WindshieldColor = "112233FF";
    edited->Decals.DecalsList = {Decal(4)};
    PlayerDataManager::Instance()->SetCarSaveData("Range_Rover_16", edited);
    // The profile takes the given object itself, not a copy, so later edits through the caller's
    // pointer also change the profile.
    EXPECT_EQ(PlayerDataManager::Data->Cars.CarsList[2].CustomData, edited);
    EXPECT_EQ(PlayerPrefs::GetString("Range_Rover_16-decals"), JsonUtility::ToJson(edited->Decals));
    // The profile was saved by the same call; no separate save is needed.
    EXPECT_NE(StoredJson().find("\"WindshieldColor\":\"112233FF\""), std::string::npos);

    // Not owned: the decals key is still written and the unchanged profile saved.
    const std::string profile = LiveJson();
    auto other = std::make_shared<CarCustomData>();
    other->Decals.DecalsList = {Decal(5), Decal(6)};
    PlayerDataManager::Instance()->SetCarSaveData("Nissan_Patrol", other);
    EXPECT_EQ(PlayerPrefs::GetString("Nissan_Patrol-decals"), JsonUtility::ToJson(other->Decals));
    EXPECT_EQ(StoredJson(), profile);
    // One save for each call, the one for the car that is not owned included.
    EXPECT_EQ(saves, 2);
}

TEST_F(PlayerDataManagerTest, AchievementProgressIsStoredAndSaved) {
    PlayerDataManager::LoadData();
    auto& list = PlayerDataManager::Data->Progress.Achievements.Progress;

    // Asking about an unknown id returns a zero record with nothing claimed, marked by -1, and
    // does not add it to the list.
    EXPECT_EQ(PlayerDataManager::GetAchievementProgress("drift"), (AchievementProgress{"drift", 0, -1}));
    EXPECT_TRUE(list.empty());

    // The first increment creates the record, the second adds to it: 30 + 5 = 35.
    EXPECT_EQ(PlayerDataManager::IncrementAchievementPoints("drift", 30), (AchievementProgress{"drift", 30, -1}));
    EXPECT_EQ(PlayerDataManager::IncrementAchievementPoints("drift", 5), (AchievementProgress{"drift", 35, -1}));
    // Claiming steps from -1 to 0 and leaves the points alone. The next line does the same for an
    // id without a record, which is created with 0 points.
    EXPECT_EQ(PlayerDataManager::IncrementAchievementLastClaimed("drift"), (AchievementProgress{"drift", 35, 0}));
    EXPECT_EQ(PlayerDataManager::IncrementAchievementLastClaimed("coins"), (AchievementProgress{"coins", 0, 0}));

    // The id in the first argument picks the record; the one inside the value is not taken over.
    // Points and claim are replaced, not added.
    EXPECT_EQ(PlayerDataManager::SetAchievementProgress("drift", {"ignored", 90, 2}),
              (AchievementProgress{"drift", 90, 2}));
    // Nothing is returned for an id that had no record, though the record is added, as the next
    // line shows.
    EXPECT_EQ(PlayerDataManager::SetAchievementProgress("laps", {"laps", 3, -1}), std::nullopt);
    // Records stand in the order in which they were first created.
    EXPECT_EQ(list, (std::vector<AchievementProgress>{{"drift", 90, 2}, {"coins", 0, 0}, {"laps", 3, -1}}));
    EXPECT_NE(StoredJson().find(R"("Progress":[{"Id":"drift","Points":90,"LastClaimed":2},)"), std::string::npos);

    // The first of two records with one id wins.
    list.push_back({"drift", 1, -1});
    // 90 + 10 = 100 shows that the first record was used; the second would have given 11.
    EXPECT_EQ(PlayerDataManager::IncrementAchievementPoints("drift", 10).Points, 100);
    EXPECT_EQ(list.back().Points, 1);
}

}  // namespace
