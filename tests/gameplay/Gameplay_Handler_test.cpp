// The gameplay controller in a small gameplay scene built as scene data: the
// controller with its display, pause menu and audio, an ads manager, a
// loading screen, the driving camera, spawn points and vehicle templates.
#include "gameplay/Gameplay_Handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ANRHandler.h"
#include "ads/AdsManager.h"
#include "core/PrefKeys.h"
#include "flow/LoadingManager.h"
#include "garage/PlayerVehicle_Settings.h"
#include "platform/engine/assets.h"
#include "platform/engine/audio.h"
#include "platform/engine/data_asset.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_loader.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim {
namespace {

using nlohmann::json;

// What varies between the test scenes.
struct SceneSpec {
    // The fixture's constructor registers smoke materials for CarA to CarD, so a scene with more
    // than 4 vehicles would name materials that are not in the asset library.
    int vehicles = 2;                // templates CarA, CarB, ... in Vehicles
    std::string areaWithoutSpawn;    // this area's spawn point is left unset
    bool parkedVehicle = false;      // the parking content carries its own vehicle
    bool mirrorPanelActive = false;  // starting state of the mirror panel
    // Names beyond index 3 are not registered as clips, so keep this between 0 and 4. Zero gives
    // empty arrays rather than absent fields.
    int voiceClips = 2;              // per voice array, and music tracks
    bool managers = true;            // the scene has its ads manager and loading screen
};

// The order carries meaning: gameplayScene derives each spawn point's position and rotation from
// the index here, and the names also form the "instantiatePoint_" field names and the "Spawn_"
// object names.
const char* const kAreas[] = {"City", "Offroad", "SeaPort", "Airport", "StuntsArena"};

// Builds one scene object. Children nest to any depth, and the nesting yields the slash-separated
// paths used throughout, for example "HUD/Fuel/Fill".
json object(const std::string& name, json components = json::array(), json children = json::array(),
            bool active = true) {
    return {{"name", name}, {"active", active}, {"components", std::move(components)},
            {"children", std::move(children)}};
}

// Adds the type to the given fields, so one flat JSON object holds both. A field called "type"
// passed in by a caller would be overwritten.
json component(const std::string& type, json fields = json::object()) {
    fields["type"] = type;
    return fields;
}

// The click list holds a single binding: operation op on the Gameplay_Handler component of the
// object named Controller. The binding goes by name, so renaming that object in gameplayScene
// means changing it here too.
json button(const std::string& name, const std::string& op) {
    return object(name, {component("Button", {{"onClick", {{{"target", "Controller"},
                                                            {"component", "Gameplay_Handler"},
                                                            {"op", op}}}}})});
}

// The component order matters, because gameplayScene patches the settings of the parked car
// through index 3. A component inserted before PlayerVehicle_Settings would shift that index. The
// mirror camera child starts inactive, which the mirror test relies on.
json vehicleTemplate(const std::string& name) {
    return {{"name", name},
            {"tag", "Player"},
            {"components",
             {component("Rigidbody", {{"useGravity", false}}), component("BoxCollider"),
              component("VehicleController"),
              component("PlayerVehicle_Settings", {{"MirrorCam", name + "/MirrorCam"},
                                                   {"SmokeMaterial", "Smoke_" + name},
                                                   {"initialColorValue", "FFFFFF"}})}},
            {"children", {object("MirrorCam", {component("Camera")}, json::array(), false)}}};
}

json audio(const std::string& name, json fields = json::object()) {
    return object(name, {component("AudioSource", std::move(fields))});
}

// Yields prefix0 to prefix(n-1), so ("Man", 2) gives Man0 and Man1. Starting from an explicit
// array keeps the result an empty array, not a JSON null, when n is 0.
json clipNames(const std::string& prefix, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i) a.push_back(prefix + std::to_string(i));
    return a;
}

// Lets a test state just the fields it changes: the callable receives a default SceneSpec by
// reference and the edited copy is returned.
template <class F>
SceneSpec spec(F&& change) {
    SceneSpec s;
    change(s);
    return s;
}

// Maps 0 to CarA, 1 to CarB and so on. The scene, the registered materials and the expected names
// in the selection test go through this same mapping.
std::string vehicleName(int i) { return std::string("Car") + static_cast<char>('A' + i); }

