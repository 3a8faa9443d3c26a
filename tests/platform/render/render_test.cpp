// Frames of the shipped game drawn headless, checked for what a player
// would see rather than for exact pixels: the car in the middle of the
// chase view in its paint, a decal on it, the pause panel over the world,
// text inside its label, the frame rate in every scene, the sky and the map.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/PrefKeys.h"
#include "flow/FPSCounter.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/decal/decal_painter.h"
#include "platform/engine/assets.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/game_object.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui/widgets.h"
#include "platform/render/frame_renderer.h"

namespace {

using engine::Color;
using render::Framebuffer;

constexpr int kW = 640, kH = 360;

struct Game {
    engine::Engine e;
    render::FrameRenderer renderer{CARSIM_SOURCE_DATA_DIR};
    Framebuffer fb;

    Game() : e(enginetest::shippedData()) { fb.resize(kW, kH); }
    // Free roam in the city, the start button pressed: the chase camera.
    void drive() {
        e.prefs().SetInt(carsim::keys::City, 1);
        ASSERT_TRUE(e.scenes().loadNow("Gameplay"));
        e.runFrames(2);
        ASSERT_NE(carsim::Gameplay_Handler::instance.get(), nullptr);
        engine::GameObject* start = e.Find("GameplayController/Canvas/StartBtn");
        ASSERT_NE(start, nullptr);
        start->GetComponent<engine::Button>()->Click();  // drive, and the button goes
        e.runFrames(30);
    }
    Framebuffer shot() {
        renderer.render(e, fb);
        return fb;
    }
};

float luminance(render::Pixel p) {
    Color c = render::unpack(p);
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Fraction of the pixels in [x0, x1) × [y0, y1) (fractions of the picture,
// rows from the top) for which `f` holds.
double share(const Framebuffer& fb, float x0, float y0, float x1, float y1, const std::function<bool(render::Pixel)>& f) {
    int n = 0, yes = 0;
    for (int y = static_cast<int>(y0 * fb.height); y < static_cast<int>(y1 * fb.height); ++y)
        for (int x = static_cast<int>(x0 * fb.width); x < static_cast<int>(x1 * fb.width); ++x, ++n) yes += f(fb.at(x, y));
    return n ? static_cast<double>(yes) / n : 0;
}

// Same hue as `c` whatever the light: the shares of red, green and blue.
bool sameHue(render::Pixel p, Color c) {
    Color q = render::unpack(p);
    const float s = q.r + q.g + q.b, t = c.r + c.g + c.b;
    if (s < 0.05f) return false;
    return std::fabs(q.r / s - c.r / t) < 0.05f && std::fabs(q.g / s - c.g / t) < 0.05f &&
           std::fabs(q.b / s - c.b / t) < 0.05f;
}

engine::GameObject* playerBody(engine::Engine& e) {
    engine::GameObject* car = nullptr;
    e.scenes().activeScene()->forEach([&](engine::GameObject& go) {
        if (!car && go.CompareTag("Player") && go.activeInHierarchy() && go.child("Body")) car = &go;
    });
    return car ? car->child("Body") : nullptr;
}

TEST(Render, TheChaseViewShowsTheCarInItsPaintAtTheCentre) {
    Game g;
    ASSERT_NO_FATAL_FAILURE(g.drive());
    engine::GameObject* body = playerBody(g.e);
    ASSERT_NE(body, nullptr);
    const Color paint = body->GetComponent<engine::Renderer>()->currentMaterial()->color;
    Framebuffer f = g.shot();
    EXPECT_GT(share(f, 0.45f, 0.55f, 0.55f, 0.75f, [&](render::Pixel p) { return sameHue(p, paint); }), 0.8);
    // The sky is the camera's colour above the horizon; the ground is not.
    const render::Pixel sky = render::pack(render::activeCamera(g.e)->backgroundColor);
    EXPECT_EQ(f.at(kW / 2, 2), sky);
    EXPECT_LT(share(f, 0, 0.9f, 1, 1, [&](render::Pixel p) { return p == sky; }), 0.01);

    // Painted red in the garage, the same view shows red.
    body->GetComponent<engine::Renderer>()->material()->color = {0.8f, 0.1f, 0.1f, 1};
    f = g.shot();
    EXPECT_GT(share(f, 0.45f, 0.55f, 0.55f, 0.75f, [](render::Pixel p) { return sameHue(p, {0.8f, 0.1f, 0.1f}); }), 0.8);
}

TEST(Render, ADecalPaintedOnTheBodyChangesItsPixelsAndNothingElse) {
    Game g;
    ASSERT_NO_FATAL_FAILURE(g.drive());
    engine::GameObject* body = playerBody(g.e);
    ASSERT_NE(body, nullptr);
    const Framebuffer before = g.shot();
    // A star on the tailgate, which the chase camera looks at.
    const engine::Transform& t = body->transform();
    const engine::Vec3 behind = t.position() - t.forward() * 4.0f + engine::Vec3{0, 0.7f, 0};
    decal::DecalOptions o;
    o.size = 1.2f;
    o.color = {1, 0.1f, 0.1f, 1};
    ASSERT_TRUE(g.e.service<decal::DecalPainter>().CreateDecal(*body, behind, t.rotation(),
                                                                 g.e.assets().texture("Sticker_Star"), o));
    const Framebuffer after = g.shot();
    int changed = 0, changedOutside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (before.at(x, y) == after.at(x, y)) continue;
            ++changed;
            const bool nearCentre = std::abs(x - kW / 2) < kW / 6 && std::abs(y - kH / 2) < kH / 3;
            changedOutside += !nearCentre;
        }
    EXPECT_GT(changed, 150);
    EXPECT_EQ(changedOutside, 0);
}

TEST(Render, ThePausePanelCoversTheWorld) {
    Game g;
    ASSERT_NO_FATAL_FAILURE(g.drive());
    auto dark = [](render::Pixel p) { return luminance(p) < 0.2f; };
    const Framebuffer driving = g.shot();
    EXPECT_LT(share(driving, 0, 0, 1, 1, dark), 0.3);
    carsim::Gameplay_Handler::instance->Pause_Btn();
    g.e.runFrames(1);
    const Framebuffer paused = g.shot();
    EXPECT_GT(share(paused, 0, 0, 1, 1, dark), 0.85);
    // Its buttons are on top of it, lit.
    const engine::UiNode* resume = g.renderer.layout().find(g.e.Find("GameplayController/Canvas/PausePanel/ResumeBtn"));
    ASSERT_NE(resume, nullptr);
    EXPECT_TRUE(resume->visible);
    const engine::Vec2 c = resume->rect.center();
    EXPECT_GT(luminance(paused.at(static_cast<int>(c.x), kH - 1 - static_cast<int>(c.y))), 0.25f);
}

TEST(Render, ATextLabelDrawsInsideItsRect) {
    Game g;
    ASSERT_TRUE(g.e.scenes().loadNow("MainMenu"));
    g.e.runFrames(2);
    engine::GameObject* label = g.e.Find("MainMenuUI/Canvas/MainBGPanel/Cash_Text");
    ASSERT_NE(label, nullptr);
    auto* text = label->GetComponent<engine::Text>();
    text->text = "";
    const Framebuffer blank = g.shot();
    text->text = "123456";
    const Framebuffer shown = g.shot();
    const engine::UiNode* n = g.renderer.layout().find(label);
    ASSERT_NE(n, nullptr);
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (blank.at(x, y) == shown.at(x, y)) continue;
            const engine::Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(kH - y) - 0.5f};
            (n->rect.contains(p) ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
}

class RenderEveryScene : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderEveryScene, ShowsTheFrameRateWhenTheSettingIsOn) {
    Game g;
    g.e.prefs().SetInt(carsim::keys::ShowFPS, 1);
    g.e.prefs().SetInt(carsim::keys::City, 1);
    ASSERT_TRUE(g.e.scenes().loadNow(GetParam()));
    g.e.runFor(1.1);
    ASSERT_EQ(g.e.scenes().activeScene()->name(), GetParam());
    g.shot();
    int shown = 0;
    for (const engine::UiNode& n : g.renderer.layout().nodes()) {
        if (!n.visible || !n.object->GetComponent<carsim::FPSCounter>()) continue;
        const auto* t = n.object->GetComponent<engine::Text>();
        if (!t || !t->enabled()) continue;
        EXPECT_EQ(t->text, "60 FPS");
        EXPECT_TRUE(n.rect.within({0, 0, kW, kH}));
        ++shown;
    }
    EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(Render, RenderEveryScene,
                         ::testing::Values("Splash", "MainMenu", "Garage", "Gameplay", "Gameplay_City", "Gameplay_Stunts",
                                           "Game", "scene"));

TEST(Render, TheMapShowsTheWorldFromAboveWithTheCarMarkedAtTheCentre) {
    Game g;
    ASSERT_NO_FATAL_FAILURE(g.drive());
    g.renderer.mapView = true;
    const Framebuffer map = g.shot();
    // The yellow marker sits on the car, in the middle of the picture.
    auto marker = [](render::Pixel p) { return sameHue(p, {1.0f, 0.84f, 0.1f}) && luminance(p) > 0.6f; };
    EXPECT_GT(share(map, 0.49f, 0.48f, 0.51f, 0.52f, marker), 0.5);
    // Looking down, no sky shows.
    const render::Pixel sky = render::pack(render::activeCamera(g.e)->backgroundColor);
    EXPECT_EQ(share(map, 0, 0.2f, 1, 0.8f, [&](render::Pixel p) { return p == sky; }), 0.0);
}

}  // namespace
