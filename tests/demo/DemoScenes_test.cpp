// The two demo scenes as shipped and the road between them: the painting
// screen hands its saved paint to the game, the game-over panel retries,
// hands the splattered texture back or quits, and the scene data is laid
// out the way the car drives.
#include "demo/Exit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "demo/demo_test_scene.h"
#include "garage/DragMouseOrbitAutomated.h"
#include "platform/decal/decal_surface.h"
#include "platform/engine/physics/physics_system.h"

namespace {

using carsim::BrushPaint;
using carsim::CarController;
using engine::Vec3;

class DemoRoad : public demotest::DemoScene {
protected:
    // Plays until the game is over, straight down the centre lane.
    void driveToGameOver() {
        const double end = e.time().time() + 60;
        while (!CarController::gameOver && e.time().time() < end) e.frame();
        ASSERT_TRUE(CarController::gameOver);
        e.runFor(0.5);
    }
    // Texels of `t` a red splash has touched (the demo's bodies are white).
    static int splashed(const engine::Texture* t) {
        if (!t) return 0;
        int n = 0;
        for (int y = 0; y < t->height; ++y)
            for (int x = 0; x < t->width; ++x) {
                const engine::Color c = t->GetPixel(x, y);
                n += c.g < 0.9f && c.b < 0.9f && c.r > c.g + 0.05f;
            }
        return n;
    }
    engine::Texture* paintBody() {
        const engine::Material* m = find("PaintCar/Body")->GetComponent<engine::Renderer>()->currentMaterial();
        return m ? m->mainTexture() : nullptr;
    }
};

TEST_F(DemoRoad, TheCarDrivesAlongTheWorldXAxisWithItsBodyTurnedToMatch) {
    open();
    EXPECT_EQ(carTransform().right(), (Vec3{1, 0, 0})) << "it drives along its own right axis";
    const engine::GameObject* body = car().renderer->gameObject();
    const decal::Box box = body->GetComponent<decal::DecalSurface>()->box();
    // The body is wrapped like every vehicle's (long along its own z), and that
    // axis is the road's.
    EXPECT_GT(box.size.z, box.size.x);
    EXPECT_NEAR(body->transform().forward().x, 1, 1e-5f);
    const auto* collider = car().GetComponent<engine::BoxCollider>();
    EXPECT_GT(collider->size.x, collider->size.z);
    EXPECT_NEAR(collider->size.x, box.size.z, 1e-4f) << "the collider covers the body";
    // The wall named "right" is on the car's right: -z when driving along +x.
    EXPECT_LT(find("Road/right")->transform().position().z, 0);
    EXPECT_GT(find("Road/left")->transform().position().z, 0);
    EXPECT_GT(find("Road/bornPoint")->transform().position().x, 10);
}

TEST_F(DemoRoad, EveryFigureGroupStandsOnTheRoadAndClearOfTheBarrierRows) {
    open();
    const auto& road = *e.Find("Road")->GetComponent<carsim::Road>();
    const engine::GameObject& rows = *road.ObstaclesSpawnMap[1];
    for (size_t i = 0; i < road.ZombieSpawnMap.size(); ++i) {
        const engine::GameObject& layout = *road.ZombieSpawnMap[i];
        EXPECT_GE(layout.children().size(), 5u) << layout.name;
        for (const auto& spot : layout.children()) {
            const Vec3 p = spot->transform().localPosition();
            EXPECT_GT(p.x, 0) << layout.name;
            EXPECT_LT(p.x, 80) << layout.name;
            EXPECT_LE(std::fabs(p.z) + 0.45f, 5.0f) << layout.name << ": on the road";
            if (i < 2) continue;  // the first two segments have no barriers
            for (const auto& row : rows.children())
                EXPECT_GT(std::fabs(p.x - row->transform().localPosition().x), 3) << layout.name << " at " << p.x;
        }
    }
    EXPECT_EQ(find("Road")->transform().position(), Vec3{});
    EXPECT_LT(carTransform().position().x + 2.2f, road.ZombieSpawnMap[0]->children()[0]->transform().localPosition().x)
        << "no figure stands on the car at the start";
}

TEST_F(DemoRoad, GameOverShowsThePanelWithItsButtonsAndRetryReloadsTheGameDirectly) {
    open();
    driveToGameOver();
    EXPECT_TRUE(find("Canvas/GameOverUI")->activeInHierarchy());
    EXPECT_FALSE(find("Canvas/GameUI")->activeInHierarchy());
    for (const char* b : {"RetryBtn", "PaintBtn", "QuitBtn"})
        EXPECT_TRUE(find(std::string("Canvas/GameOverUI/") + b)->activeInHierarchy()) << b;
    press("Canvas/GameOverUI/RetryBtn");
    e.frame();  // the switch happens at the end of this very frame: no loading screen
    ASSERT_EQ(e.scenes().activeScene()->name(), "Game");
    EXPECT_EQ(e.Find("LoadingScreen"), nullptr);
    e.frame();
    EXPECT_FALSE(CarController::gameOver);
    EXPECT_EQ(carsim::Road::prefCount, 0);
    EXPECT_EQ(CarController::score, 0);
    EXPECT_FLOAT_EQ(car().hp, 100);
    EXPECT_EQ(roots("TedyBear").size(), 7u) << "the opening group again";
    EXPECT_TRUE(find("Canvas/GameUI")->activeInHierarchy());
}

TEST_F(DemoRoad, QuitEndsTheApplication) {
    open();
    car().hp = 0;
    e.runFrames(2);
    press("Canvas/GameOverUI/QuitBtn");
    EXPECT_TRUE(e.application().quitRequested);
}

TEST_F(DemoRoad, FromThePaintingScreenToGameOverAndBackWithTheSplatteredTexture) {
    open("scene");
    BrushPaint& brush = *BrushPaint::instance;
    EXPECT_EQ(brush.Obj.get(), find("PaintCar/Body"));
    // Paint a star where the camera looks, save it, drive.
    e.runFor(1.2);  // past the brush's delayed clear
    press("Canvas/Stickers/Sticker_0");
    press("Canvas/PaintBtn");
    engine::Texture* painted = paintBody();
    ASSERT_NE(painted, nullptr);
    const std::vector<uint8_t> paintedPixels = painted->pixels;
    press("Canvas/SaveBtn");
    EXPECT_EQ(BrushPaint::paintedTexture, painted);
    press("Canvas/DriveBtn");
    e.frame();
    ASSERT_EQ(e.scenes().activeScene()->name(), "Game");
    e.frame();
    EXPECT_EQ(bodyTexture(), painted) << "the car starts with the painting";
    driveToGameOver();
    engine::Texture* splattered = CarController::bloodTexture;
    ASSERT_NE(splattered, nullptr);
    EXPECT_EQ(splattered, bodyTexture());
    EXPECT_NE(splattered, painted) << "the saved painting is never splattered itself";
    EXPECT_EQ(painted->pixels, paintedPixels);
    EXPECT_GT(splashed(splattered), 1000);
    press("Canvas/GameOverUI/PaintBtn");
    e.frame();
    ASSERT_EQ(e.scenes().activeScene()->name(), "scene");
    EXPECT_EQ(BrushPaint::paintedTexture, splattered) << "the painting screen has it back";
    e.frame();  // the brush's start receives it
    EXPECT_EQ(splattered->name, "Worked");
    // Driving again starts with the splatter of the last game.
    press("Canvas/DriveBtn");
    e.runFrames(2);
    EXPECT_EQ(bodyTexture(), splattered);
}

TEST_F(DemoRoad, HandingBackBeforeAnyGameHasEndedKeepsThePainting) {
    open("scene");
    engine::Texture& saved = e.assets().addTexture("Saved paint", 512, 512, {0.2f, 0.4f, 0.9f, 1});
    BrushPaint::paintedTexture = &saved;
    find("Canvas")->GetComponent<carsim::Exit>()->Garage();
    e.frame();
    EXPECT_EQ(e.scenes().activeScene()->name(), "scene");
    EXPECT_EQ(BrushPaint::paintedTexture, &saved);
}

TEST_F(DemoRoad, ThePaintingScreenOrbitsTheCarAndItsBrushPaintsWhereTheCameraLooks) {
    open("scene");
    auto* orbit = find("Main Camera")->GetComponent<carsim::DragMouseOrbitAutomated>();
    ASSERT_NE(orbit, nullptr);
    e.runFor(1.2);
    const Vec3 before = find("Main Camera")->transform().position();
    e.runFor(2);
    EXPECT_GT(engine::distance(find("Main Camera")->transform().position(), before), 0.01f) << "it turns by itself";
    press("Canvas/PaintBtn");
    EXPECT_NE(paintBody(), nullptr) << "the stamp met the car";
    press("Canvas/ClearBtn");
    EXPECT_EQ(paintBody(), nullptr) << "back to the clean body";
}

TEST(DemoRuns, TheGameOverTextureEndsWithItsEngine) {
    demotest::resetRunStatics();
    {
        engine::Engine e{demotest::shippedData()};
        ASSERT_TRUE(e.scenes().loadNow("Game"));
        e.runFor(2);  // the opening group splashes the car
        e.Find("Car")->GetComponent<CarController>()->hp = 0;
        e.runFrames(2);
        ASSERT_NE(CarController::bloodTexture, nullptr);
        e.Find("Canvas")->GetComponent<carsim::Exit>()->Garage();
        ASSERT_NE(BrushPaint::paintedTexture, nullptr);
    }
    EXPECT_EQ(CarController::bloodTexture, nullptr);
    EXPECT_EQ(BrushPaint::paintedTexture, nullptr);
}

}  // namespace
