// A small free-roam scene, written as scene data, for the taxi, destruction,
// speed-camera and pedestrian objects: a gameplay controller with the HUD
// parts, sounds and panels those objects use, an ads manager, the driving
// camera and a player vehicle whose speed a test sets directly (it neither
// coasts nor falls), so the dashboard shows exactly the speed wanted. A test
// adds its own mission objects.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/assets.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/ui/widgets.h"

namespace missionstest {

using nlohmann::json;

// The braces hold name and value pairs, which nlohmann::json turns into an object. Components and
// children are arrays even when empty, so a caller can index or extend them without a check.
inline json node(const std::string& name, json components = json::array(), json children = json::array(),
                 bool active = true) {
    return {{"name", name}, {"active", active}, {"components", std::move(components)}, {"children", std::move(children)}};
}

// Takes the node by value and returns the changed copy, so calls can be nested around node(). A
// position already present is replaced.
inline json at(json o, engine::Vec3 p) {
    o["position"] = {p.x, p.y, p.z};
    return o;
}

// A trigger box of `size`, standing on the ground.
inline json triggerBox(engine::Vec3 size) {
    // The centre is raised by half the height, so the bottom face lies at the object's own y = 0.
    // A height of 4 gives a centre at y = 2 and a box from 0 to 4.
    return {{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, size.y / 2, 0}}, {"size", {size.x, size.y, size.z}}};
}

// The outer braces make the component array and the inner ones its single AudioSource object. The
// clip is given by name and must match one added in the fixture's constructor.
inline json sound(const std::string& name, const std::string& clip, bool loop = false) {
    return node(name, {{{"type", "AudioSource"}, {"clip", clip}, {"loop", loop}}});
}

// With `enabled` false the object itself stays active and just its Text component is off, unlike a
// node made with `active` false.
inline json label(const std::string& name, bool enabled = true) {
    return node(name, {{{"type", "Text"}, {"enabled", enabled}}});
}

class MissionObjectsScene : public ::testing::Test {
protected:
    MissionObjectsScene() {
        // These are the names that the sounds and the handler's clip fields in start() refer to,
        // so they are registered before a scene is parsed. A new clip name used there has to be
        // added here as well.
        for (const char* clip : {"Click", "Track", "Jingle", "Win", "Parking", "Box", "Flash", "Metal", "Woman", "Man"})
            e.assets().addClip(clip, 1.5f);
        // Runs for each timeline event but keeps the text of Ad events alone, so a test can
        // compare `ads` with the exact list of requests it expects.
        e.timeline().addSink([this](const engine::TimelineEvent& ev) {
            if (ev.kind == engine::TimelineEvent::Kind::Ad) ads.push_back(ev.text);
        });
    }

