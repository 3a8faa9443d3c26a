// Small steps the game components share: switching an optional object,
// sound or camera mode, and reaching the scene's ads manager and loading
// screen. Every reference may be missing from the scene data; a missing one
// is skipped.
#pragma once

#include <string>
#include <string_view>

#include "ads/AdsManager.h"
#include "flow/LoadingManager.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim::steps {

inline void setActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (auto* g = go.get()) g->SetActive(on);
}

inline void play(const engine::Ref<engine::AudioSource>& s) {
    if (auto* a = s.get()) a->Play();
}

inline void stop(const engine::Ref<engine::AudioSource>& s) {
    if (auto* a = s.get()) a->Stop();
}

// The button sound most buttons play first.
inline void playOneShot(const engine::Ref<engine::AudioSource>& s, engine::AudioClip* clip) {
    if (auto* a = s.get()) a->PlayOneShot(clip);
}

inline void setCameraMode(engine::Engine& e, vehicle::CameraMode mode) {
    if (auto* cam = e.service<vehicle::VehiclePackage>().camera()) cam->SetMode(mode);
}

// Every gameplay scene carries an ads manager; a scene without one loses the
// request (ads are fire-and-forget) but says so, since that is a data fault.
// `who` names the component asking, for that log line.
inline AdsManager* adsOrLog(engine::Engine& e, std::string_view who = "Gameplay_Handler") {
    AdsManager* ads = AdsManager::instance.get();
    if (!ads) e.log().error(std::string(who) + ": no AdsManager in this scene; ad request dropped");
    return ads;
}

inline void showInterstitial(engine::Engine& e, std::string_view who = "Gameplay_Handler") {
    if (AdsManager* ads = adsOrLog(e, who)) ads->_ShowInterstitialAd();
}

// Scene changes go through the loading screen; without one the scene is
// loaded directly so the player is never stuck behind a panel.
inline void loadScene(engine::Engine& e, const std::string& name, std::string_view who = "Gameplay_Handler") {
    if (auto* loading = LoadingManager::instance.get()) {
        loading->LoadScene(name);
        return;
    }
    e.log().error(std::string(who) + ": no LoadingManager in this scene; loading \"" + name + "\" directly");
    e.time().setTimeScale(1);
    e.scenes().LoadScene(name);
}

}  // namespace carsim::steps
