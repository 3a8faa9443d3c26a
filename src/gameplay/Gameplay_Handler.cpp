/*
 * Runs a gameplay scene from wake to exit: it places the chosen vehicle, holds an intro state
 * until Drive, and serves the pause, restart and home buttons. Awake reads the parking flag that
 * Start then branches on, so the two depend on that order. Start leaves the intro camera on and
 * the controls hidden; Drive reverses both and lets the fuel countdown run. CanUseFuelCounter is
 * the switch shared with BatteryHandler, which counts down while it is true and clears it when the
 * tank runs out. Other components reach the panels, gauges and sounds held here through the static
 * instance.
 */
#include "gameplay/Gameplay_Handler.h"
#include "core/steps.h"

#include <string>

#include "ads/AdsManager.h"
#include "core/AudioPause.h"
#include "core/PrefKeys.h"
#include "flow/LoadingManager.h"
#include "garage/PlayerVehicle_Settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim {

using namespace steps;

CARSIM_REGISTER(Gameplay_Handler)

engine::Ref<Gameplay_Handler> Gameplay_Handler::instance;

// Lists the fields and operations under string names, each paired with its member. A string and
// its member pointer are matched by hand, so renaming a member leaves the string as it was.
void Gameplay_Handler::declare(engine::Class<Gameplay_Handler>& c) {
    c.field("startbtn", &Gameplay_Handler::startbtn)
        .field("instantiatePoint_City", &Gameplay_Handler::instantiatePoint_City)
        .field("instantiatePoint_Offroad", &Gameplay_Handler::instantiatePoint_Offroad)
        .field("instantiatePoint_SeaPort", &Gameplay_Handler::instantiatePoint_SeaPort)
        .field("instantiatePoint_Airport", &Gameplay_Handler::instantiatePoint_Airport)
        .field("instantiatePoint_StuntsArena", &Gameplay_Handler::instantiatePoint_StuntsArena)
        .field("Vehicles", &Gameplay_Handler::Vehicles)
        .field("MissionTriggerIndex", &Gameplay_Handler::MissionTriggerIndex)
        .field("CurrentMissionTrigger", &Gameplay_Handler::CurrentMissionTrigger)
        .field("CurrentVehicle", &Gameplay_Handler::CurrentVehicle)
        .field("savedPlayerPosition", &Gameplay_Handler::savedPlayerPosition)
        .field("ToEnableForFreeRoam", &Gameplay_Handler::ToEnableForFreeRoam)
        .field("ToEnableForParking", &Gameplay_Handler::ToEnableForParking)
        .field("driftManager", &Gameplay_Handler::driftManager)
        .field("MirrorPanel", &Gameplay_Handler::MirrorPanel)
        .field("WheelSmokeParticles", &Gameplay_Handler::WheelSmokeParticles)
        .field("VictoryEffects", &Gameplay_Handler::VictoryEffects)
        .field("SpeedCameras", &Gameplay_Handler::SpeedCameras)
        .field("MissionTriggers", &Gameplay_Handler::MissionTriggers)
        .field("SplinePathContainer", &Gameplay_Handler::SplinePathContainer)
        .field("isMissionActive", &Gameplay_Handler::isMissionActive)
        .field("StuntsMissionActive", &Gameplay_Handler::StuntsMissionActive)
        .field("DestructionMissionActive", &Gameplay_Handler::DestructionMissionActive)
        .field("TaxiMissionActive", &Gameplay_Handler::TaxiMissionActive)
        .field("CanUseFuelCounter", &Gameplay_Handler::CanUseFuelCounter)
        .field("isScreenRecording", &Gameplay_Handler::isScreenRecording)
        .field("MobileControls", &Gameplay_Handler::MobileControls)
        .field("LevelsCompleteCanvas", &Gameplay_Handler::LevelsCompleteCanvas)
        .field("FlashScreen", &Gameplay_Handler::FlashScreen)
        .field("SpeedCamRewardText", &Gameplay_Handler::SpeedCamRewardText)
        .field("DistanceTravelled_Text", &Gameplay_Handler::DistanceTravelled_Text)
        .field("VehicleSpeed", &Gameplay_Handler::VehicleSpeed)
        .field("Gear", &Gameplay_Handler::Gear)
        .field("SpeedCamCurrentSpeedText", &Gameplay_Handler::SpeedCamCurrentSpeedText)
        .field("SpeedCamRequiredSpeedText", &Gameplay_Handler::SpeedCamRequiredSpeedText)
        .field("Stunts_PlayerResetBtn", &Gameplay_Handler::Stunts_PlayerResetBtn)
        .field("TaxiMissionCompletePanel", &Gameplay_Handler::TaxiMissionCompletePanel)
        .field("ParkourMissionCompletePanel", &Gameplay_Handler::ParkourMissionCompletePanel)
        .field("DestructionMissionCompletePanel", &Gameplay_Handler::DestructionMissionCompletePanel)
        .field("ParkingImage", &Gameplay_Handler::ParkingImage)
        .field("TaxiDestination_BG", &Gameplay_Handler::TaxiDestination_BG)
        .field("TaxiCheckPointDestination", &Gameplay_Handler::TaxiCheckPointDestination)
        .field("Cash_Text", &Gameplay_Handler::Cash_Text)
        .field("Diamond_Text", &Gameplay_Handler::Diamond_Text)
        .field("TaxiMissionStartPanel", &Gameplay_Handler::TaxiMissionStartPanel)
        .field("StuntsMissionStartPanel", &Gameplay_Handler::StuntsMissionStartPanel)
        .field("DestructionMissionStartPanel", &Gameplay_Handler::DestructionMissionStartPanel)
        .field("TaxiInstructionPanel", &Gameplay_Handler::TaxiInstructionPanel)
        .field("DestructionInstructionPanel", &Gameplay_Handler::DestructionInstructionPanel)
        .field("DestructionTimer", &Gameplay_Handler::DestructionTimer)
        .field("PausePanel", &Gameplay_Handler::PausePanel)
        .field("LeaveMission_Btn", &Gameplay_Handler::LeaveMission_Btn)
        .field("BackToGarage_Btn", &Gameplay_Handler::BackToGarage_Btn)
        .field("ParkingLevelCompletePanel", &Gameplay_Handler::ParkingLevelCompletePanel)
        .field("parkingstartpanel", &Gameplay_Handler::parkingstartpanel)
        .field("parkingcompleteRandom", &Gameplay_Handler::parkingcompleteRandom)
        .field("stuntstartpanel", &Gameplay_Handler::stuntstartpanel)
        .field("FillingImage", &Gameplay_Handler::FillingImage)
        .field("FuelSlider_MainPanel", &Gameplay_Handler::FuelSlider_MainPanel)
        .field("FillingSlider_StationPanel", &Gameplay_Handler::FillingSlider_StationPanel)
        .field("FillingSlider_ProcessPanel", &Gameplay_Handler::FillingSlider_ProcessPanel)
        .field("FillingStationPanel", &Gameplay_Handler::FillingStationPanel)
        .field("FillingProcessPanel", &Gameplay_Handler::FillingProcessPanel)
        .field("FillWithCash_Btn", &Gameplay_Handler::FillWithCash_Btn)
        .field("FillWithAd_Btn", &Gameplay_Handler::FillWithAd_Btn)
        .field("Refilling_Info", &Gameplay_Handler::Refilling_Info)
        .field("OutOfBetteryPanel", &Gameplay_Handler::OutOfBetteryPanel)
        .field("MainSlider_FillArea", &Gameplay_Handler::MainSlider_FillArea)
        .field("StationSlider_FillArea", &Gameplay_Handler::StationSlider_FillArea)
        .field("ProcessingSlider_FillArea", &Gameplay_Handler::ProcessingSlider_FillArea)
        .field("StartAnim_Music", &Gameplay_Handler::StartAnim_Music)
        .field("BbtnClickAudio", &Gameplay_Handler::BbtnClickAudio)
        .field("GameplayMusic", &Gameplay_Handler::GameplayMusic)
        .field("itemSoundEffect", &Gameplay_Handler::itemSoundEffect)
        .field("FlashAudio", &Gameplay_Handler::FlashAudio)
        .field("FinishPoint", &Gameplay_Handler::FinishPoint)
        .field("MissionComplete", &Gameplay_Handler::MissionComplete)
        .field("StreetFx", &Gameplay_Handler::StreetFx)
        .field("ParkingAudio", &Gameplay_Handler::ParkingAudio)
        .field("PeopleDeathFx", &Gameplay_Handler::PeopleDeathFx)
        .field("CashCollected", &Gameplay_Handler::CashCollected)
        .field("DiamondCollected", &Gameplay_Handler::DiamondCollected)
        .field("MetalSoundEffect", &Gameplay_Handler::MetalSoundEffect)
        .field("CheckPoint", &Gameplay_Handler::CheckPoint)
        .field("ZeroGravityAudio", &Gameplay_Handler::ZeroGravityAudio)
        .field("ZeroGravityExit", &Gameplay_Handler::ZeroGravityExit)
        .field("PointBoxAudio", &Gameplay_Handler::PointBoxAudio)
        .field("MenFx", &Gameplay_Handler::MenFx)
        .field("WomenFx", &Gameplay_Handler::WomenFx)
        .field("GameplayMusic_Clips", &Gameplay_Handler::GameplayMusic_Clips)
        .field("stuntsmissionaudio", &Gameplay_Handler::stuntsmissionaudio)
        .field("CashCollected_Anim", &Gameplay_Handler::CashCollected_Anim)
        .field("DiamondCollected_Anim", &Gameplay_Handler::DiamondCollected_Anim)
        .field("SpeedCamFailedAnim", &Gameplay_Handler::SpeedCamFailedAnim)
        .field("SpeedCamSuccessPanel", &Gameplay_Handler::SpeedCamSuccessPanel)
        .field("DamageAnim", &Gameplay_Handler::DamageAnim)
        .field("isParkingLevel", &Gameplay_Handler::isParkingLevel)
        .op("SpawnVehicle", &Gameplay_Handler::SpawnVehicle)
        .op("UpdateGameplayUI", &Gameplay_Handler::UpdateGameplayUI)
        .op("Drive", &Gameplay_Handler::Drive)
        .op("PlayMusic", &Gameplay_Handler::PlayMusic)
        .op("StartAnimMusic", &Gameplay_Handler::StartAnimMusic)
        .op("ShowMirror", &Gameplay_Handler::ShowMirror)
        .op("Pause_Btn", &Gameplay_Handler::Pause_Btn)
        .op("Resume_Btn", &Gameplay_Handler::Resume_Btn)
        .op("Restart_Btn", &Gameplay_Handler::Restart_Btn)
        .op("Home_Btn", &Gameplay_Handler::Home_Btn)
        .op("RespositionPlayer", &Gameplay_Handler::RespositionPlayer)
        .op("PlayMaleSound", &Gameplay_Handler::PlayMaleSound)
        .op("PlayFemaleSound", &Gameplay_Handler::PlayFemaleSound)
        .op("ShowDamageAnimation", &Gameplay_Handler::ShowDamageAnimation);
    // Both helpers receive the same class description, so what they add joins the list above.
    declareMissionOps(c);
    declareFuelOps(c);
}

