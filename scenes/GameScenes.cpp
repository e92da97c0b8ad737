#include "scenes/GameScenes.h"

#include "data/QualityController.h"
#include "data/SettingsPanel.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/object/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "garage/Popups.h"
#include "platform/services/AssetPackDelivery.h"
#include "profile/PlayerDataManager.h"
#include "scenes/GameAssetManager.h"
#include "scenes/GarageLoader.h"
#include "scenes/GarageSet.h"
#include "scenes/GarageStartup.h"
#include "scenes/LoadingAssetPacks.h"
#include "scenes/LoadingScreen.h"
#include "scenes/SplashScreen.h"
#include "services/AnalyticsInit.h"
#include "services/AnalyticsMan.h"
#include "services/PushInit.h"

namespace {

void BuildBootScene(Scene) {
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();

    GameObject* services = GameObject::Create("Services");
    services->AddComponent<AnalyticsInit>();
    services->AddComponent<PushInit>();

    // The registry lives for the run: a boot scene loaded again keeps the first one.
    GameAssetManager* manager = GameAssetManager::Find();
    if (!manager) {
        manager = GameObject::Create(GameAssetManager::kObjectName)->AddComponent<GameAssetManager>();
        manager->installtimeAssetPackNameList = AssetPackDelivery::GetPackNames(AssetPackDeliveryMode::InstallTime);
        manager->fastfollowAssetPackNameList = AssetPackDelivery::GetPackNames(AssetPackDeliveryMode::FastFollow);
        manager->ondemandAssetPackNameList = AssetPackDelivery::GetPackNames(AssetPackDeliveryMode::OnDemand);
    }
    auto* loader = GameObject::Create("LoadingAssetPacks")->AddComponent<LoadingAssetPacks>();
    loader->usingAssetPacks = true;
    loader->gameAssetManager = manager;
    loader->sceneToLoad = GameScenes::MainMenu;

    GameObject* curtain = Instantiate(LoadingScreen::RegisterPrefab());
    // The scene's popup, found as in the garage. Here its questions come while the curtain is up (the
    // back key's quit question), so it draws and takes taps above the curtain.
    GameObject* popups = Instantiate(Popups::RegisterPrefab());
    Canvas* curtainCanvas = curtain ? curtain->GetComponent<Canvas>() : nullptr;
    Canvas* popupCanvas = popups ? popups->GetComponent<Canvas>() : nullptr;
    if (curtainCanvas && popupCanvas && popupCanvas->sortingOrder() <= curtainCanvas->sortingOrder())
        popupCanvas->SetSortingOrder(curtainCanvas->sortingOrder() + 1);
    GameObject* splash = Instantiate(SplashScreen::RegisterPrefab());
    if (splash)
        if (auto* screen = splash->GetComponent<SplashScreen>()) screen->contentLoader = loader;
}

void BuildMainMenuScene(Scene) {
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();

    GameObject* view = GameObject::Create("Main Camera");
    view->SetTag("MainCamera");
    view->transform()->SetPosition(Vector3(0.0f, 1.7f, -6.5f));
    view->transform()->SetRotation(Quaternion::Euler(8.0f, 0.0f, 0.0f));
    auto* camera = view->AddComponent<Camera>();
    camera->SetFieldOfView(45.0f);

    GameObject* garage = GameObject::Create("MainMenu");
    garage->AddComponent<GarageLoader>();
    garage->AddComponent<GarageStartup>();
    GameObject::Create("QualityController")->AddComponent<QualityController>();

    Instantiate(Popups::RegisterPrefab());
    // For a run that starts here; after the boot the run's curtain exists and this one removes itself.
    Instantiate(LoadingScreen::RegisterPrefab());
}

}  // namespace

void RegisterGameScenes() {
    SceneManager::RegisterScene(GameScenes::Boot, BuildBootScene, 0);
    SceneManager::RegisterScene(GameScenes::MainMenu, BuildMainMenuScene, 1);
    SceneManager::RegisterScene(GameScenes::GarageBaked, GarageSet::Build);

    LoadingScreen::RegisterPrefab();
    SplashScreen::RegisterPrefab();
    Popups::RegisterPrefab();

    // The settings panel sits below these layers and reaches them through its links. The ads, room and
    // car-controls links are set by those layers when they are built.
    auto& links = SettingsPanel::links();
    links.LogEvent = [](const std::string& e) { AnalyticsMan::LogEvent(e); };
    links.ShowLoading = [](Orvan::VoidCallback done, bool showAd) {
        LoadingScreen::ShowLoading(std::move(done), showAd);
    };
    links.SetLoadingPercentage = [](float p) { LoadingScreen::SetLoadingPercentage(p); };
    links.SaveData = [] { PlayerDataManager::SaveData(); };
}
