// Fuel in a small gameplay scene: the countdown of BatteryHandler, a filling
// station volume the player vehicle stands in, and the station panels of the
// gameplay controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/PrefKeys.h"
#include "gameplay/BatteryHandler.h"
#include "gameplay/Filling_Point.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {
namespace {

using nlohmann::json;

json object(const std::string& name, json components = json::array(), json children = json::array(),
            bool active = true) {
    return {{"name", name}, {"active", active}, {"components", std::move(components)},
            {"children", std::move(children)}};
}

json component(const std::string& type, json fields = json::object()) {
    fields["type"] = type;
    return fields;
}

json gauge(const std::string& name, float value) {
    return object(name, {component("Slider", {{"minValue", 0}, {"maxValue", 100}, {"value", value},
                                              {"wholeNumbers", true}})},
                  {object("Fill", {component("Image")})});
}

// The car starts inside Station (at the origin) unless placed elsewhere.
json fuelScene(float fuel, engine::Vec3 carAt) {
    json handler = {
        {"CurrentVehicle", "Car"},
        {"MobileControls", "HUD/MobileControls"},
        {"FillingImage", "HUD/Ring"},
        {"FuelSlider_MainPanel", "HUD/Fuel"},
        {"FillingSlider_StationPanel", "HUD/StationPanel/Fuel"},
        {"FillingSlider_ProcessPanel", "HUD/ProcessPanel/Fuel"},
        {"FillingStationPanel", "HUD/StationPanel"},
        {"FillingProcessPanel", "HUD/ProcessPanel"},
        {"FillWithCash_Btn", "HUD/StationPanel/Cash"},
        {"FillWithAd_Btn", "HUD/StationPanel/Ad"},
        {"Refilling_Info", "HUD/StationPanel/Info"},
        {"OutOfBetteryPanel", "HUD/OutOfFuel"},
        {"MainSlider_FillArea", "HUD/Fuel/Fill"},
        {"itemSoundEffect", "Item"},
        {"ParkingAudio", "Parking"},
        {"CashCollected", "Cash"},
    };
    json hud = object("HUD", json::array(),
                      {object("MobileControls"),
                       object("Ring", {component("Image", {{"fillAmount", 0}, {"enabled", false}})}),
                       gauge("Fuel", fuel),
                       object("StationPanel", json::array(),
                              {gauge("Fuel", 100), object("Cash"), object("Ad", json::array(), json::array(), false),
                               object("Info", {component("Text")})},
                              false),
                       object("ProcessPanel", json::array(), {gauge("Fuel", 100)}, false),
                       object("OutOfFuel", json::array(), json::array(), false)});
    json car = object("Car", {component("Rigidbody", {{"useGravity", false}}),
                              component("BoxCollider", {{"size", {2, 1, 4}}})},
                      {object("Cabin", {component("BoxCollider", {{"size", {1, 0.5, 2}}})})});
    car["tag"] = "Player";
    car["children"][0]["tag"] = "Player";
    car["position"] = {carAt.x, carAt.y, carAt.z};
    json station = object("Station", {component("BoxCollider", {{"isTrigger", true}, {"size", {6, 3, 8}}}),
                                      component("Filling_Point")});
    json objects = {
        object("Ads", {component("AdsManager", {{"adLoadingBG", "Ads/Panel"}})},
               {object("Panel", {component("Text")}, json::array(), false)}),
        object("Item", {component("AudioSource")}),
        object("Parking", {component("AudioSource", {{"clip", "Parking"}, {"loop", true}})}),
        hud,
        object("Controller", {component("Gameplay_Handler", handler)}),
        object("Battery", {component("BatteryHandler")}),
        station,
        car,
    };
    return {{"scene", "Gameplay"}, {"objects", objects}};
}

constexpr double kFrame = 1.0 / 60.0;

class FuelTest : public ::testing::Test {
protected:
    FuelTest() {
        e.assets().addClip("Cash", 0.5f);
        e.assets().addClip("Parking", 2.0f);
        e.timeline().addSink([this](const engine::TimelineEvent& ev) {
            if (ev.kind == engine::TimelineEvent::Kind::Ad) ads.push_back(ev.text);
        });
    }

