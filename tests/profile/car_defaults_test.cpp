// The cars' default records in the profile: stored on the first launch, and blank records of an older
// profile filled from the defaults once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProfileFixture.h"
#include "customization/CarDefaultCustomData.h"
#include "engine/assets/PlayerPrefs.h"
#include "engine/json/JsonUtility.h"
#include "profile/Encryption.h"
#include "profile/PlayerDataManager.h"

using Orvan::Encryption;
using Orvan::CarCustomization::CarCustomData;
using Orvan::CarCustomization::CarDefaultCustomData;

namespace {

class CarDefaultsInProfileTest : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        CarDefaultCustomData::Install();
        PlayerDataManager::OnStatsChange = [this](int) { ++saves; };
    }
    void TearDown() override {
        CarCustomData::SetDefaultDataSource(nullptr);
        ProfileFixture::TearDown();
    }
    static PlayerData Stored() {
        return JsonUtility::FromJson<PlayerData>(Encryption::Decrypt(PlayerPrefs::GetString("PPR")));
    }
    static void Store(const PlayerData& data) {
        PlayerPrefs::SetString("PPR", Encryption::Encrypt(JsonUtility::ToJson(data)));
    }
    static std::string Json(const CarCustomData& record) { return JsonUtility::ToJson(record); }

    int saves = 0;
};

TEST_F(CarDefaultsInProfileTest, FirstLaunchStoresEachStartingCarsDefaults) {
    PlayerDataManager::LoadData();
    const PlayerData stored = Stored();
    ASSERT_EQ(stored.Cars.CarsList.size(), 3u);
    for (const CarData& car : stored.Cars.CarsList) {
        ASSERT_TRUE(car.CustomData) << car.Id;
        EXPECT_EQ(car.CustomData->CarId, car.Id);
        EXPECT_EQ(Json(*car.CustomData), Json(CarDefaultCustomData::GetCustomData(car.Id))) << car.Id;
    }
    // The asset's own values, not a new record's: white Sonata on 17" rims.
    EXPECT_EQ(stored.Cars.CarsList[0].CustomData->BodyPaint[0].PaintColor, "F2F2F2FF");
    EXPECT_EQ(stored.Cars.CarsList[0].CustomData->WheelCustoms[0].RimSize, 17);
}

TEST_F(CarDefaultsInProfileTest, BlankStoredRecordIsFilledAndSavedOnce) {
    PlayerData old = *PlayerDataManager::CreateNewProfile();
    CarCustomData blank;  // what a profile made without the defaults holds
    blank.savedMaxSpeedLevel = 4;
    for (CarData& car : old.Cars.CarsList) car.CustomData = std::make_shared<CarCustomData>(blank);
    // A real record of the player's own stays as it is.
    CarCustomData own = CarDefaultCustomData::GetCustomData("Range_Rover_16");
    own.BodyPaint[0].PaintColor = "112233FF";
    old.Cars.CarsList[2].CustomData = std::make_shared<CarCustomData>(own);
    Store(old);

    PlayerDataManager::LoadData();
    EXPECT_EQ(saves, 1);
    const PlayerData stored = Stored();
    CarCustomData sonata = CarDefaultCustomData::GetCustomData("Hyundai_Sonata");
    sonata.savedMaxSpeedLevel = 4;  // the upgrades bought on the blank record are kept
    EXPECT_EQ(Json(*stored.Cars.CarsList[0].CustomData), Json(sonata));
    EXPECT_EQ(stored.Cars.CarsList[1].CustomData->CarId, "Toyota_Hilux_16");
    EXPECT_EQ(Json(*stored.Cars.CarsList[2].CustomData), Json(own));
    EXPECT_EQ(Json(*PlayerDataManager::Data->Cars.CarsList[0].CustomData), Json(sonata));

    // Filled once: the next launch reads records with ids and saves nothing.
    PlayerDataManager::ResetState();
    PlayerDataManager::OnStatsChange = [this](int) { ++saves; };
    PlayerDataManager::LoadData();
    EXPECT_EQ(saves, 1);
}

TEST_F(CarDefaultsInProfileTest, ProfileOfRealRecordsIsNotRewritten) {
    PlayerDataManager::LoadData();
    const std::string before = PlayerPrefs::GetString("PPR");
    saves = 0;
    PlayerDataManager::ResetState();
    PlayerDataManager::OnStatsChange = [this](int) { ++saves; };
    PlayerDataManager::LoadData();
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(PlayerPrefs::GetString("PPR"), before);
}

}  // namespace
