// The shipped decal demo, "Game" and the painting screen "scene", on a fresh
// run of the application, and the ways a test plays it: the car and its
// controller, the live road segments, figures and obstacles, a steering
// hand that holds a lane, and the buttons of the panels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "demo/CamControl.h"
#include "demo/CarController.h"
#include "demo/Road.h"
#include "garage/BrushPaint.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui/widgets.h"

namespace demotest {

using enginetest::shippedData;

// The statics that outlive scenes live for one run of the application: each
// test is a fresh run.
inline void resetRunStatics() {
    carsim::BrushPaint::paintedTexture = nullptr;
    carsim::BrushPaint::textureByProperty.clear();
    carsim::CarController::bloodTexture = nullptr;
    carsim::CarController::score = 0;
    carsim::CarController::gameOver = false;
    carsim::Road::prefCount = 0;
}

class DemoScene : public ::testing::Test {
protected:
    DemoScene() { resetRunStatics(); }
    ~DemoScene() override { resetRunStatics(); }

    engine::Engine e{shippedData()};

    // Loads `scene` and runs the frame in which it starts.
    void open(std::string_view scene = "Game") {
        e.timeline().setRecording(true);
        ASSERT_TRUE(e.scenes().loadNow(scene));
        e.runFrames(1);
    }

    engine::GameObject* find(std::string_view path) {
        engine::GameObject* go = e.Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go;
    }
    carsim::CarController& car() {
        auto* go = e.Find("Car");
        auto* c = go ? go->GetComponent<carsim::CarController>() : nullptr;
        EXPECT_NE(c, nullptr);
        return *c;
    }
    engine::Transform& carTransform() { return car().transform(); }
    engine::Texture* bodyTexture() {
        const engine::Material* m = car().renderer->currentMaterial();
        return m ? m->mainTexture() : nullptr;
    }

    // Live root objects of the active scene whose name contains `part`.
    std::vector<engine::GameObject*> roots(std::string_view part) {
        std::vector<engine::GameObject*> out;
        for (const auto& r : e.scenes().activeScene()->roots())
            if (!r->destroyQueued() && r->name.find(part) != std::string::npos) out.push_back(r.get());
        return out;
    }
    std::vector<carsim::Road*> segments() {
        std::vector<carsim::Road*> out;
        for (auto* go : roots("Road"))
            if (auto* r = go->GetComponent<carsim::Road>()) out.push_back(r);
        return out;
    }
    // Every object of the active scene, roots and descendants.
    size_t liveObjects() {
        size_t n = 0;
        e.scenes().activeScene()->forEach([&](engine::GameObject&) { ++n; });
        return n;
    }

    // Taps a button the player can see and reach; anything else fails the test.
    void press(std::string_view path) {
        engine::GameObject* go = find(path);
        ASSERT_NE(go, nullptr);
        ASSERT_TRUE(go->activeInHierarchy()) << path << " is not on screen";
        auto* b = go->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(b->interactable) << path;
        b->Click();
    }

    // The car's heading, radians: 0 along +x, positive turned towards -z (its right).
    float heading() {
        const engine::Vec3 r = carTransform().right();
        return std::atan2(-r.z, r.x);
    }
    // One frame with the steering a player would give to bring the car to
    // the lateral position z and keep it there.
    void steerTowards(float z) {
        const float wanted = std::clamp((carTransform().position().z - z) * 0.08f, -0.3f, 0.3f);
        e.input().queueAxis("Horizontal", std::clamp((wanted - heading()) * 4.0f, -1.0f, 1.0f));
        e.frame();
    }
    void driveInLane(float z, double seconds) {
        const double end = e.time().time() + seconds;
        while (e.time().time() < end) steerTowards(z);
    }

    // The lane a careful player heads for: the nearest one that the next
    // row of barriers ahead leaves open.
    float openLane() {
        const engine::Vec3 at = carTransform().position();
        float rowX = 1e30f;
        for (auto* o : roots("obstacle")) {
            const float x = o->transform().position().x;
            if (x > at.x + 1.5f && x < rowX) rowX = x;
        }
        const float lanes[] = {-4, 0, 4};
        float best = at.z, bestDistance = 1e30f;
        for (float lane : lanes) {
            bool blocked = false;
            for (auto* o : roots("obstacle")) {
                const engine::Vec3 p = o->transform().position();
                blocked |= std::fabs(p.x - rowX) < 1 && std::fabs(p.z - lane) < 2.9f;
            }
            if (!blocked && std::fabs(lane - at.z) < bestDistance) {
                best = lane;
                bestDistance = std::fabs(lane - at.z);
            }
        }
        return best;
    }
    // Plays like a careful player for `seconds`: through the open lane of
    // every barrier row.
    void driveCarefully(double seconds) {
        const double end = e.time().time() + seconds;
        while (e.time().time() < end) steerTowards(openLane());
    }
};

}  // namespace demotest