// Sets up what others may need before Start: the instance that BatteryHandler and Filling_Point
// look up, and the parking flag. The flag is overwritten from the store here, so a value given to
// the isParkingLevel field beforehand does not last.
void Gameplay_Handler::Awake() {
    instance = this;
    isParkingLevel = engine().prefs().GetInt(keys::EnableParking) == 1;
    setActive(Stunts_PlayerResetBtn, false);
    UpdateGameplayUI();
}

// Builds the scene for one of two modes, then puts it in the intro state that lasts until Drive.
// SpawnVehicle runs in free roam but not on a parking level, so there CurrentVehicle is not set by
// this method.
void Gameplay_Handler::Start() {
    engine::Engine& e = engine();
    if (auto* ads = adsOrLog(e)) ads->_ShowBannerAd();
    // The main menu offers the rate-us prompt when the player comes back.
    e.prefs().SetInt(keys::RateUsPanel, 1);

    if (isParkingLevel) {
        // The parking level places or creates the vehicle itself.
        setActive(ToEnableForParking, true);
    } else {
        for (const auto& go : ToEnableForFreeRoam) setActive(go, true);
        SpawnVehicle();
    }

    // A parking level may not have its vehicle yet at this point.
    PlayerVehicle_Settings* vehicle = PlayerVehicle_Settings::instance.get();
    // Looked up after SpawnVehicle, because in free roam there is no chosen vehicle before it.
    // With a null instance the smoke keeps its own material and distance counting is not switched
    // on here, while the camera and controls are still set.
    if (vehicle)
        if (auto* smoke = WheelSmokeParticles.get()) smoke->material = vehicle->SmokeMaterial;
    setCameraMode(e, vehicle::CameraMode::Intro);
    if (vehicle) vehicle->CanCalculateDistance = true;
    setActive(MobileControls, false);
    // The stored value 1 means music off: it silences the intro here, and Drive starts the driving
    // music when it reads 0.
    if (e.prefs().GetInt(keys::Music) == 1) stop(StartAnim_Music);
}