    // The scene with `objects` (and scene templates) added, started; the
    // vehicle waits at `kAway`.
    void start(json objects, json templates = json::array()) {
        const std::string c = "Controller/";
        // Most values are paths from the scene root that must match the node tree built below, so
        // renaming a node means changing both places. "@Car" refers to the vehicle template added
        // further down, while Metal, Woman and Man are clip names.
        json handler = {
            {"type", "Gameplay_Handler"},
            {"instantiatePoint_City", "Spawn"},
            {"Vehicles", {"@Car"}},
            {"MobileControls", c + "MobileControls"},
            {"VictoryEffects", c + "Victory"},
            {"SpeedCameras", {"SpeedCamA"}},
            {"Cash_Text", c + "Cash"},
            {"Diamond_Text", c + "Diamond"},
            {"ParkingImage", c + "PickUpBar"},
            {"TaxiDestination_BG", c + "Destination"},
            {"TaxiCheckPointDestination", c + "Destination/Label"},
            {"TaxiMissionCompletePanel", c + "TaxiComplete"},
            {"FlashScreen", c + "Flash"},
            {"SpeedCamRewardText", c + "Reward"},
            {"SpeedCamCurrentSpeedText", c + "Warning/CurrentSpeed"},
            {"SpeedCamRequiredSpeedText", c + "Warning/RequiredSpeed"},
            {"SpeedCamFailedAnim", c + "Warning"},
            {"DamageAnim", c + "Damage"},
            {"BbtnClickAudio", c + "Audio/Click"},
            {"GameplayMusic", c + "Audio/Music"},
            {"FinishPoint", c + "Audio/Finish"},
            {"MissionComplete", c + "Audio/Complete"},
            {"ParkingAudio", c + "Audio/Parking"},
            {"PointBoxAudio", c + "Audio/PointBox"},
            {"FlashAudio", c + "Audio/Flash"},
            {"StreetFx", c + "Audio/StreetFx"},
            {"itemSoundEffect", c + "Audio/Items"},
            {"MetalSoundEffect", "Metal"},
            {"WomenFx", {"Woman"}},
            {"MenFx", {"Man"}},
        };
        // Starts disabled and empty. node() returns plain JSON, so the fill amount can be added
        // afterwards to component 0, the Image.
        json pickUpBar = node("PickUpBar", {{{"type", "Image"}, {"enabled", false}}});
        pickUpBar["components"][0]["fillAmount"] = 0;
        // The nodes that start inactive are Victory, Destination, TaxiComplete, Flash and Warning,
        // so a test can tell that gameplay has shown one. The label inside Destination also has
        // its Text disabled, so activating the parent is not enough to make it show.
        json controller = node(
            "Controller", {handler},
            {node("MobileControls"), node("Victory", json::array(), json::array(), false), label("Cash"),
             label("Diamond"), pickUpBar,
             node("Destination", json::array(), {label("Label", false)}, false),
             node("TaxiComplete", json::array(), json::array(), false), node("Flash", json::array(), json::array(), false),
             label("Reward"),
             node("Warning", json::array(), {label("WarningText"), label("CurrentSpeed"), label("RequiredSpeed")}, false),
             node("Damage", {{{"type", "Animator"}}}),
             node("Audio", json::array(),
                  {sound("Click", "Click"), sound("Music", "Track", true), sound("Finish", "Jingle"),
                   sound("Complete", "Win", true), sound("Parking", "Parking", true), sound("PointBox", "Box"),
                   sound("Flash", "Flash"), node("StreetFx", {{{"type", "AudioSource"}}}),
                   node("Items", {{{"type", "AudioSource"}}})})});
        // A template, not an object in the scene: the handler creates the car from it. With no
        // gravity and zero coasting deceleration, a velocity set by a test stays as it was set.
        // The box is 1.4 high around y = 0.7, so it rests on y = 0.
        json vehicle = {{"name", "Car"},
                    {"tag", "Player"},
                    {"components",
                     {{{"type", "Rigidbody"}, {"useGravity", false}},
                      {{"type", "BoxCollider"}, {"center", {0, 0.7, 0}}, {"size", {1.8, 1.4, 4.5}}},
                      {{"type", "VehicleController"}, {"coastDeceleration", 0}},
                      {{"type", "PlayerVehicle_Settings"}, {"initialColorValue", "FFFFFF"}}}}};
        // Spawn is the handler's instantiatePoint_City, and putting it at kAway is what makes the
        // car appear there.
        json all = {
            node("Ads", {{{"type", "AdsManager"}, {"adLoadingBG", "Ads/Panel"}}},
                 {node("Panel", json::array(), json::array(), false)}),
            node("Camera", {{{"type", "DrivingCamera"}}}),
            at(node("Spawn"), kAway),
            node("SpeedCamA"),
            controller,
        };
        // The test's own objects follow the fixed ones. `objects` is a by-value parameter, so
        // moving its elements out leaves the caller's JSON alone.
        for (auto& o : objects) all.push_back(std::move(o));
        templates.push_back(vehicle);
        std::vector<std::string> errors;
        auto scene = engine::SceneLoader(e).parse("Gameplay", json{{"scene", "Gameplay"}, {"templates", templates}, {"objects", all}}.dump(),
                                                  "test", errors);
        // Loader messages are reported before the scene is checked, so a scene that fails to parse
        // shows its reasons and not just a null pointer.
        for (const auto& err : errors) ADD_FAILURE() << err;
        // A fatal assertion returns from start() alone, not from the test that called it. `gh` and
        // `car` are then still null unless an earlier start() set them.
        ASSERT_TRUE(scene);
        scene_ = &e.scenes().adoptNow(std::move(scene));
        // The handler's instance and its current vehicle are read after this first frame, which
        // gives the scene's objects their start-up.
        e.runFrames(1);
        gh = carsim::Gameplay_Handler::instance.get();
        ASSERT_NE(gh, nullptr);
        ASSERT_NE(gh->CurrentVehicle.get(), nullptr);
        car = gh->CurrentVehicle.get();
    }

    // Needs a completed start(), because scene_ is null until then. audio() depends on it in turn
    // and expects the named node to exist.
    engine::GameObject* find(const std::string& path) const { return scene_->find(path); }
    engine::AudioSource* audio(const std::string& name) const {
        return find("Controller/Audio/" + name)->GetComponent<engine::AudioSource>();
    }
    engine::Rigidbody* body() const { return car->GetComponent<engine::Rigidbody>(); }
    // Reads the stored total from the preferences, not the Cash label, so it does not depend on
    // the HUD having been refreshed.
    int cash() { return e.prefs().GetInt("TotalCash"); }

    // Puts the car at `p`, facing +z, at rest.
    void place(engine::Vec3 p) {
        // The velocity is cleared along with the move, so a car placed after cruise() does not
        // drive on from its new position.
        car->transform().setPositionAndRotation(p, engine::Quat::identity());
        body()->setVelocity({});
    }
    // Drives the car along +z at a steady `kmh`, as the dashboard shows it.
    void cruise(float kmh) { body()->setVelocity({0, 0, (kmh + 0.5f) / 3.6f}); }
    // Runs frames until `done`, at most `seconds` of clock time.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        // The condition is tested before each frame and once more after the deadline, so one that
        // comes true in the very last frame still counts.
        const double end = e.time().unscaledTime() + seconds;
        while (e.time().unscaledTime() < end) {
            if (done()) return true;
            e.runFrames(1);
        }
        return done();
    }
    // Physics steps run so far.
    long steps() { return std::lround(e.time().fixedTime() / engine::Time::kFixedDeltaTime); }

    static constexpr engine::Vec3 kAway{500, 0, 500};

    engine::Engine e;
    // Both pointers are null until start() succeeds, and refer to objects that belong to the
    // running scene.
    carsim::Gameplay_Handler* gh = nullptr;
    engine::GameObject* car = nullptr;
    std::vector<std::string> ads;  // advertising requests, in order

private:
    // Set by start(). The engine's scene list owns the scene, so this pointer is never deleted
    // here.
    engine::Scene* scene_ = nullptr;
};

}  // namespace missionstest
