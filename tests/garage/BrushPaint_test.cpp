/*
 * Runs a small garage scene in a real engine and checks how the brush paints stickers onto a car's
 * body texture. The fixture registers textures and materials, loads the scene and runs one frame.
 * Tests then drive the brush directly and read back which texture the body shows and what colour
 * its pixels have. Most wait 1.1 seconds first, so that a delayed clear has put the clean texture
 * on the body. Saved paint lives in static members that outlast a test's engine, so they are reset
 * around each fixture test, and the last test checks that they empty when their engine is
 * destroyed.
 */
#include "garage/BrushPaint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flow/flow_test_scenes.h"
#include "garage/PlayerVehicle_Settings.h"
#include "platform/decal/box_unwrap.h"
#include "platform/decal/decal_surface.h"
#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/projector.h"
#include "platform/engine/scene.h"

namespace {

using carsim::BrushPaint;
using carsim::PlayerVehicle_Settings;
using engine::Color;
using engine::Texture;

// The garage camera 6 units out on +x looking at a decal-capable car's right
// side, the brush hanging from it, and the car's body wrapped by a 96 × 96
// texture.
constexpr const char* kGarage = R"({"objects": [
  {"name": "Main Camera", "position": [6, 0.6, 0], "rotation": [0, -90, 0],
   "components": [{"type": "Camera", "fieldOfView": 60},
                  {"type": "BrushPaint", "brush": ["Sticker_Blue", "Sticker_Green"],
                   "Brush": "Main Camera/Brush", "texture": "Body_Clean"}],
   "children": [{"name": "Brush", "active": false,
                 "components": [{"type": "Projector", "material": "Brush_Mat"}]}]},
  {"name": "Car", "components": [{"type": "PlayerVehicle_Settings", "hasDecalsFunctionality": true,
                                  "Body": "Car/Body", "initialColorValue": "FFFFFF"}],
   "children": [{"name": "Body", "components": [
     {"type": "Renderer", "sharedMaterial": "Car_Mat"},
     {"type": "DecalSurface", "center": [0, 0.6, 0], "size": [1.9, 1.2, 4.4], "resolution": 96}]}]}
]})";

const Color kGrey{0.5f, 0.5f, 0.5f, 1}, kBlue{0, 0, 1, 1};

// Compares alpha as well as the three colour channels. The default tolerance of 0.02 is about five
// steps of an 8-bit channel, which leaves room for rounding in stored pixels.
bool near(Color a, Color b, float tol = 0.02f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol &&
           std::fabs(a.a - b.a) <= tol;
}

struct Garage : ::testing::Test {
    engine::Engine e;
    Texture* clean = nullptr;
    BrushPaint* brush = nullptr;
    engine::Renderer* body = nullptr;

    // The assets are registered before the scene is adopted, because the scene names them. A
    // failed ASSERT here ends the setup and keeps the test body from running, so tests can use
    // brush without a null check.
    void SetUp() override {
        BrushPaint::paintedTexture = nullptr;
        BrushPaint::textureByProperty.clear();
        clean = &e.assets().addTexture("Body_Clean", 8, 8, kGrey);
        e.assets().addTexture("Sticker_Blue", 16, 16, kBlue);
        e.assets().addTexture("Sticker_Green", 16, 16, {0, 1, 0, 1});
        e.assets().addMaterial("Brush_Mat");
        e.assets().addMaterial("Car_Mat");
        ASSERT_NE(flowtest::adoptText(e, "Garage", kGarage), nullptr);
        brush = BrushPaint::instance.get();
        ASSERT_NE(brush, nullptr);
        body = e.Find("Car/Body")->GetComponent<engine::Renderer>();
        e.runFrames(1);
    }
    // Runs while the engine member still exists, so the statics drop their texture pointers before
    // the textures' owner is destroyed.
    void TearDown() override {
        BrushPaint::paintedTexture = nullptr;
        BrushPaint::textureByProperty.clear();
    }

    // Looks the texture up anew on each call, because stamping, clearing and saving can change
    // which texture the material holds. Tests compare the pointers, so equality means the same
    // texture object, not equal pixels.
    Texture* shown() const { return body->material()->mainTexture(); }
    // The body's right side at tile coordinates (s, t): s runs along the car, 0.5 mid-length.
    Color rightSide(float s, float t) const {
        // The tile is worked out from the size of the texture now shown, so a texture must be set.
        // The casts truncate, so s and t should stay below 1: at exactly 1 the offset equals the
        // tile's full width or height.
        const auto tile = decal::tileOf(decal::Face::PosX, shown()->width, shown()->height);
        return shown()->GetPixel(tile.x0 + static_cast<int>(s * static_cast<float>(tile.width())),
                                 tile.y0 + static_cast<int>(t * static_cast<float>(tile.height())));
    }
};

TEST_F(Garage, TheVehicleMakesItsBodyTheBrushTarget) {
    EXPECT_EQ(brush->Obj.get(), e.Find("Car/Body"));
    EXPECT_EQ(brush->proj.get(), e.Find("Main Camera/Brush")->GetComponent<engine::Projector>());
    EXPECT_EQ(brush->BrushSize, 3);
    EXPECT_EQ(shown(), nullptr) << "nothing saved in this run: the decal-capable body shows no texture";
}

