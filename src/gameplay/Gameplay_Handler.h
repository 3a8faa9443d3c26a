// The controller of a gameplay scene ("Gameplay", "Gameplay_City"): spawns the
// player vehicle at the chosen area, runs the heads-up display, music, the
// rear-view mirror and the pause menu. Mission objects, pick-ups, volumes and
// the vehicle reach it through `instance`.
//
// The class is one component; its code is split by concern:
//   Gameplay_Handler.cpp           declaration, wake/start, spawning, driving, pause menu, sounds
//   Gameplay_Handler_Hud.cpp       totals, dashboard texts, mirror, damage indicator
//   Gameplay_Handler_Fuel.cpp      fuel gauge colours, filling-station operations
//   Gameplay_Handler_Missions.cpp  mission operations
#pragma once

#include <string>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/audio.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class Gameplay_Handler : public engine::Behaviour {
    CARSIM_COMPONENT(Gameplay_Handler, engine::Behaviour)

public:
    static void declare(engine::Class<Gameplay_Handler>& c);
    Gameplay_Handler() = default;
    Gameplay_Handler(const Gameplay_Handler&) = default;

    // The controller of the current gameplay scene; set on wake. Reads null
    // once that scene is unloaded.
    static engine::Ref<Gameplay_Handler> instance;

    // Fields, in declaration order. References, clips and arrays are scene
    // data; flags start false.
    engine::Ref<engine::GameObject> startbtn;  // calls Drive
    engine::Ref<engine::Transform> instantiatePoint_City;  // also the fallback, and where leaving a mission puts the player
    engine::Ref<engine::Transform> instantiatePoint_Offroad;
    engine::Ref<engine::Transform> instantiatePoint_SeaPort;
    engine::Ref<engine::Transform> instantiatePoint_Airport;
    engine::Ref<engine::Transform> instantiatePoint_StuntsArena;
    std::vector<engine::Ref<engine::GameObject>> Vehicles;  // player vehicle templates, by stored "SelectedCar"
    int MissionTriggerIndex = 0;                            // missions: index offered by the last volume entered
    engine::Ref<engine::GameObject> CurrentMissionTrigger;  // missions: the volume last entered
    engine::Ref<engine::GameObject> CurrentVehicle;         // the copy made at scene start (null in a parking level)
    engine::Ref<engine::Transform> savedPlayerPosition;     // missions: the vehicle's pose while a mission runs
    std::vector<engine::Ref<engine::GameObject>> ToEnableForFreeRoam;
    engine::Ref<engine::GameObject> ToEnableForParking;  // root of the parking-level content
    engine::Ref<engine::GameObject> driftManager;        // the object carrying the drift scorer; held only
    engine::Ref<engine::GameObject> MirrorPanel;
    engine::Ref<engine::ParticleSystem> WheelSmokeParticles;  // takes the vehicle's smoke material
    engine::Ref<engine::GameObject> VictoryEffects;
    std::vector<engine::Ref<engine::GameObject>> SpeedCameras;
    std::vector<engine::Ref<engine::GameObject>> MissionTriggers;
    engine::Ref<engine::GameObject> SplinePathContainer;  // the object carrying the mover's path; held only
    bool isMissionActive = false;
    bool StuntsMissionActive = false;
    bool DestructionMissionActive = false;
    bool TaxiMissionActive = false;
    bool CanUseFuelCounter = false;  // fuel drains only while the player drives
    bool isScreenRecording = false;  // held only
    engine::Ref<engine::GameObject> MobileControls;
    engine::Ref<engine::GameObject> LevelsCompleteCanvas;  // held only
    engine::Ref<engine::GameObject> FlashScreen;
    engine::Ref<engine::Text> SpeedCamRewardText;
    engine::Ref<engine::Text> DistanceTravelled_Text;  // written by the player vehicle
    engine::Ref<engine::Text> VehicleSpeed;            // copied from the dashboard every frame
    engine::Ref<engine::Text> Gear;                    // copied from the dashboard every frame
    engine::Ref<engine::Text> SpeedCamCurrentSpeedText;
    engine::Ref<engine::Text> SpeedCamRequiredSpeedText;
    engine::Ref<engine::GameObject> Stunts_PlayerResetBtn;  // hidden on wake, never shown here
    engine::Ref<engine::GameObject> TaxiMissionCompletePanel;
    engine::Ref<engine::GameObject> ParkourMissionCompletePanel;
    engine::Ref<engine::GameObject> DestructionMissionCompletePanel;
    engine::Ref<engine::Image> ParkingImage;
    engine::Ref<engine::GameObject> TaxiDestination_BG;
    engine::Ref<engine::Text> TaxiCheckPointDestination;
    engine::Ref<engine::Text> Cash_Text;
    engine::Ref<engine::Text> Diamond_Text;
    engine::Ref<engine::GameObject> TaxiMissionStartPanel;
    engine::Ref<engine::GameObject> StuntsMissionStartPanel;
    engine::Ref<engine::GameObject> DestructionMissionStartPanel;
    engine::Ref<engine::GameObject> TaxiInstructionPanel;
    engine::Ref<engine::GameObject> DestructionInstructionPanel;
    engine::Ref<engine::GameObject> DestructionTimer;
    engine::Ref<engine::GameObject> PausePanel;
    engine::Ref<engine::GameObject> LeaveMission_Btn;  // offered on pause during a mission
    engine::Ref<engine::GameObject> BackToGarage_Btn;  // offered on pause in free roam
    engine::Ref<engine::GameObject> ParkingLevelCompletePanel;
    engine::Ref<engine::GameObject> parkingstartpanel;
    engine::Ref<engine::GameObject> parkingcompleteRandom;
    engine::Ref<engine::GameObject> stuntstartpanel;
    engine::Ref<engine::Image> FillingImage;
    engine::Ref<engine::Slider> FuelSlider_MainPanel;  // its value is the fuel level, in whole units
    engine::Ref<engine::Slider> FillingSlider_StationPanel;
    engine::Ref<engine::Slider> FillingSlider_ProcessPanel;
    engine::Ref<engine::GameObject> FillingStationPanel;
    engine::Ref<engine::GameObject> FillingProcessPanel;
    engine::Ref<engine::GameObject> FillWithCash_Btn;
    engine::Ref<engine::GameObject> FillWithAd_Btn;
    engine::Ref<engine::Text> Refilling_Info;
    engine::Ref<engine::GameObject> OutOfBetteryPanel;
    engine::Ref<engine::Image> MainSlider_FillArea;  // the three gauge fills, coloured every frame
    engine::Ref<engine::Image> StationSlider_FillArea;
    engine::Ref<engine::Image> ProcessingSlider_FillArea;
    engine::Ref<engine::AudioSource> StartAnim_Music;  // music of the intro camera flight
    engine::Ref<engine::AudioSource> BbtnClickAudio;
    engine::Ref<engine::AudioSource> GameplayMusic;
    engine::Ref<engine::AudioSource> itemSoundEffect;  // one-shots of pick-ups and checkpoints
    engine::Ref<engine::AudioSource> FlashAudio;
    engine::Ref<engine::AudioSource> FinishPoint;
    engine::Ref<engine::AudioSource> MissionComplete;
    engine::Ref<engine::AudioSource> StreetFx;  // pedestrian voices, one at a time
    engine::Ref<engine::AudioSource> ParkingAudio;
    engine::Ref<engine::AudioSource> PeopleDeathFx;
    engine::AudioClip* CashCollected = nullptr;
    engine::AudioClip* DiamondCollected = nullptr;
    engine::AudioClip* MetalSoundEffect = nullptr;
    engine::AudioClip* CheckPoint = nullptr;
    engine::Ref<engine::GameObject> ZeroGravityAudio;
    engine::Ref<engine::AudioSource> ZeroGravityExit;
    engine::Ref<engine::AudioSource> PointBoxAudio;
    std::vector<engine::AudioClip*> MenFx;
    std::vector<engine::AudioClip*> WomenFx;
    std::vector<engine::AudioClip*> GameplayMusic_Clips;
    engine::Ref<engine::AudioSource> stuntsmissionaudio;
    engine::Ref<engine::GameObject> CashCollected_Anim;
    engine::Ref<engine::GameObject> DiamondCollected_Anim;
    engine::Ref<engine::GameObject> SpeedCamFailedAnim;
    engine::Ref<engine::GameObject> SpeedCamSuccessPanel;
    engine::Ref<engine::Animator> DamageAnim;  // boolean parameter "GotHit"
    bool isParkingLevel = false;                // set on wake from stored "EnableParking"

    // Creates the player vehicle from Vehicles[stored "SelectedCar"] at the
    // spawn point of the stored area. A stored index outside Vehicles falls
    // back to template 0; no template or no spawn point creates nothing.
    void SpawnVehicle();
    // A copy of Vehicles[stored "SelectedCar"] at `at`'s pose, followed by the
    // driving camera; a stored index outside Vehicles creates vehicle 0 (the
    // stored choice is kept, logged). Null, logged, without a template. The
    // copy is not recorded as CurrentVehicle: the caller decides.
    engine::GameObject* createSelectedVehicle(const engine::Transform& at);
    // Cash_Text and Diamond_Text from the stored totals.
    void UpdateGameplayUI();
    // The start button: controls shown, fuel draining, music, chase camera.
    void Drive();
    // A random driving track on GameplayMusic (none when there are no clips).
    void PlayMusic();
    // Kept for the scene data's bindings; does nothing.
    void StartAnimMusic();
    // Toggles the mirror panel and the vehicle's mirror camera together.
    void ShowMirror();
    void Pause_Btn();
    void Resume_Btn();
    // Loads "Gameplay_City" through the loading screen.
    void Restart_Btn();
    // Loads "MainMenu" through the loading screen.
    void Home_Btn();
    // Puts CurrentVehicle at `position`'s pose, its body briefly kinematic so
    // the move is not a collision; the body is left non-kinematic.
    void RespositionPlayer(engine::Ref<engine::Transform> position);
    // One voice line on StreetFx, unless one is already playing.
    void PlayMaleSound();
    void PlayFemaleSound();
    // Raises "GotHit" on DamageAnim; the animation clears it itself.
    void ShowDamageAnimation();

    // Fuel (Gameplay_Handler_Fuel.cpp). The station offer's pay and
    // advertisement buttons: pays 300 cash, or with less requests an
    // interstitial and fills anyway, then starts StartFillingProcess.
    void FillingStation_Accept();
    // The offer's cancel button: back to driving; the station stays used.
    void FillingStation_Cancel();
    // +5 units on all three gauges every 3 s (scaled) until the filling
    // panel's gauge is full, then back to driving.
    engine::Routine StartFillingProcess();

    // Mission operations (Gameplay_Handler_Missions.cpp): the buttons of the
    // mission panels, and what mission objects call when a mission ends.
    void DisableMissionTriggers();
    void EnableMissionTriggers();
    void DiableSpeedCameras();
    void EnableSpeedCameras();
    void StartInstruction_TaxiMission();
    void Start_TaxiMission();
    void TaxiMissionCompleteContinue();
    void Start_DestructionMission();
    void DestructionInstruction_OK();
    // Pays 1000 once per run of a running destruction mission; the panel
    // follows 1.5 s of game time later (DestructionDelaydelay).
    void DestructionMissionCompleted();
    engine::Routine DestructionDelaydelay();
    void Continue_DestructionMission();
    void Restart_DestructionMission();
    void Start_StuntsMission();
    void Continue_StuntsMission();
    void Restart_StuntsMission();
    void Reset_StuntsMission();
    // The pause panel's leave button: back to free roam at the city spawn point, un-paused.
    void LeaveMissionBtn();
    void parking_continuefn();
    void parkingcomplete_continue();
    void freeroam_on();
    void ParkingMissionComplete();
    // Loads the next of the 22 parking levels (after 21 comes 0).
    void NextParkingLevel();
    void Stunts_continuefn(bool IsStunts);
    void SpeedCamSuccess();
    // Real time: it freezes the game between its two waits.
    engine::Routine SpeedCamSuccessDelay();
    void SpeedCamSuccessContinue();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // A negative stored total is logged once per scene, not every frame.
    bool warnedCash_ = false, warnedDiamond_ = false;
    // Gameplay_Handler_Hud.cpp
    void copyDashboardTexts();
    // Gameplay_Handler_Fuel.cpp
    void colourFuelGauges();
    static void declareFuelOps(engine::Class<Gameplay_Handler>& c);
    // Gameplay_Handler_Missions.cpp
    static void declareMissionOps(engine::Class<Gameplay_Handler>& c);
    // Controls shown, chase camera, driving music instead of the success music.
    void backToDriving();
    // Every offer panel hidden and the offer jingle stopped.
    void closeOffers();
    // Counts destruction runs (accept, restart, leave) so a completion
    // routine of an earlier run stops; and whether this run has paid.
    int destructionRun_ = 0;
    bool destructionPaid_ = false;

    engine::Transform* chooseSpawnPoint() const;
    void playVoice(const std::vector<engine::AudioClip*>& clips);
    void clickSound();
};

}  // namespace carsim