// Refreshes the display each frame from current values, so code that changes the fuel gauge, such
// as BatteryHandler, need not ask for a recolour.
void Gameplay_Handler::Update() {
    colourFuelGauges();
    copyDashboardTexts();
}

// Walks the areas in table order and returns the point of the first one stored as 1. With Offroad
// and Airport both 1, Offroad wins. The table holds pointers to the member references, so it must
// not outlive this object.
engine::Transform* Gameplay_Handler::chooseSpawnPoint() const {
    const engine::PrefStore& prefs = engine().prefs();
    // One-hot in the store, but should two be set the first in this order wins.
    const std::pair<engine::PrefKey, const engine::Ref<engine::Transform>*> areas[] = {
        {keys::City, &instantiatePoint_City},       {keys::Offroad, &instantiatePoint_Offroad},
        {keys::SeaPort, &instantiatePoint_SeaPort}, {keys::Airport, &instantiatePoint_Airport},
        {keys::StuntsArena, &instantiatePoint_StuntsArena},
    };
    // A chosen area whose point is null returns null at once; it does not fall through to a later
    // area or to the city.
    for (const auto& [key, point] : areas)
        if (prefs.GetInt(key) == 1) return point->get();
    // Reached when no area is stored as 1, so the city is the default.
    return instantiatePoint_City.get();
}

