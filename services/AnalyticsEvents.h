#pragma once
// Every analytics event name and parameter name the game logs, in one place. Names are fixed literals;
// the two built ones have helpers. Events marked "SDK" are handed to AnalyticsSdk directly (they are
// not held back by the readiness flags); all others go through AnalyticsMan.
#include <string>

namespace AnalyticsEvents {

// Settings panel.
inline constexpr const char* BttnHomeSettings = "bttn_home_settings";
inline constexpr const char* BttnResumeSettings = "bttn_resume_settings";
inline constexpr const char* BttnResetSetting = "bttn_reset_setting";
inline constexpr const char* Shadows = "shadows";                                // SDK, selected_shadows_option
inline constexpr const char* CarControls = "car_controls";                       // SDK, car_controls_option
inline constexpr const char* SelectLanguageSetting = "select_language_setting";  // SDK, selected_language
inline constexpr const char* ResolutionSettings = "resolution_settings";         // SDK, selected_resolution

// First run.
inline constexpr const char* BtnSelectLanguageFirstOpen = "btn_select_language_firstopen";  // SDK, selected_language

// Gameplay scene loader.
inline constexpr const char* GameplayOfflineStart = "gameplay_offline_start";
inline constexpr const char* GameplayOnlineStart = "gameplay_online_start";
inline constexpr const char* MapButtonPrefix = "bttn_";
// "bttn_" + the map's enumeration name: MapButton("Desert") is "bttn_Desert".
std::string MapButton(const std::string& mapName);

// Main menu panels.
inline constexpr const char* BttnCustomization = "bttn_customization";
inline constexpr const char* BttnBodyCustomization = "bttn_body_customization";
inline constexpr const char* BttnCharacterCustomization = "bttn_character_customization";
inline constexpr const char* BttnPlates = "bttn_plates";
inline constexpr const char* BttnTireColor = "bttn_tire_color";
inline constexpr const char* BttnTireSize = "bttn_tire_size";
inline constexpr const char* BttnPerformanceUpgrade = "bttn_performance_upgrade";
inline constexpr const char* BttnDecal = "bttn_decal";
inline constexpr const char* BttnWriteOnWindow = "bttn_writeon_window";
inline constexpr const char* BttnPaint = "bttn_paint";
inline constexpr const char* BttnSettingsMain = "bttn_settings_main";
inline constexpr const char* BttnPlay = "bttn_play";
inline constexpr const char* BttnOffline = "bttn_offline";
inline constexpr const char* BttnOnline = "bttn_online";

// Car purchase, customization save, performance upgrade.
inline constexpr const char* BuyBttn = "buy_bttn";                                 // SDK, car_purchase
inline constexpr const char* BttnSave = "bttn_save";                               // SDK, customization_Type
inline constexpr const char* BttnUpgradePerformance = "bttn_upgrade_performance";  // SDK, upgrade_type

// Gameplay HUD and lobby.
inline constexpr const char* BttnPause = "bttn_pause";
inline constexpr const char* BttnJoinOnline = "bttn_join_online";

// Daily gifts (the space is part of the name).
inline constexpr const char* BttnDailyReward = "bttn_daily reward";
inline constexpr const char* ClaimGiftPrefix = "bttn_claim_0";
// "bttn_claim_0" + (giftIndex + 1): gift 0 logs "bttn_claim_01", gift 1 "bttn_claim_02".
std::string ClaimGift(int giftIndex);

// Play time (float parameter "value").
inline constexpr const char* PlaytimeOnline = "playtime_online";
inline constexpr const char* PlaytimeOffline = "playtime_offline";

// Advertisements (text parameter "placement").
inline constexpr const char* InterstitialAd = "interstitial_ad";
inline constexpr const char* RewardedAdShow = "rewarded_ad_show";
inline constexpr const char* RewardedInterstitialAdShow = "rewarded_interstitial_ad_show";
inline constexpr const char* RewardedAdEarned = "rewarded_ad_earned";
inline constexpr const char* RewardedInterstitialAdEarned = "rewarded_interstitial_ad_earned";
inline constexpr const char* FreeMoney = "FreeMoney";

// Social links.
inline constexpr const char* BtnFacebook = "btn_facebook";
inline constexpr const char* BtnInstagram = "btn_instagram";
inline constexpr const char* BtnYoutube = "btn_youtube";
inline constexpr const char* BtnTwitter = "btn_twitter";

// Parameter names.
namespace Param {
inline constexpr const char* SelectedShadowsOption = "selected_shadows_option";
inline constexpr const char* CarControlsOption = "car_controls_option";
inline constexpr const char* SelectedLanguage = "selected_language";
inline constexpr const char* SelectedResolution = "selected_resolution";
inline constexpr const char* CarPurchase = "car_purchase";
inline constexpr const char* CustomizationType = "customization_Type";
inline constexpr const char* UpgradeType = "upgrade_type";
inline constexpr const char* Value = "value";
inline constexpr const char* Placement = "placement";
}  // namespace Param

}  // namespace AnalyticsEvents
