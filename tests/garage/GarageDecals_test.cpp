// The brush in the shipped "Garage" scene: a stamp paints the shown body
// around the line the brush looks along, and the brush turns with the
// orbiting camera.
#include <gtest/gtest.h>

#include <cmath>

#include "garage/BrushPaint.h"
#include "garage/DragMouseOrbitAutomated.h"
#include "garage/garage_test_scene.h"
#include "platform/decal/box_unwrap.h"
#include "platform/decal/decal_surface.h"
#include "platform/engine/animation.h"
#include "platform/engine/scene.h"

namespace {

namespace keys = carsim::keys;
using carsim::BrushPaint;
using engine::Texture;
using engine::Vec3;

class GarageBrush : public garagetest::GarageScene {
protected:
    void SetUp() override {
        // These statics outlive the engine, so paint from an earlier test would show up on this
        // body. They are cleared before the scene opens and again in TearDown.
        BrushPaint::paintedTexture = nullptr;
        BrushPaint::textureByProperty.clear();
        open([](engine::PrefStore& p) { p.SetInt(keys::Car(1), 1); });
        browseTo(1);  // the sport coupe, which takes decals
        // A newly shown vehicle's body is cleared a second after it appears; a stamp made before
        // that would be wiped.
        e.runFor(1.2);
        press(std::string(garagetest::kSelection) + "TuneBtn");
        press("ModificationPanel/DecalsBtn");
    }
    void TearDown() override {
        BrushPaint::paintedTexture = nullptr;
        BrushPaint::textureByProperty.clear();
    }
    BrushPaint& brush() { return *BrushPaint::instance; }
    Texture* bodyTexture() { return bodyDrawn() ? bodyDrawn()->mainTexture() : nullptr; }

    // World positions of the body texels that differ between two textures
    // wrapping the body.
    std::vector<Vec3> changed(const Texture& before, const Texture& after) {
        // Walks every texel of `after`, face by face, and compares it with the texel at the same
        // relative place in `before`, so the two sizes may differ. With a 1×1 `before`, x = 300 of
        // 1024 maps to 300 × 1 / 1024 = 0, the single texel.
        std::vector<Vec3> out;
        const engine::GameObject* body = car().Body.get();
        const decal::Box box = body->GetComponent<decal::DecalSurface>()->box();
        for (int f = 0; f < decal::kFaceCount; ++f) {
            const auto tile = decal::tileOf(static_cast<decal::Face>(f), after.width, after.height);
            for (int y = tile.y0; y < tile.y1; ++y)
                for (int x = tile.x0; x < tile.x1; ++x) {
                    const int bx = x * before.width / after.width, by = y * before.height / after.height;
                    if (before.GetPixel(bx, by) == after.GetPixel(x, y)) continue;
                    // The half texel aims at the texel's centre: in a tile 4 wide, the first texel
                    // gives 0.125 and the last 0.875.
                    const float s = (static_cast<float>(x - tile.x0) + 0.5f) / static_cast<float>(tile.width());
                    const float t = (static_cast<float>(y - tile.y0) + 0.5f) / static_cast<float>(tile.height());
                    out.push_back(body->transform().TransformPoint(box.pointOn(static_cast<decal::Face>(f), s, t)));
                }
        }
        return out;
    }
};

TEST_F(GarageBrush, AStampPaintsTheBodyAroundTheLineTheBrushLooksAlong) {
    press("DecalsPanel/Stickers/Sticker_3");  // the target: red at its centre
    EXPECT_EQ(brush().BrushInt, 3);
    const engine::Sprite* preview = gm().CurrentlySelected->sprite;
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->texture, e.assets().texture("Sticker_Target"));

    e.runFrames(1);
    // Holds a copy and not a pointer, so the comparison keeps the state from before the stamp even
    // if the stamp draws into the same texture.
    Texture before;
    if (Texture* t = bodyTexture()) before = *t;
    else before.resize(1, 1);  // no texture: the body shows white
    press("DecalsPanel/ApplyBtn");
    Texture* painted = bodyTexture();
    ASSERT_NE(painted, nullptr);
    // The brush's own texture is what a cleared body shows, so the stamp must have gone onto a
    // different one.
    ASSERT_NE(painted, brush().texture);

    const engine::Transform& b = *brush().Brush;
    const float size = brush().proj->orthographicSize * BrushPaint::kStampPerProjectorSize;
    const std::vector<Vec3> points = changed(before, *painted);
    ASSERT_GT(points.size(), 100u);
    float nearest = 1e9f;
    for (const Vec3& p : points) {
        // With a forward of length 1, the cross product's length is the distance from the brush's
        // line: an offset of (0, 3, 4) along forward (0, 0, 1) gives 3.
        const float fromLine = engine::length(engine::cross(p - b.position(), b.forward()));
        // The stamp is a square of side `size`, whose corners lie √2 / 2 ≈ 0.7071 of a side from
        // its centre. The extra 0.02 is slack for the texel grid.
        EXPECT_LE(fromLine, size * 0.7072f + 0.02f) << "a texel changed outside the stamp";
        nearest = std::min(nearest, fromLine);
    }
    // The upper bound alone would also accept a stamp pushed to one side, so some changed texel
    // has to lie almost on the line.
    EXPECT_LT(nearest, 0.05f) << "the stamp is centred on the brush's line";
}

TEST_F(GarageBrush, TheOrbitTurnsTheBrushWithTheCameraWithinItsPitchLimits) {
    auto* orbit = e.Find("GarageController/Cameras/Main Camera")->GetComponent<carsim::DragMouseOrbitAutomated>();
    ASSERT_NE(orbit, nullptr);
    // Taken by value before the camera turns. A dot product under 0.9999 means the direction has
    // moved by more than about 0.8 degrees.
    const Vec3 aim = brush().Brush->forward();
    e.runFor(2);
    EXPECT_LT(engine::dot(aim, brush().Brush->forward()), 0.9999f) << "the brush turns with the camera";
    EXPECT_GE(orbit->rotationXAxis, orbit->yMinLimit);
    EXPECT_LE(orbit->rotationXAxis, orbit->yMaxLimit);

}

}  // namespace