    Gameplay_Handler* start(float fuel = 100, engine::Vec3 carAt = {40, 0, 0}) {
        std::vector<std::string> errors;
        auto scene = engine::SceneLoader(e).parse("Gameplay", fuelScene(fuel, carAt).dump(), "test", errors);
        for (const auto& err : errors) ADD_FAILURE() << err;
        if (!scene) return nullptr;
        scene_ = &e.scenes().adoptNow(std::move(scene));
        e.runFrames(1);
        ads.clear();
        return Gameplay_Handler::instance.get();
    }

    engine::GameObject* find(const std::string& path) const { return scene_->find(path); }
    engine::Slider& slider(const std::string& path) const { return *find(path)->GetComponent<engine::Slider>(); }
    engine::Image& ring() const { return *find("HUD/Ring")->GetComponent<engine::Image>(); }
    bool kinematic() const { return find("Car")->GetComponent<engine::Rigidbody>()->isKinematic(); }
    void moveCar(engine::Vec3 to) { find("Car")->transform().setPosition(to); }
    void runSeconds(double s) { e.runFrames(static_cast<uint64_t>(s / kFrame + 0.5)); }
    int interstitials() const { return static_cast<int>(std::count(ads.begin(), ads.end(), "_ShowInterstitialAd")); }

    // Runs frames until the display gauge leaves `from`; returns the game time
    // that took, or a negative value if it did not happen within `limit`.
    double secondsUntilGaugeLeaves(float from, double limit = 20) {
        const double t0 = e.time().time();
        while (e.time().time() - t0 < limit) {
            e.runFrames(1);
            if (slider("HUD/Fuel").value() != from) return e.time().time() - t0;
        }
        return -1;
    }

    // Drives the car into the station and waits for the offer.
    void reachOffer() {
        moveCar({0, 0, 0});
        runSeconds(3.2);
        ASSERT_TRUE(find("HUD/StationPanel")->activeSelf()) << "the ring did not fill";
    }