// Turns a SceneSpec into the complete scene JSON. The controller's fields are filled with paths
// that must match the objects built further down, so a renamed object needs its path changed here
// and in the tests that look it up.
json gameplayScene(const SceneSpec& spec) {
    json templates = json::array(), vehicles = json::array();
    for (int i = 0; i < spec.vehicles; ++i) {
        templates.push_back(vehicleTemplate(vehicleName(i)));
        // The vehicle list refers to templates by "@" plus the name, unlike the plain paths used
        // for objects placed in the scene. With vehicles at 0 both arrays stay empty but are still
        // written.
        vehicles.push_back("@" + vehicleName(i));
    }

    json handler = {
        {"startbtn", "HUD/StartBtn"},
        {"Vehicles", vehicles},
        {"ToEnableForFreeRoam", {"FreeRoamA", "FreeRoamB"}},
        {"ToEnableForParking", "Parking"},
        {"MirrorPanel", "HUD/MirrorPanel"},
        {"WheelSmokeParticles", "WheelSmoke"},
        {"MobileControls", "HUD/MobileControls"},
        {"VehicleSpeed", "HUD/Speed"},
        {"Gear", "HUD/Gear"},
        {"Stunts_PlayerResetBtn", "HUD/StuntsReset"},
        {"Cash_Text", "HUD/Cash"},
        {"Diamond_Text", "HUD/Diamond"},
        {"PausePanel", "HUD/PausePanel"},
        {"LeaveMission_Btn", "HUD/PausePanel/LeaveMission"},
        {"BackToGarage_Btn", "HUD/PausePanel/BackToGarage"},
        {"FuelSlider_MainPanel", "HUD/Fuel"},
        {"MainSlider_FillArea", "HUD/Fuel/Fill"},
        {"StationSlider_FillArea", "HUD/StationFill"},
        {"ProcessingSlider_FillArea", "HUD/ProcessFill"},
        {"StartAnim_Music", "Audio/StartAnim"},
        {"BbtnClickAudio", "Audio/Click"},
        {"GameplayMusic", "Audio/Music"},
        {"StreetFx", "Audio/Street"},
        {"MenFx", clipNames("Man", spec.voiceClips)},
        {"WomenFx", clipNames("Woman", spec.voiceClips)},
        {"GameplayMusic_Clips", clipNames("Track", spec.voiceClips)},
        {"DamageAnim", "HUD/Damage"},
    };
    // Each point gets its own position and heading, so a vehicle's transform tells which one was
    // used. SeaPort, at index 2, lies at (30, 0, -10) turned by 60 degrees. City is at (10, 0, 0),
    // so even the default area differs from a vehicle left at the origin.
    json spawns = json::array();
    for (int i = 0; i < 5; ++i) {
        std::string area = kAreas[i];
        json point = object("Spawn_" + area);
        point["position"] = {10.0 * (i + 1), 0.0, -5.0 * i};
        point["rotation"] = {0.0, 30.0 * i, 0.0};
        spawns.push_back(point);
        // Just the controller's reference is left out for the unset area. The Spawn_ object itself
        // is still added to the scene, so the test exercises an unassigned field and not a missing
        // object.
        if (area != spec.areaWithoutSpawn) handler["instantiatePoint_" + area] = "Spawn_" + area;
    }

    // The parked car is a child of the Parking object, which starts inactive, so it belongs to the
    // parking content and not to the templates the controller spawns from.
    json parkingChildren = json::array();
    if (spec.parkedVehicle) {
        json parked = vehicleTemplate("ParkedCar");
        parked["name"] = "ParkedCar";
        // Index 3 is the PlayerVehicle_Settings component. The template helper wrote
        // "ParkedCar/MirrorCam", which fits a vehicle at the root; nested under Parking, the path
        // needs the extra leading part.
        parked["components"][3]["MirrorCam"] = "Parking/ParkedCar/MirrorCam";
        parkingChildren.push_back(parked);
    }

    // The starting states are chosen so that a change shows: the pause panel is off, while the
    // stunts reset button and the mobile controls are on and have to be hidden by the controller.
    // The fuel slider runs from 0 to 100, so its value can be read as a percentage.
    json hud = object(
        "HUD", json::array(),
        {object("Cash", {component("Text")}), object("Diamond", {component("Text")}),
         object("Speed", {component("Text")}), object("Gear", {component("Text")}),
         object("StuntsReset"), object("MobileControls"),
         object("MirrorPanel", json::array(), json::array(), spec.mirrorPanelActive),
         object("Damage", {component("Animator")}),
         object("Fuel", {component("Slider", {{"minValue", 0}, {"maxValue", 100}, {"value", 100}})},
                {object("Fill", {component("Image")})}),
         object("StationFill", {component("Image")}), object("ProcessFill", {component("Image")}),
         object("PausePanel", json::array(), {object("LeaveMission"), object("BackToGarage")}, false),
         button("StartBtn", "Drive"), button("PauseBtn", "Pause_Btn"), button("ResumeBtn", "Resume_Btn"),
         button("RestartBtn", "Restart_Btn"), button("HomeBtn", "Home_Btn"), button("MirrorBtn", "ShowMirror")});

    // Objects are collected in a fixed order: managers first when requested, then the rest, then
    // the spawn points.
    json objects = json::array();
    if (spec.managers) {
        // The ads manager wakes before the loading screen, which calls it.
        objects.push_back(object("Ads", {component("AdsManager", {{"adLoadingBG", "Ads/Panel"}})},
                                 {object("Panel", {component("Text")}, json::array(), false)}));
        // The loading panel starts inactive, so seeing it active after Home shows that the loading
        // screen was really used.
        objects.push_back(object("Loading",
                                 {component("LoadingManager", {{"LoadingPanel", "Loading/Panel"},
                                                               {"sliderBar", "Loading/Panel/Bar"}})},
                                 {object("Panel", json::array(), {object("Bar", {component("Slider")})}, false)}));
    }
    // Both free-roam objects and Parking start inactive, so a test that finds one of them active
    // knows the scene start switched it on. The intro source has playOnAwake and loop set, which
    // means silence with music off has to come from the controller.
    const json rest = {
        object("Camera", {component("DrivingCamera")}),
        object("FreeRoamA", json::array(), json::array(), false),
        object("FreeRoamB", json::array(), json::array(), false),
        object("Parking", json::array(), parkingChildren, false),
        object("WheelSmoke", {component("ParticleSystem")}),
        object("Audio", json::array(),
               {audio("StartAnim", {{"clip", "Intro"}, {"loop", true}, {"playOnAwake", true}}),
                audio("Click", {{"clip", "Click"}}), audio("Music"), audio("Street")}),
        hud,
        object("Controller", {component("Gameplay_Handler", handler)}),
        object("MissionStart"),
    };
    for (const auto& o : rest) objects.push_back(o);
    for (auto& s : spawns) objects.push_back(s);
    return {{"scene", "Gameplay"}, {"templates", templates}, {"objects", objects}};
}

// Owns a fresh engine per test. The usual sequence is: store preferences, call start(), act
// through click() or the controller, then read the result from scene components, the log or the
// recorded ad requests.
class GameplayHandlerTest : public ::testing::Test {
protected:
    // Registers the assets that the scene data refers to by name, before a test can call start().
    GameplayHandlerTest() {
        engine::AssetLibrary& a = e.assets();
        a.addClip("Intro", 60.0f);
        a.addClip("Click", 0.2f);
        // Four of each clip covers the largest voiceClips in use. The voice lines all last 1.5
        // seconds, so the timing in the voice test holds whichever line is picked.
        for (int i = 0; i < 4; ++i) {
            a.addClip("Man" + std::to_string(i), 1.5f);
            a.addClip("Woman" + std::to_string(i), 1.5f);
            a.addClip("Track" + std::to_string(i), 120.0f);
        }
        for (int i = 0; i < 4; ++i) a.addMaterial("Smoke_" + vehicleName(i));
        a.addMaterial("Smoke_ParkedCar");
        // The build's store account, which the ads manager's watchdog check reads.
        engine::addDataAsset(a, "StoreData", carsim::StoreData{"carsim-studio"});
        engine::addDataAsset(a, "ANRSettings", carsim::ANRSettings{{"carsim-studio"}, "com.carsim.anrwatchdog.ANRWatchdog"});
        // Keeps the text of ad events and drops other timeline events, so tests can compare ad
        // requests by name and position.
        e.timeline().addSink([this](const engine::TimelineEvent& ev) {
            if (ev.kind == engine::TimelineEvent::Kind::Ad) ads.push_back(ev.text);
        });
    }

