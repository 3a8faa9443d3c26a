// Small steps the game components share: switching an optional object,
// sound, rigid body or camera mode, reading the dashboard, counting down,
// and reaching the scene's ads manager and loading screen. Every reference
// may be missing from the scene data; a missing one is skipped.
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdsManager.h"
#include "core/PrefKeys.h"
#include "flow/LoadingManager.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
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

// Kinematic, the vehicle stops where it is and ignores forces; made
// non-kinematic again it drives on from standstill.
inline void setKinematic(const engine::Ref<engine::GameObject>& vehicle, bool kinematic) {
    if (auto* v = vehicle.get())
        if (auto* body = v->GetComponent<engine::Rigidbody>()) body->setKinematic(kinematic);
}

// The player's vehicle for this scene: a copy of templates[stored
// "SelectedCar"] at `at`'s pose, which the driving camera follows. A stored
// index outside the list creates vehicle 0 (the stored choice is kept); an
// empty list or a missing template creates nothing. Each is logged by `who`,
// naming its template field `list`.
engine::GameObject* createSelectedVehicle(engine::Engine& e, const std::vector<engine::Ref<engine::GameObject>>& templates,
                                          const engine::Transform& at, std::string_view who, std::string_view list);

// The dashboard's speed as the package shows it: whole km/h (or miles when
// the package is set so). The package only ever shows whole numbers; anything
// else reads 0.
inline int dashboardSpeed(engine::Engine& e) {
    const std::string& text = e.service<vehicle::VehiclePackage>().speedText();
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc{} && end == text.data() + text.size() ? v : 0;
}

// One frame of a countdown kept in whole seconds and tenths of the current
// second (`tenths` counts down from 10 on the first second, from 9 on every
// later one, the overshoot below 0 dropped). True when a second ran out.
// Within float rounding of zero counts as zero: 54 frames of 1/60 s leave 9
// tenths a few millionths above 0, which would stretch every 0.9 s second by
// a frame.
inline bool countDownTenths(float& tenths, int& seconds, float deltaTime) {
    constexpr float kZeroTenths = 1e-4f;
    tenths -= 10.0f * deltaTime;
    if (tenths > kZeroTenths) return false;
    seconds -= 1;
    tenths = 9.0f;
    return true;
}

// The parking level a parking scene plays: stored "SelectedParkingMission",
// or level 0 when the stored number is no level (logged by `who`; the stored
// value is kept). Choosing, completing and advancing a level all read it
// here, so they agree on the level actually played.
inline int32_t playedParkingLevel(engine::Engine& e, std::string_view who) {
    const int32_t stored = e.prefs().GetInt(keys::SelectedParkingMission);
    if (stored >= 0 && stored < keys::kParkingLevels) return stored;
    e.log().warning(std::string(who) + ": stored SelectedParkingMission " + std::to_string(stored) +
                    " is not one of the " + std::to_string(keys::kParkingLevels) + " parking levels; playing level 0");
    return 0;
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
