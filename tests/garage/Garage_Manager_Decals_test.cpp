// The decal panel of the shipped garage, its brush on the camera rig, and
// the painted body in gameplay; and the viewpoint each panel button glides to.
#include <gtest/gtest.h>

#include <string>

#include "garage/BrushPaint.h"
#include "garage/LerpCamera.h"
#include "garage/garage_test_scene.h"
#include "platform/engine/assets.h"

namespace {

using garagetest::GarageScene;
namespace keys = carsim::keys;
using carsim::BrushPaint;

class GarageDecals : public GarageScene {
protected:
    // Opens the panel on vehicle 1, whose body takes decals. The preference is written before the
    // scene opens, and the wait must stay ahead of any stamp.
    void openDecals() {
        open([](engine::PrefStore& p) { p.SetInt(keys::Car(1), 1); });
        browseTo(1);
        e.runFor(1.1);  // the body of a newly shown vehicle is cleared a second later
        press("GarageMainPanel/MainSelectionPanel/TuneBtn");
        press("ModificationPanel/DecalsBtn");
    }
    BrushPaint& brush() { return *BrushPaint::instance; }
    const engine::Texture* bodyTexture() { return bodyDrawn() ? bodyDrawn()->mainTexture() : nullptr; }
};

TEST_F(GarageDecals, TheBrushAimsAtTheDecalCapableBodyAndShowsOnlyInThePanel) {
    openDecals();
    ASSERT_NE(BrushPaint::instance.get(), nullptr);
    // The brush must hold the body of the vehicle now shown; a target left over from the one
    // browsed past would take the paint instead.
    EXPECT_EQ(brush().Obj.get(), car().Body.get());
    EXPECT_TRUE(shown(gm().Brush));
    EXPECT_TRUE(shown(gm().DecalsPanel));
    press("DecalsPanel/BackBtn");
    EXPECT_FALSE(shown(gm().Brush));
    EXPECT_TRUE(shown(gm().ModificationPanel));
}

TEST_F(GarageDecals, AStampBackWithoutASaveClearsTheBody) {
    openDecals();
    press("DecalsPanel/Stickers/Sticker_2");
    EXPECT_EQ(brush().BrushInt, 2);
    press("DecalsPanel/ApplyBtn");
    ASSERT_NE(bodyTexture(), nullptr);
    EXPECT_NE(bodyTexture(), brush().texture);
    press("DecalsPanel/BackBtn");
    // Without a save, Back puts the brush's own texture on the body again and leaves the static
    // empty, so no paint is carried into gameplay.
    EXPECT_EQ(bodyTexture(), brush().texture);
    EXPECT_EQ(BrushPaint::paintedTexture, nullptr);
}

TEST_F(GarageDecals, TheSaveAfterTheAdRequestKeepsThePaintedBodyForGameplayInThisRunOnly) {
    openDecals();
    press("DecalsPanel/ApplyBtn");
    const engine::Texture* painted = bodyTexture();
    ASSERT_NE(painted, nullptr);
    press("DecalsPanel/SaveBtn");
    EXPECT_TRUE(shown(gm().Decals_ConfirmationPanel));
    // Counted after the save button, so the one extra request can only come from the
    // confirmation's button.
    const size_t before = interstitials();
    press("Decals_ConfirmationPanel/WatchAdBtn");
    EXPECT_EQ(interstitials(), before + 1);
    EXPECT_TRUE(gm().SaveTheDecals);
    EXPECT_TRUE(shown(gm().DecalsPanel));
    // Compares pointers: the save keeps the very texture the body wears, and Back then leaves it
    // on.
    EXPECT_EQ(BrushPaint::paintedTexture, painted);
    press("DecalsPanel/BackBtn");
    EXPECT_EQ(bodyTexture(), painted);

    // Nothing of it is stored.
    for (const auto& entry : prefs().dump()) EXPECT_EQ(entry.key.find("Decal"), std::string::npos) << entry.key;

    press("ModificationPanel/BackBtn");
    pressSelection("SelectBtn");
    e.runFor(6.5);
    // The city has to be stored before the gameplay scene loads.
    prefs().SetInt(keys::City, 1);
    ASSERT_TRUE(e.scenes().loadNow("Gameplay"));
    e.runFrames(1);
    EXPECT_EQ(car().gameObject()->name, "Car_Sport");
    // The same texture object is on the body after the scene change. The static in BrushPaint
    // carries it across, which is why it lasts for this run only.
    EXPECT_EQ(bodyTexture(), painted);
}

TEST_F(GarageDecals, TheSlidersSetTheBrushSizeAndTheOpacity) {
    openDecals();
    gm().BrushSizeSlider->setValue(5);
    // Setting the slider's value is followed by a direct call of the handler, which passes the
    // value to the brush at once.
    gm().BrushSize();
    gm().OpacitySlider->setValue(0.4f);
    gm().Opacity();
    EXPECT_FLOAT_EQ(brush().BrushSize, 5);
    EXPECT_FLOAT_EQ(brush().Alpha, 0.4f);
    e.runFrames(1);
    // The projector follows in the next frame, at a fifth of the brush size: 5 gives 1.0.
    EXPECT_FLOAT_EQ(brush().proj->orthographicSize, 1.0f);
}

// A vehicle without decals is not the brush's target, so the brush's
// clearing never touches its vinyl.
TEST_F(GarageDecals, AVehicleWithoutDecalsKeepsItsVinylAndIsNoTarget) {
    open([](engine::PrefStore& p) {
        p.SetInt(keys::Car(1), 1);
        p.SetInt(keys::vehicleKey("Car_Sedan", keys::CurrentVinyl_index), 1);
    });
    EXPECT_EQ(brush().Obj.get(), nullptr);
    // Waits past the clearing that comes a second after a vehicle is shown. If the sedan's body
    // were a target, its vinyl would be gone by now.
    e.runFor(1.5);
    EXPECT_EQ(car().BodyMaterial->mainTexture(), car().Vinyls[1]);
    EXPECT_EQ(bodyTexture(), car().Vinyls[1]);
    browseTo(1);
    EXPECT_EQ(brush().Obj.get(), car().Body.get());
    // Going back to the sedan must drop the coupe's body as target, not just leave the old one in
    // place.
    browseTo(0);
    EXPECT_EQ(brush().Obj.get(), nullptr);
}

// Each panel button glides the camera rig's pivot to its panel's viewpoint.
struct View {
    // The button's name under ModificationPanel, and the index expected from LerpCamera after it
    // is pressed.
    const char* button;
    int viewpoint;
};
// GoogleTest finds this by argument type and prints the button's name for a failing case in place
// of raw bytes.
void PrintTo(const View& v, std::ostream* os) { *os << v.button; }

class GarageViews : public GarageScene, public ::testing::WithParamInterface<View> {};

TEST_P(GarageViews, ThePanelButtonGlidesThePivotToItsViewpoint) {
    open([](engine::PrefStore& p) { p.SetInt(keys::Car(1), 1); });
    browseTo(1);
    press("GarageMainPanel/MainSelectionPanel/TuneBtn");
    press(std::string("ModificationPanel/") + GetParam().button);
    auto* lerp = carsim::LerpCamera::instance.get();
    ASSERT_NE(lerp, nullptr);
    EXPECT_EQ(lerp->LerpToIndex, GetParam().viewpoint);
    // Four seconds are about 240 frames at a thirtieth of the rest each, which leave roughly
    // 0.0003 of the way.
    e.runFor(4);
    // The order must match LerpCamera's viewpoint numbers, since the parameter indexes this array
    // directly.
    const engine::Transform* views[] = {lerp->initialPosition.get(), lerp->PaintPosition.get(),
                                        lerp->DecalsPosition.get(),  lerp->RimPosition.get(),
                                        lerp->SmokePosition.get(),   lerp->SpoilerPosition.get(),
                                        lerp->RoofSpookPosition.get()};
    const engine::Vec3 at = lerp->Camera->position(), want = views[GetParam().viewpoint]->position();
    EXPECT_NEAR(engine::distance(at, want), 0.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Garage, GarageViews,
                         ::testing::Values(View{"PaintBtn", 1}, View{"DecalsBtn", 2}, View{"RimsBtn", 3},
                                           View{"SmokeBtn", 4}, View{"SpoilersBtn", 5}, View{"SkoopersBtn", 6},
                                           View{"BackBtn", 0}));

}  // namespace