    // Builds the scene, wakes it and runs its first frame (the scene start).
    Gameplay_Handler* start(const SceneSpec& spec = {}) {
        // Parse errors are reported as failures without ending the test by themselves. If no scene
        // results, start() returns null, which is why callers assert on the returned controller
        // before using it.
        std::vector<std::string> errors;
        auto scene = engine::SceneLoader(e).parse("Gameplay", gameplayScene(spec).dump(), "test", errors);
        for (const auto& err : errors) ADD_FAILURE() << err;
        if (!scene) return nullptr;
        // Preferences that steer wake-up or scene start, such as area flags and the music setting,
        // have to be stored before this point. Values stored later are seen by code that reads
        // them again, as UpdateGameplayUI does.
        scene_ = &e.scenes().adoptNow(std::move(scene));
        e.runFrames(1);
        return Gameplay_Handler::instance.get();
    }

    // Needs a scene, so start() must have succeeded first.
    engine::GameObject* find(const std::string& path) const { return scene_->find(path); }
    // Gives null both when the object is missing and when it lacks the component. Tests that use
    // the result directly depend on the path and type matching gameplayScene.
    template <class T>
    T* get(const std::string& path) const {
        engine::GameObject* go = find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Goes through the Button component, so the test also covers the binding from scene data to
    // the operation. A failed assertion here returns from click() alone; the calling test carries
    // on.
    void click(const std::string& path) {
        auto* b = get<engine::Button>(path);
        ASSERT_NE(b, nullptr) << path;
        b->Click();
    }
    // Reads the object's own flag, not whether its parents are active too. The path must exist,
    // since the found object is dereferenced directly.
    bool active(const std::string& path) const { return find(path)->activeSelf(); }
    vehicle::VehiclePackage& package() { return e.service<vehicle::VehiclePackage>(); }
    engine::PrefStore& prefs() { return e.prefs(); }
    // Counts lines, not occurrences, over the whole log since the engine was built. A second event
    // of the same kind therefore raises the earlier count instead of starting from zero.
    size_t logLinesContaining(const std::string& s) {
        return static_cast<size_t>(std::count_if(e.log().lines().begin(), e.log().lines().end(),
                                                 [&](const engine::LogLine& l) {
                                                     return l.text.find(s) != std::string::npos;
                                                 }));
    }

    engine::Engine e;
    std::vector<std::string> ads;  // ad requests, in order

private:
    // Refers to the scene handed to the engine's scene list and does not own it. It is null until
    // start() has adopted a scene.
    engine::Scene* scene_ = nullptr;
};

// ---------------------------------------------------------------------------
// Reflection: scene data and buttons bind to these names.

TEST(GameplayHandlerDeclaration, DeclaresEveryFieldOfTheDataModelInOrder) {
    // Compared as a whole vector, so a field that is added, removed, renamed or moved fails the
    // test. Extend this list at the matching position when the controller gains a field.
    const std::vector<std::string> expected = {
        "startbtn", "instantiatePoint_City", "instantiatePoint_Offroad", "instantiatePoint_SeaPort",
        "instantiatePoint_Airport", "instantiatePoint_StuntsArena", "Vehicles", "MissionTriggerIndex",
        "CurrentMissionTrigger", "CurrentVehicle", "savedPlayerPosition", "ToEnableForFreeRoam",
        "ToEnableForParking", "driftManager", "MirrorPanel", "WheelSmokeParticles", "VictoryEffects",
        "SpeedCameras", "MissionTriggers", "SplinePathContainer", "isMissionActive", "StuntsMissionActive",
        "DestructionMissionActive", "TaxiMissionActive", "CanUseFuelCounter", "isScreenRecording",
        "MobileControls", "LevelsCompleteCanvas", "FlashScreen", "SpeedCamRewardText", "DistanceTravelled_Text",
        "VehicleSpeed", "Gear", "SpeedCamCurrentSpeedText", "SpeedCamRequiredSpeedText", "Stunts_PlayerResetBtn",
        "TaxiMissionCompletePanel", "ParkourMissionCompletePanel", "DestructionMissionCompletePanel",
        "ParkingImage", "TaxiDestination_BG", "TaxiCheckPointDestination", "Cash_Text", "Diamond_Text",
        "TaxiMissionStartPanel", "StuntsMissionStartPanel", "DestructionMissionStartPanel", "TaxiInstructionPanel",
        "DestructionInstructionPanel", "DestructionTimer", "PausePanel", "LeaveMission_Btn", "BackToGarage_Btn",
        "ParkingLevelCompletePanel", "parkingstartpanel", "parkingcompleteRandom", "stuntstartpanel",
        "FillingImage", "FuelSlider_MainPanel", "FillingSlider_StationPanel", "FillingSlider_ProcessPanel",
        "FillingStationPanel", "FillingProcessPanel", "FillWithCash_Btn", "FillWithAd_Btn", "Refilling_Info",
        "OutOfBetteryPanel", "MainSlider_FillArea", "StationSlider_FillArea", "ProcessingSlider_FillArea",
        "StartAnim_Music", "BbtnClickAudio", "GameplayMusic", "itemSoundEffect", "FlashAudio", "FinishPoint",
        "MissionComplete", "StreetFx", "ParkingAudio", "PeopleDeathFx", "CashCollected", "DiamondCollected",
        "MetalSoundEffect", "CheckPoint", "ZeroGravityAudio", "ZeroGravityExit", "PointBoxAudio", "MenFx",
        "WomenFx", "GameplayMusic_Clips", "stuntsmissionaudio", "CashCollected_Anim", "DiamondCollected_Anim",
        "SpeedCamFailedAnim", "SpeedCamSuccessPanel", "DamageAnim", "isParkingLevel"};
    // The behaviour's own fields come first.
    const auto& fields = Gameplay_Handler::staticClass().fields;
    // The number of inherited fields is taken from the base class at run time, so new base fields
    // do not shift the comparison.
    const size_t inherited = engine::Behaviour::staticClass().fields.size();
    std::vector<std::string> declared;
    for (size_t i = inherited; i < fields.size(); ++i) declared.push_back(fields[i].name);
    EXPECT_EQ(declared, expected);
}

TEST(GameplayHandlerDeclaration, DeclaresEveryOperationButtonsCall) {
    const engine::ClassInfo& cls = Gameplay_Handler::staticClass();
    // A lookup by name returns null for an unknown operation. This list covers the operations that
    // need to exist and does not reject additional ones.
    for (const char* op : {"SpawnVehicle", "UpdateGameplayUI", "Drive", "PlayMusic", "StartAnimMusic", "ShowMirror",
                           "Pause_Btn", "Resume_Btn", "Restart_Btn", "Home_Btn", "RespositionPlayer",
                           "PlayMaleSound", "PlayFemaleSound", "ShowDamageAnimation"})
        EXPECT_NE(cls.op(op), nullptr) << op;
    ASSERT_NE(cls.op("RespositionPlayer"), nullptr);
    // RespositionPlayer takes an object, which is what lets the later test pass a target through
    // OpArg.
    EXPECT_EQ(cls.op("RespositionPlayer")->arg, engine::ArgKind::Object);
}

// ---------------------------------------------------------------------------
// Wake-up and scene start.

TEST_F(GameplayHandlerTest, WakeUpShowsTotalsHidesStuntsResetAndSetsInstance) {
    // Stored before start() because the totals are copied to the display during wake-up.
    prefs().SetInt(keys::TotalCash, 1234);
    prefs().SetInt(keys::TotalDiamond, 56);
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    EXPECT_EQ(gh, get<Gameplay_Handler>("Controller"));
    EXPECT_FALSE(gh->isParkingLevel);
    EXPECT_EQ(get<engine::Text>("HUD/Cash")->text, "1234");
    EXPECT_EQ(get<engine::Text>("HUD/Diamond")->text, "56");
    EXPECT_FALSE(active("HUD/StuntsReset"));
}

TEST_F(GameplayHandlerTest, SceneStartRunsTheIntroWithTheSpawnedVehicle) {
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    ASSERT_FALSE(ads.empty());
    // Looks at the latest request, so requests made earlier during wake-up would not disturb this
    // check.
    EXPECT_EQ(ads.back(), "_ShowBannerAd");
    EXPECT_EQ(prefs().GetInt(keys::RateUsPanel), 1);
    EXPECT_TRUE(active("FreeRoamA"));
    EXPECT_TRUE(active("FreeRoamB"));
    EXPECT_FALSE(active("Parking"));

    auto* settings = PlayerVehicle_Settings::instance.get();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(gh->CurrentVehicle.get(), nullptr);
    // The settings instance and CurrentVehicle are set separately, and this ties them together:
    // both must refer to the same spawned object.
    EXPECT_EQ(settings->gameObject(), gh->CurrentVehicle.get());
    EXPECT_TRUE(settings->CanCalculateDistance);
    // No car choice is stored, so the first template is spawned, and the smoke takes that
    // vehicle's material, Smoke_CarA.
    EXPECT_EQ(get<engine::ParticleSystem>("WheelSmoke")->material, e.assets().material("Smoke_CarA"));

    vehicle::DrivingCamera* cam = package().camera();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->mode(), vehicle::CameraMode::Intro);
    // The camera has to follow the spawned copy. Comparing transform addresses rules out a
    // different object that happens to stand at the same place.
    EXPECT_EQ(cam->target.get(), &gh->CurrentVehicle->transform());
    // Controls and fuel use stay off during the intro; Drive turns both on.
    EXPECT_FALSE(active("HUD/MobileControls"));
    EXPECT_FALSE(gh->CanUseFuelCounter);
}