TEST_F(Garage, TheBrushHangsAtTheCameraAndSizesItsProjectorFromTheSlider) {
    struct Case { float brushSize, projectorSize; };
    // The projector size is a fifth of the slider value: 5 gives 1, 3 gives 0.6 and 0 gives 0.
    for (const Case c : {Case{5, 1}, Case{0, 0}, Case{3, 0.6f}}) {
        brush->BrushSize = c.brushSize;
        // The new slider value reaches the projector during a frame, so one has to run before the
        // size is read.
        e.runFrames(1);
        EXPECT_FLOAT_EQ(brush->proj->orthographicSize, c.projectorSize);
    }
    const engine::Transform& b = *brush->Brush;
    EXPECT_NEAR(engine::distance(b.position(), {6, 0.6f, 0}), 0, 1e-4f);
    // The dot product of two unit vectors is 1 when they point the same way. The camera's yaw of
    // -90 degrees turns its forward axis from +z to -x, towards the car.
    EXPECT_NEAR(engine::dot(b.forward(), {-1, 0, 0}), 1, 1e-4f) << "it looks through the centre of the screen";
}

TEST_F(Garage, ApplyStickerPaintsTheBodyWhereTheScreenCentreIs) {
    e.runFor(1.1);  // Clear_Delay has put the clean texture on
    ASSERT_EQ(shown(), clean);
    brush->ApplySticker();
    ASSERT_NE(shown(), clean);
    // A stamp 0.6 × 3.3 = 1.98 across at mid-length: s 0.5 ± 0.225 on the 4.4 long side.
    EXPECT_TRUE(near(rightSide(0.5f, 0.5f), kBlue));
    EXPECT_TRUE(near(rightSide(0.7f, 0.5f), kBlue));
    // Just past the stamp's edge at 0.725 the painted texture still has the clean grey, so
    // painting starts from the clean pixels.
    EXPECT_TRUE(near(rightSide(0.76f, 0.5f), kGrey));
    // The paint goes into a separate texture; the shared clean asset must keep its grey, or a
    // later clear would bring back a painted body.
    EXPECT_TRUE(near(clean->GetPixel(4, 4), kGrey));
}

TEST_F(Garage, TheBrushSizeSetsTheStampSize) {
    // Set before the run, so that frames pass in which the projector takes the new size. The edge
    // then lies at 0.875, between the two points sampled below.
    brush->BrushSize = 5;  // projector 1, stamp 3.3 across: s 0.5 ± 0.375
    e.runFor(1.1);
    brush->ApplySticker();
    EXPECT_TRUE(near(rightSide(0.85f, 0.5f), kBlue));
    EXPECT_TRUE(near(rightSide(0.9f, 0.5f), kGrey));
}

TEST_F(Garage, StampsHonourTheOpacitySlider) {
    e.runFor(1.1);
    // No frame runs between this and the stamp, so the opacity is read when the sticker is
    // applied.
    brush->Alpha = 0.5f;
    brush->ApplySticker();
    // Half grey plus half blue: red and green are 0.5 × 0.5 + 0.5 × 0 = 0.25, blue is 0.5 × 0.5 +
    // 0.5 × 1 = 0.75.
    EXPECT_TRUE(near(rightSide(0.5f, 0.5f), {0.25f, 0.25f, 0.75f, 1}));
}

TEST_F(Garage, ClearPutsTheCleanTextureBackAndSaveKeepsThePaintForTheRun) {
    e.runFor(1.1);
    brush->ApplySticker();
    Texture* painted = shown();
    brush->Clear();
    EXPECT_EQ(shown(), clean);

    brush->ApplySticker();
    brush->Save();
    // Saving stores the pointer to the shown texture rather than a copy of it, which is why the
    // next stamp needs a new texture.
    EXPECT_EQ(BrushPaint::paintedTexture, shown());
    ASSERT_EQ(BrushPaint::textureByProperty.size(), 1u);
    EXPECT_EQ(BrushPaint::textureByProperty[0].at("_MainTex"), shown());
    EXPECT_EQ(painted, shown()) << "the body paints into one texture until it is saved";

    // A second stamp after the save goes into a new texture; the saved one stays.
    const auto saved = BrushPaint::paintedTexture->pixels;
    // Green replaces blue at the same spot, so a stamp that still went into the saved texture
    // would change its pixels. A second blue stamp could leave them equal and hide that.
    brush->SelectSticker(1);
    brush->ApplySticker();
    EXPECT_NE(shown(), BrushPaint::paintedTexture);
    EXPECT_EQ(BrushPaint::paintedTexture->pixels, saved);
    // A second save replaces it.
    brush->Save();
    EXPECT_EQ(BrushPaint::paintedTexture, shown());
}

TEST_F(Garage, SavingWithoutStampingKeepsTheCleanTexture) {
    e.runFor(1.1);
    brush->Save();
    // Without a stamp the body still shows the clean asset, and that same object is what gets
    // saved.
    EXPECT_EQ(BrushPaint::paintedTexture, clean);
}

