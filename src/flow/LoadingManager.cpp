#include "flow/LoadingManager.h"

#include <algorithm>

#include "ads/AdsManager.h"
#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(LoadingManager)

engine::Ref<LoadingManager> LoadingManager::instance;

void LoadingManager::declare(engine::Class<LoadingManager>& c) {
    c.field("loadScene", &LoadingManager::loadScene)
        .field("SceneName", &LoadingManager::SceneName)
        .field("LoadingPanel", &LoadingManager::LoadingPanel)
        .required()
        .field("sliderBar", &LoadingManager::sliderBar)
        .required()
        .field("loading", &LoadingManager::loading)
        .op("LoadScene", &LoadingManager::LoadScene);
}

void LoadingManager::Awake() {
    // Every scene starts without banners. The scene's ads manager wakes
    // before this object; without one there is nothing to remove.
    if (AdsManager* ads = AdsManager::instance.get()) {
        ads->_DestroyBannerAd();
        ads->_DestroyCustomBannerAd();
    }
}

void LoadingManager::Start() { instance = this; }

void LoadingManager::LoadScene(std::string Scene) {
    SceneName = std::move(Scene);
    engine().time().setTimeScale(1);  // undoes a pause, so the wait below runs
    if (AdsManager* ads = AdsManager::instance.get()) {
        ads->_DestroyBannerAd();
        ads->_ShowCustomBanner();
    }
    if (engine::GameObject* panel = LoadingPanel.get()) panel->SetActive(true);
    StartCoroutine(Delay());
}

engine::Routine LoadingManager::Delay() {
    co_await engine::WaitForSeconds{kWaitSeconds};
    loading = true;
}

void LoadingManager::Update() {
    if (!loading || loadScene) return;
    loadScene = true;
    if (engine::Slider* bar = sliderBar.get()) bar->gameObject()->SetActive(true);
    StartCoroutine(LoadNewScene(SceneName));
}

engine::Routine LoadingManager::LoadNewScene(std::string sceneName) {
    auto op = engine().scenes().LoadSceneAsync(sceneName);
    if (!op) {
        // Not a scene the game can load (the platform has logged why): rather
        // than wait forever behind the panel, the current scene goes on.
        backToIdle();
        co_return;
    }
    while (!op->isDone()) {
        if (engine::Slider* bar = sliderBar.get()) bar->setValue(std::clamp(op->progress() / 0.9f, 0.0f, 1.0f));
        co_await engine::NextFrame{};
    }
    // A file that did not load (logged by the platform): the current scene goes on.
    if (op->failed()) backToIdle();
}

void LoadingManager::backToIdle() {
    // Waits of earlier requests would only retry the same name.
    StopAllCoroutines();
    loading = false;
    loadScene = false;
    if (engine::Slider* bar = sliderBar.get()) bar->gameObject()->SetActive(false);
    if (engine::GameObject* panel = LoadingPanel.get()) panel->SetActive(false);
}

}  // namespace carsim