struct SpawnCase {
    std::vector<std::string> flags;  // stored as 1
    std::string expected;            // area whose spawn point is used
};

class GameplayHandlerSpawnPoint : public GameplayHandlerTest, public ::testing::WithParamInterface<SpawnCase> {};

// Several flags may be set at once, and the controller checks them in the order of kAreas, not in
// the order they were stored.
TEST_P(GameplayHandlerSpawnPoint, FirstSetAreaFlagInOrderWins) {
    for (const auto& f : GetParam().flags) prefs().SetInt(f, 1);
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    engine::GameObject* car = gh->CurrentVehicle.get();
    ASSERT_NE(car, nullptr);
    // The expected transform is read from the scene instead of being repeated as numbers, so the
    // layout in gameplayScene can change without touching this test.
    const engine::Transform& point = find("Spawn_" + GetParam().expected)->transform();
    EXPECT_EQ(car->transform().position(), point.position());
    EXPECT_EQ(car->transform().rotation(), point.rotation());
}

// The cases with two flags list the later area first, so a rule of "first stored wins" would fail.
// For {Airport, Offroad} the answer is Offroad, since it precedes Airport in the checking order.
// With no flag set, City is the default.
INSTANTIATE_TEST_SUITE_P(
    Areas, GameplayHandlerSpawnPoint,
    ::testing::Values(SpawnCase{{}, "City"}, SpawnCase{{"City"}, "City"}, SpawnCase{{"Offroad"}, "Offroad"},
                      SpawnCase{{"SeaPort"}, "SeaPort"}, SpawnCase{{"Airport"}, "Airport"},
                      SpawnCase{{"StuntsArena"}, "StuntsArena"}, SpawnCase{{"Airport", "Offroad"}, "Offroad"},
                      SpawnCase{{"StuntsArena", "SeaPort"}, "SeaPort"}, SpawnCase{{"StuntsArena", "City"}, "City"}));