// Without a spawn point it logs and returns before the assignment, so CurrentVehicle keeps its
// earlier value. Users of CurrentVehicle therefore have to cope with null, as RespositionPlayer
// does.
void Gameplay_Handler::SpawnVehicle() {
    engine::Transform* point = chooseSpawnPoint();
    if (!point) {
        engine().log().error("Gameplay_Handler: the chosen area has no spawn point; no vehicle created");
        return;
    }
    CurrentVehicle = createSelectedVehicle(*point);
}

engine::GameObject* Gameplay_Handler::createSelectedVehicle(const engine::Transform& at) {
    // The steps:: prefix is required: inside this class the bare name finds this one-argument
    // member first and hides the free function.
    return steps::createSelectedVehicle(engine(), Vehicles, at, "Gameplay_Handler", "Vehicles");
}

// Ends the intro and hands the car to the player. The intro music stops whatever the setting, and
// driving music follows when music is on. Setting CanUseFuelCounter here is what starts fuel use,
// so time spent in the intro costs none.
void Gameplay_Handler::Drive() {
    setActive(MobileControls, true);
    stop(StartAnim_Music);
    CanUseFuelCounter = true;
    if (engine().prefs().GetInt(keys::Music) == 0) PlayMusic();
    setCameraMode(engine(), vehicle::CameraMode::Chase);
}

// Picks a random clip and plays it. It does not look at the music setting itself; Drive checks
// that before calling, and a new caller has to do the same.
void Gameplay_Handler::PlayMusic() {
    engine::AudioSource* music = GameplayMusic.get();
    if (!music || GameplayMusic_Clips.empty()) return;
    // The index is valid as long as Range leaves out its upper bound: three clips give 0, 1 or 2.
    // The empty check above matters because no index fits an empty list.
    int i = engine().random().Range(0, static_cast<int>(GameplayMusic_Clips.size()));
    music->clip = GameplayMusic_Clips[static_cast<size_t>(i)];
    music->Play();
}

