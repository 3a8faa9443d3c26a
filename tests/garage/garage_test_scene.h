// The shipped "Garage" scene, opened on a fresh store, and the ways a test
// plays it: press a button by its path under the garage's canvas, read the
// controllers and the shown vehicle, and see the toasts, ads and log lines
// of the visit.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/PrefKeys.h"
#include "flow/VehicleSelection.h"
#include "garage/BrushPaint.h"
#include "garage/ButtonsSelection_Handler.h"
#include "garage/Garage_Manager.h"
#include "garage/PlayerVehicle_Settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/prefs.h"
#include "platform/engine/ui/widgets.h"

namespace garagetest {

namespace keys = carsim::keys;

inline constexpr std::string_view kCanvas = "GarageController/Canvas/";
inline constexpr std::string_view kSelection = "GarageMainPanel/MainSelectionPanel/";

using enginetest::shippedData;

class GarageScene : public ::testing::Test {
protected:
    // The painted decal texture outlives scenes, not engines: each test is
    // a fresh run of the application.
    GarageScene() {
        carsim::BrushPaint::paintedTexture = nullptr;
        carsim::BrushPaint::textureByProperty.clear();
    }
    ~GarageScene() override {
        carsim::BrushPaint::paintedTexture = nullptr;
        carsim::BrushPaint::textureByProperty.clear();
    }

    engine::Engine e{shippedData()};

    // Loads the garage with `store` applied to the store first, and runs
    // the frame in which the scene starts.
    void open(const std::function<void(engine::PrefStore&)>& store = {}) {
        e.timeline().setRecording(true);
        if (store) store(e.prefs());
        ASSERT_TRUE(e.scenes().loadNow("Garage"));
        e.runFrames(1);
        ASSERT_NE(carsim::Garage_Manager::instance.get(), nullptr);
        ASSERT_NE(carsim::VehicleSelection::instance.get(), nullptr);
    }

    engine::PrefStore& prefs() { return e.prefs(); }
    carsim::Garage_Manager& gm() { return *carsim::Garage_Manager::instance; }
    carsim::VehicleSelection& sel() { return *carsim::VehicleSelection::instance; }
    carsim::PlayerVehicle_Settings& car() {
        auto* p = carsim::PlayerVehicle_Settings::instance.get();
        EXPECT_NE(p, nullptr);
        return *p;
    }

    // An object under the garage's canvas ("RimsPanel/SaveBtn").
    engine::GameObject* ui(std::string_view path) {
        engine::GameObject* go = e.Find(std::string(kCanvas) + std::string(path));
        EXPECT_NE(go, nullptr) << path;
        return go;
    }
    bool shown(std::string_view path) {
        engine::GameObject* go = ui(path);
        return go && go->activeInHierarchy();
    }
    static bool shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }

    // Taps a button the player can see and reach; anything else fails the test.
    void press(std::string_view path) {
        engine::GameObject* go = ui(path);
        ASSERT_NE(go, nullptr);
        ASSERT_TRUE(go->activeInHierarchy()) << path << " is not on screen";
        auto* b = go->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(b->interactable) << path << " is not interactable";
        b->Click();
    }
    void pressSelection(std::string_view button) { press(std::string(kSelection) + std::string(button)); }

    // Steps the selection to vehicle `index` with its arrows, then lets the
    // new copy start.
    void browseTo(int index) {
        while (sel().carindex < index) pressSelection("RightBtn");
        while (sel().carindex > index) pressSelection("LeftBtn");
        e.runFrames(1);
    }

    std::vector<std::string> events(engine::TimelineEvent::Kind kind) {
        std::vector<std::string> out;
        for (const auto& ev : e.timeline().events())
            if (ev.kind == kind) out.push_back(ev.text);
        return out;
    }
    std::vector<std::string> toasts() { return events(engine::TimelineEvent::Kind::Toast); }
    std::vector<std::string> ads() { return events(engine::TimelineEvent::Kind::Ad); }
    size_t interstitials() {
        size_t n = 0;
        for (const auto& a : ads()) n += a == "_ShowInterstitialAd";
        return n;
    }

    size_t logged(engine::LogLevel level, std::string_view part) {
        size_t n = 0;
        for (const auto& l : e.log().lines())
            n += l.level == level && l.text.find(part) != std::string::npos;
        return n;
    }
    size_t warnings(std::string_view part) { return logged(engine::LogLevel::Warning, part); }

    int32_t cash() { return prefs().GetInt(keys::TotalCash); }
    std::string key(const keys::VehicleKeySuffix& suffix) { return keys::vehicleKey(car().VehicleName, suffix); }

    const engine::Material* bodyDrawn() {
        auto* body = car().Body.get();
        auto* r = body ? body->GetComponent<engine::Renderer>() : nullptr;
        return r ? r->currentMaterial() : nullptr;
    }
};

}  // namespace garagetest