// An absent key and an invalid number both end at template 0, but only the invalid number is
// logged, so the two need separate expectations.
struct SelectedCarCase {
    std::optional<int> stored;  // nullopt: key absent
    int expectedTemplate;
    bool logsFallback;
};

class GameplayHandlerSelectedCar : public GameplayHandlerTest,
                                   public ::testing::WithParamInterface<SelectedCarCase> {};

TEST_P(GameplayHandlerSelectedCar, SpawnsTheStoredVehicleOrFallsBackToTheFirst) {
    const SelectedCarCase& c = GetParam();
    if (c.stored) prefs().SetInt(keys::SelectedCar, *c.stored);
    // Three templates make 0 to 2 the valid indices.
    Gameplay_Handler* gh = start(spec([](SceneSpec& s) { s.vehicles = 3; }));
    ASSERT_NE(gh, nullptr);
    ASSERT_NE(gh->CurrentVehicle.get(), nullptr);
    EXPECT_EQ(gh->CurrentVehicle->name, vehicleName(c.expectedTemplate));
    EXPECT_EQ(logLinesContaining("SelectedCar"), c.logsFallback ? 1u : 0u);
    // The stored choice is left alone.
    EXPECT_EQ(prefs().HasKey(keys::SelectedCar), c.stored.has_value());
    if (c.stored) {
        EXPECT_EQ(prefs().GetInt(keys::SelectedCar), *c.stored);
    }
}

// 3 is the first index past the end, 999 is far beyond it and -1 lies below the range. Each gives
// CarA and one log line, while the stored 2 gives CarC with no log line.
INSTANTIATE_TEST_SUITE_P(Stored, GameplayHandlerSelectedCar,
                         ::testing::Values(SelectedCarCase{std::nullopt, 0, false}, SelectedCarCase{2, 2, false},
                                           SelectedCarCase{3, 0, true}, SelectedCarCase{999, 0, true},
                                           SelectedCarCase{-1, 0, true}));

// An empty template list must not be indexed, even for the fallback to the first vehicle. The
// controller remains usable with CurrentVehicle null.
TEST_F(GameplayHandlerTest, NoVehicleTemplatesLogsAndCreatesNothing) {
    Gameplay_Handler* gh = start(spec([](SceneSpec& s) { s.vehicles = 0; }));
    ASSERT_NE(gh, nullptr);
    EXPECT_EQ(gh->CurrentVehicle.get(), nullptr);
    EXPECT_EQ(PlayerVehicle_Settings::instance.get(), nullptr);
    EXPECT_EQ(logLinesContaining("Vehicles is empty"), 1u);
    e.runFrames(3);  // the display keeps running without a vehicle
    EXPECT_EQ(get<engine::Text>("HUD/Gear")->text, package().gearText());
}

// A chosen area without a point does not fall back to City, although City's point is set in this
// scene. No vehicle is created and the problem is logged once.
TEST_F(GameplayHandlerTest, AreaWithoutSpawnPointLogsAndCreatesNothing) {
    prefs().SetInt(keys::Airport, 1);
    Gameplay_Handler* gh = start(spec([](SceneSpec& s) { s.areaWithoutSpawn = "Airport"; }));
    ASSERT_NE(gh, nullptr);
    EXPECT_EQ(gh->CurrentVehicle.get(), nullptr);
    EXPECT_EQ(logLinesContaining("no spawn point"), 1u);
}