void Gameplay_Handler::StartAnimMusic() {}

void Gameplay_Handler::clickSound() { play(BbtnClickAudio); }

// Stops the game on two levels: the time scale and audio pause act on the whole engine, while
// CanUseFuelCounter makes BatteryHandler return before it counts. Whatever is changed here has to
// be undone in Resume_Btn, and the engine-wide part in Restart_Btn and Home_Btn too.
void Gameplay_Handler::Pause_Btn() {
    engine::Engine& e = engine();
    CanUseFuelCounter = false;
    clickSound();
    setActive(MobileControls, false);
    e.time().setTimeScale(0);
    e.audio().setPause(true);
    setActive(PausePanel, true);
    // The two exits exclude each other: during a mission the player can leave the mission,
    // otherwise go back to the garage.
    setActive(BackToGarage_Btn, !isMissionActive);
    setActive(LeaveMission_Btn, isMissionActive);
}

// Reverses Pause_Btn step by step. The fuel counter is switched on without recalling its state
// before the pause, so this assumes the player was driving.
void Gameplay_Handler::Resume_Btn() {
    engine::Engine& e = engine();
    CanUseFuelCounter = true;
    clickSound();
    setActive(MobileControls, true);
    e.time().setTimeScale(1);
    resumeAudioRespectingSetting(e);
    setActive(PausePanel, false);
}

// Also serves after running out of fuel, where BatteryHandler has set the time scale to 0 and
// paused audio. Both belong to the engine and not to this object, so they are put back before the
// new scene is loaded.
void Gameplay_Handler::Restart_Btn() {
    engine::Engine& e = engine();
    clickSound();
    e.time().setTimeScale(1);
    resumeAudioRespectingSetting(e);
    if (auto* ads = adsOrLog(e)) ads->_ShowInterstitialAd();
    // The scene name is fixed whatever the area; the area is kept in the store, where
    // chooseSpawnPoint reads it.
    loadScene(e, "Gameplay_City");
}

// Fetches the ads manager once because it is used twice: to remove the banner that Start asked
// for, and to show the full-screen ad before the menu loads. Without a manager both are skipped
// and the way home still works.
void Gameplay_Handler::Home_Btn() {
    engine::Engine& e = engine();
    AdsManager* ads = adsOrLog(e);
    if (ads) ads->_DestroyBannerAd();
    clickSound();
    e.time().setTimeScale(1);
    resumeAudioRespectingSetting(e);
    if (ads) ads->_ShowInterstitialAd();
    loadScene(e, "MainMenu");
}

// Moves the current vehicle to the given point, taking over its rotation as well; with no vehicle
// or no target nothing happens. The vehicle ends up non-kinematic even if it was held kinematic
// before the call.
void Gameplay_Handler::RespositionPlayer(engine::Ref<engine::Transform> position) {
    engine::GameObject* vehicle = CurrentVehicle.get();
    engine::Transform* to = position.get();
    if (!vehicle || !to) return;
    // Kinematic for the move, so the jump is a teleport and not a hit.
    setKinematic(CurrentVehicle, true);
    vehicle->transform().setPositionAndRotation(to->position(), to->rotation());
    setKinematic(CurrentVehicle, false);
}

// Plays one random line from the list at full volume, picking the index as PlayMusic does.
void Gameplay_Handler::playVoice(const std::vector<engine::AudioClip*>& clips) {
    engine::AudioSource* voice = StreetFx.get();
    // Lines never overlap: a request while one plays is dropped.
    if (!voice || voice->isPlaying() || clips.empty()) return;
    int i = engine().random().Range(0, static_cast<int>(clips.size()));
    voice->PlayOneShot(clips[static_cast<size_t>(i)], 1.0f);
}

// Both voices share the StreetFx source, so a male line still playing also drops a female request,
// and the reverse.
void Gameplay_Handler::PlayMaleSound() { playVoice(MenFx); }
void Gameplay_Handler::PlayFemaleSound() { playVoice(WomenFx); }

}  // namespace carsim