    engine::Engine e;
    engine::Scene* scene_ = nullptr;
    std::vector<std::string> ads;
};

TEST_F(FuelTest, FirstUnitAfterFiveAndAHalfSecondsThenEveryFivePointFour) {
    Gameplay_Handler* g = start(100);
    ASSERT_NE(g, nullptr);
    g->CanUseFuelCounter = true;
    // A tick ends with the frame that crosses 0, so up to a frame later.
    EXPECT_NEAR(secondsUntilGaugeLeaves(100), 5.5, 2 * kFrame);
    EXPECT_NEAR(secondsUntilGaugeLeaves(99), 5.4, 2 * kFrame);
    EXPECT_NEAR(secondsUntilGaugeLeaves(98), 5.4, 2 * kFrame);
    EXPECT_EQ(slider("HUD/Fuel").value(), 97);
}

TEST_F(FuelTest, CountdownHoldsItsCountersWhileFuelIsOffOrTimeStopped) {
    Gameplay_Handler* g = start(100);
    ASSERT_NE(g, nullptr);
    BatteryHandler& battery = *BatteryHandler::instance.get();
    runSeconds(10);  // intro: the counter is off
    EXPECT_EQ(battery.secondCount, 6);
    EXPECT_FLOAT_EQ(battery.milliCount, 10);

    g->CanUseFuelCounter = true;
    runSeconds(3);
    const int ticks = battery.secondCount;
    const float tenths = battery.milliCount;
    e.time().setTimeScale(0);  // paused
    runSeconds(10);
    EXPECT_EQ(battery.secondCount, ticks);
    EXPECT_FLOAT_EQ(battery.milliCount, tenths);
    EXPECT_EQ(slider("HUD/Fuel").value(), 100);

    // Resuming continues from the same counters: 2.5 s to go, not 5.5.
    e.time().setTimeScale(1);
    EXPECT_NEAR(secondsUntilGaugeLeaves(100), 2.5, 2 * kFrame);
}

TEST_F(FuelTest, EmptyGaugeFailsAtTheNextUnitBoundaryNotAtOnce) {
    Gameplay_Handler* g = start(0);
    ASSERT_NE(g, nullptr);
    g->CanUseFuelCounter = true;
    runSeconds(5.4);
    EXPECT_FALSE(find("HUD/OutOfFuel")->activeSelf());
    EXPECT_EQ(e.time().timeScale(), 1);
    runSeconds(0.2);
    EXPECT_TRUE(find("HUD/OutOfFuel")->activeSelf());
    EXPECT_EQ(e.time().timeScale(), 0);
    EXPECT_TRUE(e.audio().pause());
    EXPECT_FALSE(g->CanUseFuelCounter);
    EXPECT_EQ(slider("HUD/Fuel").value(), 0);
}

TEST_F(FuelTest, DefaultFuelValuesRestartsTheCountdown) {
    Gameplay_Handler* g = start(100);
    ASSERT_NE(g, nullptr);
    g->CanUseFuelCounter = true;
    runSeconds(4);
    BatteryHandler::instance->DefaultFuelValues();
    EXPECT_NEAR(secondsUntilGaugeLeaves(100), 5.5, 2 * kFrame);
}

TEST_F(FuelTest, RingFillsIn143PhysicsStepsThenTheOfferOpens) {
    Gameplay_Handler* g = start(80);
    ASSERT_NE(g, nullptr);
    g->CanUseFuelCounter = true;
    moveCar({0, 0, 0});
    e.runFrames(3);
    EXPECT_EQ(Filling_Point::instance.get(), find("Station")->GetComponent<Filling_Point>());
    EXPECT_TRUE(ring().enabled());
    EXPECT_TRUE(find("Parking")->GetComponent<engine::AudioSource>()->isPlaying());
    // Two "Player" colliders inside still fill the ring once per step.
    runSeconds(2.7);  // 135 steps
    EXPECT_LT(ring().fillAmount(), 1.0f);
    EXPECT_FALSE(find("HUD/StationPanel")->activeSelf());
    runSeconds(0.3);
    EXPECT_TRUE(find("HUD/StationPanel")->activeSelf());
    EXPECT_FALSE(ring().enabled());
    EXPECT_FALSE(find("Parking")->GetComponent<engine::AudioSource>()->isPlaying());
    EXPECT_FALSE(find("Station")->activeSelf());
    EXPECT_FALSE(find("Station")->GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_TRUE(kinematic());
    EXPECT_FALSE(find("HUD/MobileControls")->activeSelf());
    EXPECT_EQ(slider("HUD/StationPanel/Fuel").value(), 80);
    EXPECT_EQ(slider("HUD/ProcessPanel/Fuel").value(), 80);
    EXPECT_TRUE(g->CanUseFuelCounter);  // fuel drains on while the offer waits
}

TEST_F(FuelTest, LeavingTheVolumeResetsTheRing) {
    ASSERT_NE(start(), nullptr);
    moveCar({0, 0, 0});
    runSeconds(1.5);
    EXPECT_GT(ring().fillAmount(), 0.4f);
    moveCar({40, 0, 0});
    e.runFrames(3);
    EXPECT_EQ(ring().fillAmount(), 0);
    EXPECT_FALSE(ring().enabled());
    EXPECT_FALSE(find("Parking")->GetComponent<engine::AudioSource>()->isPlaying());
    // Entering again starts from 0: 1.5 s is not enough to finish.
    moveCar({0, 0, 0});
    runSeconds(1.5);
    EXPECT_FALSE(find("HUD/StationPanel")->activeSelf());
    EXPECT_LT(ring().fillAmount(), 0.6f);
}

TEST_F(FuelTest, OtherBodiesAreIgnored) {
    ASSERT_NE(start(), nullptr);
    find("Car")->tag = "Untagged";
    find("Car/Cabin")->tag = "Untagged";
    moveCar({0, 0, 0});
    runSeconds(3.5);
    EXPECT_FALSE(ring().enabled());
    EXPECT_FALSE(find("HUD/StationPanel")->activeSelf());
    EXPECT_TRUE(find("Station")->activeSelf());
}

struct CashCase {
    int cash;
    bool payButton;
    const char* info;
    int cashAfter;
    int interstitials;
};

class FuelCashTest : public FuelTest, public ::testing::WithParamInterface<CashCase> {};

TEST_P(FuelCashTest, OfferAndAcceptDependOnThe300Threshold) {
    const CashCase& c = GetParam();
    e.prefs().SetInt(keys::TotalCash, c.cash);
    Gameplay_Handler* g = start(50);
    ASSERT_NE(g, nullptr);
    reachOffer();
    EXPECT_EQ(find("HUD/StationPanel/Cash")->activeSelf(), c.payButton);
    EXPECT_EQ(find("HUD/StationPanel/Ad")->activeSelf(), !c.payButton);
    EXPECT_EQ(find("HUD/StationPanel/Info")->GetComponent<engine::Text>()->text, c.info);

    const int plays = find("Item")->GetComponent<engine::AudioSource>()->playCount();
    g->FillingStation_Accept();
    EXPECT_EQ(e.prefs().GetInt(keys::TotalCash), c.cashAfter);
    EXPECT_EQ(interstitials(), c.interstitials);
    EXPECT_EQ(find("Item")->GetComponent<engine::AudioSource>()->playCount(), plays + 1);
    EXPECT_FALSE(g->CanUseFuelCounter);
    EXPECT_TRUE(find("HUD/ProcessPanel")->activeSelf());
    EXPECT_FALSE(find("HUD/StationPanel")->activeSelf());

    // Fills anyway: 50 to 100 in ten 3-second steps.
    runSeconds(29.9);
    EXPECT_EQ(slider("HUD/Fuel").value(), 95);
    EXPECT_TRUE(find("HUD/ProcessPanel")->activeSelf());
    runSeconds(0.2);
    EXPECT_EQ(slider("HUD/Fuel").value(), 100);
    EXPECT_FALSE(find("HUD/ProcessPanel")->activeSelf());
    EXPECT_TRUE(find("HUD/MobileControls")->activeSelf());
    EXPECT_FALSE(kinematic());
    EXPECT_TRUE(g->CanUseFuelCounter);
}

INSTANTIATE_TEST_SUITE_P(Cash, FuelCashTest,
                         ::testing::Values(CashCase{300, true, "Price: 300$", 0, 0},
                                           CashCase{299, false, "Watch Ad to Refill", 299, 1}));

struct FillCase {
    float fuel;
    double seconds;  // until the filling ends
};

class FuelFillTest : public FuelTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FuelFillTest, FillingEndsWhenTheProcessGaugeIsFull) {
    const FillCase& c = GetParam();
    e.prefs().SetInt(keys::TotalCash, 1000);
    Gameplay_Handler* g = start(c.fuel);
    ASSERT_NE(g, nullptr);
    reachOffer();
    g->FillingStation_Accept();
    EXPECT_EQ(e.prefs().GetInt(keys::TotalCash), 700);  // a full tank still pays
    runSeconds(c.seconds - 0.1);
    EXPECT_TRUE(find("HUD/ProcessPanel")->activeSelf());
    runSeconds(0.2);
    EXPECT_FALSE(find("HUD/ProcessPanel")->activeSelf());
    for (const char* path : {"HUD/Fuel", "HUD/StationPanel/Fuel", "HUD/ProcessPanel/Fuel"})
        EXPECT_EQ(slider(path).value(), 100) << path;
    EXPECT_TRUE(g->CanUseFuelCounter);
}

INSTANTIATE_TEST_SUITE_P(Levels, FuelFillTest,
                         ::testing::Values(FillCase{97, 3}, FillCase{100, 3}, FillCase{0, 60}));

TEST_F(FuelTest, CancelReturnsToDrivingAndTheStationStaysUsed) {
    e.prefs().SetInt(keys::TotalCash, 1000);
    Gameplay_Handler* g = start(60);
    ASSERT_NE(g, nullptr);
    g->CanUseFuelCounter = true;
    reachOffer();
    g->FillingStation_Cancel();
    EXPECT_FALSE(find("HUD/StationPanel")->activeSelf());
    EXPECT_TRUE(find("HUD/MobileControls")->activeSelf());
    EXPECT_FALSE(kinematic());
    EXPECT_TRUE(g->CanUseFuelCounter);
    EXPECT_EQ(e.prefs().GetInt(keys::TotalCash), 1000);

    // Driving out and back in finds no station.
    moveCar({40, 0, 0});
    e.runFrames(3);
    moveCar({0, 0, 0});
    runSeconds(3.5);
    EXPECT_FALSE(find("Station")->activeSelf());
    EXPECT_FALSE(find("HUD/StationPanel")->activeSelf());
    EXPECT_FALSE(ring().enabled());
}

}  // namespace
}  // namespace carsim