// With parking enabled the controller switches content and skips spawning. This scene has no
// parked car, so the rest of the scene start has to cope with there being no vehicle settings at
// all.
TEST_F(GameplayHandlerTest, ParkingLevelLeavesTheVehicleToTheLevel) {
    prefs().SetInt(keys::EnableParking, 1);
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    EXPECT_TRUE(gh->isParkingLevel);
    EXPECT_TRUE(active("Parking"));
    EXPECT_FALSE(active("FreeRoamA"));
    EXPECT_FALSE(active("FreeRoamB"));
    EXPECT_EQ(gh->CurrentVehicle.get(), nullptr);
    EXPECT_EQ(PlayerVehicle_Settings::instance.get(), nullptr);
    // Still a normal intro: camera, controls hidden, nothing thrown.
    EXPECT_EQ(package().camera()->mode(), vehicle::CameraMode::Intro);
    EXPECT_FALSE(active("HUD/MobileControls"));
    // The material comes from the vehicle settings. Without a vehicle there is none to copy, so it
    // stays unset.
    EXPECT_EQ(get<engine::ParticleSystem>("WheelSmoke")->material, nullptr);
    for (const auto& l : e.log().lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
}

// CurrentVehicle stays null here although a vehicle exists. Code that needs the vehicle on a
// parking level has to go through PlayerVehicle_Settings::instance, which is how distance counting
// and the smoke material reach the parked car.
TEST_F(GameplayHandlerTest, ParkingLevelWithItsOwnVehicleStartsDistanceCounting) {
    prefs().SetInt(keys::EnableParking, 1);
    Gameplay_Handler* gh = start(spec([](SceneSpec& s) { s.parkedVehicle = true; }));
    ASSERT_NE(gh, nullptr);
    EXPECT_EQ(gh->CurrentVehicle.get(), nullptr);
    auto* parked = get<PlayerVehicle_Settings>("Parking/ParkedCar");
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(PlayerVehicle_Settings::instance.get(), parked);
    EXPECT_TRUE(parked->CanCalculateDistance);
    EXPECT_EQ(get<engine::ParticleSystem>("WheelSmoke")->material, e.assets().material("Smoke_ParkedCar"));
}

// ---------------------------------------------------------------------------
// Music and driving.

struct MusicCase {
    int storedMusic;  // 1 = music off
};

class GameplayHandlerMusic : public GameplayHandlerTest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(GameplayHandlerMusic, IntroAndDrivingMusicFollowTheSetting) {
    // The stored value is inverted: 0, which is also the reading of an absent key in these tests,
    // means music on.
    const bool musicOn = GetParam().storedMusic == 0;
    prefs().SetInt(keys::Music, GetParam().storedMusic);
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    auto* intro = get<engine::AudioSource>("Audio/StartAnim");
    auto* music = get<engine::AudioSource>("Audio/Music");
    // The source would start by itself on waking, so the music-off case shows that the controller
    // silences it by the end of the first frame.
    EXPECT_EQ(intro->isPlaying(), musicOn);

    click("HUD/StartBtn");
    EXPECT_FALSE(intro->isPlaying());
    EXPECT_EQ(music->isPlaying(), musicOn);
    if (musicOn) {
        ASSERT_NE(music->clip, nullptr);
        // rfind with position 0 matches at the start of the string alone, so this is a prefix
        // test. The track is drawn at random, hence no exact name.
        EXPECT_EQ(music->clip->name.rfind("Track", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Setting, GameplayHandlerMusic, ::testing::Values(MusicCase{0}, MusicCase{1}));

TEST_F(GameplayHandlerTest, DriveHandsControlToThePlayer) {
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    click("HUD/StartBtn");
    EXPECT_TRUE(active("HUD/MobileControls"));
    EXPECT_TRUE(gh->CanUseFuelCounter);
    EXPECT_EQ(package().camera()->mode(), vehicle::CameraMode::Chase);
}

// Guards both ends of the random range: leaving out the last clip would lose Track3, and going one
// too far would index outside the array. With four equally likely tracks, the chance that 200
// draws miss one is about 4 × 0.75^200, or roughly 4e-25.
TEST_F(GameplayHandlerTest, MusicTracksAreDrawnFromAllClips) {
    Gameplay_Handler* gh = start(spec([](SceneSpec& s) { s.voiceClips = 4; }));
    ASSERT_NE(gh, nullptr);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        gh->PlayMusic();
        seen.insert(get<engine::AudioSource>("Audio/Music")->clip->name);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Track0", "Track1", "Track2", "Track3"}));
}

// With zero clips there is no valid index to draw, so each play method has to return before
// choosing one. The play count also catches a sound that started and stopped again.
TEST_F(GameplayHandlerTest, EmptyClipArraysPlayNothing) {
    Gameplay_Handler* gh = start(spec([](SceneSpec& s) { s.voiceClips = 0; }));
    ASSERT_NE(gh, nullptr);
    click("HUD/StartBtn");
    gh->PlayMaleSound();
    gh->PlayFemaleSound();
    EXPECT_FALSE(get<engine::AudioSource>("Audio/Music")->isPlaying());
    EXPECT_EQ(get<engine::AudioSource>("Audio/Street")->playCount(), 0);
}

// ---------------------------------------------------------------------------
// Pause menu.

struct PauseCase {
    bool missionActive;
};

class GameplayHandlerPause : public GameplayHandlerTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(GameplayHandlerPause, PauseOffersLeavingOnlyDuringAMission) {
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    click("HUD/StartBtn");
    // Set directly, because the pause menu depends on this flag alone and no mission needs to be
    // run.
    gh->isMissionActive = GetParam().missionActive;
    // Taken after Drive has been clicked, so the later comparison measures just the click sound of
    // the pause button.
    const int clicks = get<engine::AudioSource>("Audio/Click")->playCount();

    click("HUD/PauseBtn");
    EXPECT_FALSE(gh->CanUseFuelCounter);
    EXPECT_EQ(get<engine::AudioSource>("Audio/Click")->playCount(), clicks + 1);
    EXPECT_FALSE(active("HUD/MobileControls"));
    EXPECT_EQ(e.time().timeScale(), 0.0f);
    EXPECT_TRUE(e.audio().pause());
    EXPECT_TRUE(active("HUD/PausePanel"));
    // Exactly one of the two buttons is shown: leaving the mission while one is active, going back
    // to the garage otherwise.
    EXPECT_EQ(active("HUD/PausePanel/LeaveMission"), GetParam().missionActive);
    EXPECT_EQ(active("HUD/PausePanel/BackToGarage"), !GetParam().missionActive);
}

INSTANTIATE_TEST_SUITE_P(Modes, GameplayHandlerPause, ::testing::Values(PauseCase{false}, PauseCase{true}));

struct AudioSettingCase {
    int storedAudio;  // 1 = all sound off
};

class GameplayHandlerLeavePause : public GameplayHandlerTest,
                                  public ::testing::WithParamInterface<AudioSettingCase> {
protected:
    // Prepares the common starting point for Resume, Home and Restart: sound setting applied,
    // driving begun, then paused.
    Gameplay_Handler* pausedWhileDriving() {
        prefs().SetInt(keys::Audio, GetParam().storedAudio);
        e.audio().setPause(GetParam().storedAudio == 1);  // as the main menu left it
        Gameplay_Handler* gh = start();
        if (!gh) return nullptr;
        click("HUD/StartBtn");
        click("HUD/PauseBtn");
        // Drops requests made up to the pause, such as the banner at scene start, so index 0 is
        // the first request made by the button under test.
        ads.clear();
        return gh;
    }
    bool soundOff() const { return GetParam().storedAudio == 1; }
};

TEST_P(GameplayHandlerLeavePause, ResumeRestoresDrivingAndKeepsTheSoundSetting) {
    Gameplay_Handler* gh = pausedWhileDriving();
    ASSERT_NE(gh, nullptr);
    click("HUD/ResumeBtn");
    EXPECT_TRUE(gh->CanUseFuelCounter);
    EXPECT_TRUE(active("HUD/MobileControls"));
    EXPECT_EQ(e.time().timeScale(), 1.0f);
    // Pausing silences audio in both cases, so resuming must go back to the stored setting rather
    // than simply unpausing. With the setting at 1 the audio stays paused.
    EXPECT_EQ(e.audio().pause(), soundOff());
    EXPECT_FALSE(active("HUD/PausePanel"));
    EXPECT_TRUE(ads.empty());
}

// Time scale belongs to the engine and not to the scene, so a value of 0 left over from the pause
// would carry into the main menu.
TEST_P(GameplayHandlerLeavePause, HomeLoadsTheMainMenuWithTimeRunning) {
    ASSERT_NE(pausedWhileDriving(), nullptr);
    click("HUD/HomeBtn");
    EXPECT_EQ(e.time().timeScale(), 1.0f);
    EXPECT_EQ(e.audio().pause(), soundOff());
    // The loading screen's own requests follow ours.
    ASSERT_GE(ads.size(), 2u);
    // Order matters: the banner is removed before the interstitial is requested.
    EXPECT_EQ(ads[0], "_DestroyBannerAd");
    EXPECT_EQ(ads[1], "_ShowInterstitialAd");
    EXPECT_EQ(get<LoadingManager>("Loading")->SceneName, "MainMenu");
    EXPECT_TRUE(active("Loading/Panel"));
}

// Ads and the loading screen are optional for leaving. Without them the controller logs the gap
// and loads the scene directly, with time and audio already restored.
TEST_F(GameplayHandlerTest, WithoutAdsOrLoadingScreenHomeStillLeaves) {
    Gameplay_Handler* gh = start(spec([](SceneSpec& s) { s.managers = false; }));
    ASSERT_NE(gh, nullptr);
    EXPECT_EQ(logLinesContaining("no AdsManager"), 1u);  // the banner at scene start
    click("HUD/PauseBtn");
    click("HUD/HomeBtn");
    EXPECT_EQ(e.time().timeScale(), 1.0f);
    EXPECT_FALSE(e.audio().pause());
    // The count includes the line from scene start, so Home adds exactly one.
    EXPECT_EQ(logLinesContaining("no AdsManager"), 2u);
    EXPECT_EQ(logLinesContaining("loading \"MainMenu\" directly"), 1u);
}

TEST_P(GameplayHandlerLeavePause, RestartReloadsTheCityScene) {
    ASSERT_NE(pausedWhileDriving(), nullptr);
    click("HUD/RestartBtn");
    EXPECT_EQ(e.time().timeScale(), 1.0f);
    EXPECT_EQ(e.audio().pause(), soundOff());
    ASSERT_FALSE(ads.empty());
    EXPECT_EQ(ads[0], "_ShowInterstitialAd");
    // The list also holds requests made by the loading screen, so this checks that the whole
    // restart produces a single interstitial.
    EXPECT_EQ(std::count(ads.begin(), ads.end(), "_ShowInterstitialAd"), 1);
    // Restart asks for the scene by a fixed name, which differs from "Gameplay", the name this
    // test scene was loaded under.
    EXPECT_EQ(get<LoadingManager>("Loading")->SceneName, "Gameplay_City");
}

INSTANTIATE_TEST_SUITE_P(SoundSetting, GameplayHandlerLeavePause,
                         ::testing::Values(AudioSettingCase{0}, AudioSettingCase{1}));

// Frames go on while the time scale is 0, so the per-frame display must not depend on elapsed game
// time.
TEST_F(GameplayHandlerTest, PauseFreezesGameTimeButNotTheDisplay) {
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    click("HUD/PauseBtn");
    const double before = e.time().time();
    // 10 is below the red limit of 30, while the slider started at 100, so the fill can turn red
    // only if the display was updated during the pause.
    get<engine::Slider>("HUD/Fuel")->setValue(10);
    e.runFrames(5);
    EXPECT_EQ(e.time().time(), before);
    EXPECT_EQ(get<engine::Image>("HUD/Fuel/Fill")->color, engine::Color(1, 0, 0, 1));
}

// ---------------------------------------------------------------------------
// Mirror, voices, damage, moving the player.

struct MirrorCase {
    bool panelStartsActive;
};

class GameplayHandlerMirror : public GameplayHandlerTest, public ::testing::WithParamInterface<MirrorCase> {};

// The camera copies the panel's new state and is not toggled on its own. If the panel starts on
// and the camera off, the first click turns the panel off and leaves the camera off; toggling both
// would leave them opposite for good.
TEST_P(GameplayHandlerMirror, PanelDecidesAndTheCameraFollows) {
    const bool initial = GetParam().panelStartsActive;
    Gameplay_Handler* gh = start(spec([&](SceneSpec& s) { s.mirrorPanelActive = initial; }));
    ASSERT_NE(gh, nullptr);
    engine::GameObject* cam = PlayerVehicle_Settings::instance->MirrorCam.get();
    ASSERT_NE(cam, nullptr);
    ASSERT_FALSE(cam->activeSelf());  // the template's camera starts off

    click("HUD/MirrorBtn");
    EXPECT_EQ(active("HUD/MirrorPanel"), !initial);
    EXPECT_EQ(cam->activeSelf(), !initial);
    click("HUD/MirrorBtn");
    EXPECT_EQ(active("HUD/MirrorPanel"), initial);
    EXPECT_EQ(cam->activeSelf(), initial);
}

INSTANTIATE_TEST_SUITE_P(StartState, GameplayHandlerMirror, ::testing::Values(MirrorCase{false}, MirrorCase{true}));

// Male and female lines share the Street source, so a line of either kind blocks the other until
// it has ended.
TEST_F(GameplayHandlerTest, VoiceRequestWhileALinePlaysIsIgnored) {
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    auto* street = get<engine::AudioSource>("Audio/Street");
    gh->PlayMaleSound();
    EXPECT_EQ(street->playCount(), 1);
    EXPECT_TRUE(street->isPlaying());
    gh->PlayFemaleSound();
    gh->PlayMaleSound();
    EXPECT_EQ(street->playCount(), 1);

    // 1.6 seconds leaves a small margin over the clip length, so the source has finished whatever
    // the frame step rounds to.
    e.runFor(1.6);  // the 1.5 s line has ended
    EXPECT_FALSE(street->isPlaying());
    gh->PlayFemaleSound();
    EXPECT_EQ(street->playCount(), 2);
}

TEST_F(GameplayHandlerTest, DamageAnimationRaisesGotHit) {
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    auto* anim = get<engine::Animator>("HUD/Damage");
    EXPECT_FALSE(anim->GetBool("GotHit"));
    gh->ShowDamageAnimation();
    EXPECT_TRUE(anim->GetBool("GotHit"));
}

// Calls the operation through its declaration with an object argument, the way a scene binding
// would, rather than calling the method directly.
TEST_F(GameplayHandlerTest, RespositionPlayerMovesTheVehicleAndLeavesItFree) {
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    engine::GameObject* target = find("MissionStart");
    target->transform().setPosition({40, 1, -12});
    target->transform().setEulerAngles({0, 90, 0});
    const engine::OpInfo* op = Gameplay_Handler::staticClass().op("RespositionPlayer");
    ASSERT_NE(op, nullptr);
    op->call(*gh, engine::OpArg{target});

    engine::GameObject* car = gh->CurrentVehicle.get();
    EXPECT_EQ(car->transform().position(), target->transform().position());
    EXPECT_EQ(car->transform().rotation(), target->transform().rotation());
    // The body must not be left kinematic after the move, or physics could no longer drive the
    // vehicle.
    EXPECT_FALSE(car->GetComponent<engine::Rigidbody>()->isKinematic());
    // A few more frames show that the move lasts and physics does not put the old position back.
    // The template turns gravity off, so the free body is not pulled down from y = 1.
    e.runFrames(3);
    EXPECT_EQ(car->transform().position(), target->transform().position());
}

// ---------------------------------------------------------------------------
// Per-frame display.

struct FuelCase {
    float level;
    engine::Color expected;
};

const engine::Color kGreen{0, 1, 0, 1};
// Green and blue are 235/255 and 4/255 written as floats. The comparison is exact, so the digits
// have to match the controller's colour.
const engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
const engine::Color kRed{1, 0, 0, 1};

class GameplayHandlerFuelGauge : public GameplayHandlerTest, public ::testing::WithParamInterface<FuelCase> {};

// The level is read from the main slider alone; the station and processing fills follow it and
// have no level of their own in this scene.
TEST_P(GameplayHandlerFuelGauge, AllThreeFillsTakeTheColourOfTheLevel) {
    ASSERT_NE(start(), nullptr);
    get<engine::Slider>("HUD/Fuel")->setValue(GetParam().level);
    e.runFrames(1);
    for (const char* fill : {"HUD/Fuel/Fill", "HUD/StationFill", "HUD/ProcessFill"})
        EXPECT_EQ(get<engine::Image>(fill)->color, GetParam().expected) << fill;
}

// The pairs sit on either side of each limit: 70 is still green and 69 yellow, 30 is still yellow
// and 29 red. 100 and 0 cover the ends of the slider.
INSTANTIATE_TEST_SUITE_P(Levels, GameplayHandlerFuelGauge,
                         ::testing::Values(FuelCase{100, kGreen}, FuelCase{70, kGreen}, FuelCase{69, kYellow},
                                           FuelCase{30, kYellow}, FuelCase{29, kRed}, FuelCase{0, kRed}));

// The package a program provides (a real one, or this test's) is the one the
// controller reads and pauses, and the one the scene's camera joins.
class FixedDashboard final : public vehicle::VehiclePackage {
public:
    using VehiclePackage::VehiclePackage;
    // Fixed texts that the simulation does not change, so finding them on the display proves that
    // they came from this package.
    const std::string& speedText() const override { return speed; }
    const std::string& gearText() const override { return gear; }
    // Counts the call and then passes it on, so the base class still records the paused state that
    // the test reads through carAudioPaused().
    void PauseCarAudio() override {
        ++pauses;
        VehiclePackage::PauseCarAudio();
    }
    std::string speed = "88", gear = "4";
    int pauses = 0;
};

TEST_F(GameplayHandlerTest, AProvidedVehiclePackageServesTheController) {
    // Has to happen before start(), because the camera registers with the package during scene
    // loading or the first frame.
    auto& pkg = e.provide<vehicle::VehiclePackage>(std::make_shared<FixedDashboard>(e));
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    click("HUD/StartBtn");
    e.runFrames(2);
    EXPECT_EQ(get<engine::Text>("HUD/Speed")->text, "88");
    EXPECT_EQ(get<engine::Text>("HUD/Gear")->text, "4");
    EXPECT_EQ(pkg.camera(), get<vehicle::DrivingCamera>("Camera"));
    gh->SpeedCamSuccess();
    // A count of exactly 1 also shows that neither scene start nor Drive paused the car audio
    // through this package.
    EXPECT_EQ(pkg.pauses, 1);
    EXPECT_TRUE(pkg.carAudioPaused());
}

// Compares the display with the package's own text, not with a fixed speed, so tuning the vehicle
// does not break it.
TEST_F(GameplayHandlerTest, DashboardTextsAreCopiedEveryFrame) {
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    click("HUD/StartBtn");
    package().mobileInput.gas = 1;
    // Holding the gas for 90 frames gets the car moving. Without a speed other than "0", matching
    // texts would prove little.
    e.runFrames(90);
    EXPECT_NE(package().speedText(), "0");
    EXPECT_EQ(get<engine::Text>("HUD/Speed")->text, package().speedText());
    EXPECT_EQ(get<engine::Text>("HUD/Gear")->text, package().gearText());

    package().useMiles = true;
    // One frame is enough for a change of unit to reach the display.
    e.runFrames(1);
    EXPECT_EQ(get<engine::Text>("HUD/Speed")->text, package().speedText());
}

TEST_F(GameplayHandlerTest, UpdateGameplayUIShowsTheCurrentTotals) {
    Gameplay_Handler* gh = start();
    ASSERT_NE(gh, nullptr);
    // Changed after scene start, so the display is out of date until UpdateGameplayUI reads the
    // stored totals again.
    prefs().SetInt(keys::TotalCash, 1500);
    prefs().SetInt(keys::TotalDiamond, -3);
    gh->UpdateGameplayUI();
    EXPECT_EQ(get<engine::Text>("HUD/Cash")->text, "1500");
    EXPECT_EQ(get<engine::Text>("HUD/Diamond")->text, "0");  // a negative total shows as 0
    // The clamp applies to the shown text alone; the stored total keeps its value of -3.
    EXPECT_EQ(prefs().GetInt(keys::TotalDiamond), -3);
}

}  // namespace
}  // namespace carsim