TEST_F(Garage, TheSavedPaintShowsOnTheNextDecalCapableVehicle) {
    e.runFor(1.1);
    brush->ApplySticker();
    brush->Save();
    Texture* saved = BrushPaint::paintedTexture;

    // A second vehicle, as the vehicle selection creates one: its activation
    // readies the brush on its body (which ends in a clear), and its scene
    // start shows the saved paint.
    engine::GameObject* next = e.Instantiate(*e.Find("Car"));
    engine::Renderer* nextBody = next->find("Body")->GetComponent<engine::Renderer>();
    // Checked before any frame runs: the brush has moved to the new body during instantiation
    // itself.
    EXPECT_EQ(brush->Obj.get(), next->find("Body"));
    EXPECT_EQ(nextBody->material()->mainTexture(), clean);
    // This frame runs the new vehicle's scene start, which replaces the clean texture with the
    // saved one.
    e.runFrames(1);
    EXPECT_EQ(nextBody->material()->mainTexture(), saved);
    EXPECT_EQ(saved->name, "Worked");
    ASSERT_NE(next->find("Body")->GetComponent<decal::DecalRestoreContainer>(), nullptr);
    EXPECT_EQ(next->find("Body")->GetComponent<decal::DecalRestoreContainer>()->textureByProperty,
              BrushPaint::textureByProperty);
}

TEST_F(Garage, ClearDelayClearsOneSecondLater) {
    body->material()->SetTexture("_MainTex", nullptr);
    brush->StartCoroutine(brush->Clear_Delay());
    // 0.9 seconds and then 1.1 in total lie on either side of the one-second delay, with a tenth
    // to spare for frame steps.
    e.runFor(0.9);
    EXPECT_EQ(shown(), nullptr);
    e.runFor(0.2);
    EXPECT_EQ(shown(), clean);
}

TEST_F(Garage, SelectStickerPreviewsItInWhiteAndRefusesAStickerItLacks) {
    engine::Material* projected = brush->proj->material;
    // A red tint beforehand shows that selecting a sticker resets the colour to white.
    projected->color = {1, 0, 0, 1};
    brush->SelectSticker(1);
    EXPECT_EQ(brush->BrushInt, 1);
    EXPECT_EQ(projected->mainTexture(), e.assets().texture("Sticker_Green"));
    EXPECT_EQ(projected->color, Color::white());

    // With two stickers the valid indices are 0 and 1, so these are the nearest bad values on each
    // side. The selection must stay at 1 for both.
    for (int bad : {2, -1}) {
        brush->SelectSticker(bad);
        EXPECT_EQ(brush->BrushInt, 1);
        EXPECT_EQ(e.log().lines().back().text,
                  "BrushPaint: there is no sticker " + std::to_string(bad) + " (the brush has 2); sticker 1 stays selected");
    }
}

TEST_F(Garage, AMissingStickerTextureStampsNothingAndSaysSo) {
    e.runFor(1.1);
    // Empties the slot of the sticker selected at the start, so the stamp has no source texture.
    // The body must keep the clean texture itself, not a copy.
    brush->brush[0] = nullptr;
    brush->ApplySticker();
    EXPECT_EQ(shown(), clean);
    EXPECT_EQ(e.log().lines().back().text, "decal: Car/Body: no sticker texture; nothing painted");
}

TEST_F(Garage, WithSpaceHeldTheStampGoesIntoTheBumpMap) {
    e.runFor(1.1);
    e.input().queueKey(engine::KeyCode::Space, true);
    // The queued key press takes effect when a frame processes input, so one runs before the
    // stamp.
    e.runFrames(1);
    brush->ApplySticker();
    EXPECT_EQ(shown(), clean);
    EXPECT_NE(body->material()->GetTexture("_BumpMap"), nullptr);
}

// The saved paint is the engine's texture: a later engine in the same process
// (another run) must not show it, nor reach it once the first engine is gone.
TEST(GarageRuns, TheSavedPaintEndsWithItsEngine) {
    BrushPaint::paintedTexture = nullptr;
    BrushPaint::textureByProperty.clear();
    {
        // The engine is local to this block, so it is destroyed at the closing brace, before the
        // statics are checked.
        engine::Engine first;
        first.assets().addTexture("Body_Clean", 8, 8, kGrey);
        first.assets().addTexture("Sticker_Blue", 16, 16, kBlue);
        first.assets().addTexture("Sticker_Green", 16, 16, {0, 1, 0, 1});
        first.assets().addMaterial("Brush_Mat");
        first.assets().addMaterial("Car_Mat");
        ASSERT_NE(flowtest::adoptText(first, "Garage", kGarage), nullptr);
        first.runFor(1.1);
        BrushPaint::instance->ApplySticker();
        BrushPaint::instance->Save();
        // Makes sure something was saved, since the null check after the block would otherwise
        // pass without proving anything.
        ASSERT_NE(BrushPaint::paintedTexture, nullptr);
    }
    EXPECT_EQ(BrushPaint::paintedTexture, nullptr);
    EXPECT_TRUE(BrushPaint::textureByProperty.empty());
}

}  // namespace
