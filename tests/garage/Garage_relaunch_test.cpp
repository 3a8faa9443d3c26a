// What the garage stores survives a relaunch of the game on the same store
// file; the painted decals are kept for one run only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/ColorString.h"
#include "garage/garage_test_scene.h"
#include "platform/engine/assets.h"

namespace {

namespace fs = std::filesystem;
namespace keys = carsim::keys;

// Plays one run of the garage on a store file, buying and fitting items, and then starts a second
// engine on the same file to see what is still there. The fixture puts the file store in place
// before the scene opens and deletes it afterwards. Purchases and fitted parts must come back from
// the file, while the painted texture lives in static members and must not.
class GarageRelaunch : public garagetest::GarageScene {
protected:
    // The process id keeps test processes running at the same time from sharing one file.
    fs::path store = fs::temp_directory_path() / ("carsim-garage-relaunch-" + std::to_string(getpid()) + ".sqlite3");

    void SetUp() override {
        // SQLite may leave its write-ahead log and shared-memory files beside the database, so
        // they are removed with it; an old log must not meet a new database.
        for (const char* tail : {"", "-wal", "-shm"}) fs::remove(store.string() + tail);
        e.replacePrefs(engine::PrefStore::open(store.string(), [](const std::string&) {}));
    }
    void TearDown() override {
        for (const char* tail : {"", "-wal", "-shm"}) fs::remove(store.string() + tail);
    }
};

TEST_F(GarageRelaunch, ThePurchasesAndFittedItemsShowInTheNextRunAndTheDecalsDoNot) {
    open([](engine::PrefStore& p) { p.SetInt(keys::TotalCash, 9000); });
    pressSelection("RightBtn");
    pressSelection("BuyBtn");
    pressSelection("LeftBtn");
    pressSelection("RightBtn");
    e.runFor(1.2);
    pressSelection("TuneBtn");
    press("ModificationPanel/PaintBtn");
    press("PaintPanel/Colors/Orange");
    // Save only opens the confirmation; the colour is stored by the button pressed there. The
    // decals below take the same two steps.
    press("PaintPanel/SaveBtn");
    press("Paint_ConfirmationPanel/WatchAdBtn");
    press("PaintPanel/BackBtn");
    press("ModificationPanel/RimsBtn");
    press("RimsPanel/rimSelection/Rim_1");
    press("RimsPanel/PurchaseBtn");
    press("RimsPanel/BackBtn");
    press("ModificationPanel/SpoilersBtn");
    press("SpoilerPanel/spoilerSelection/Spoiler_0");
    press("SpoilerPanel/PurchaseBtn");
    press("SpoilerPanel/BackBtn");
    press("ModificationPanel/DecalsBtn");
    press("DecalsPanel/ApplyBtn");
    press("DecalsPanel/SaveBtn");
    press("Decals_ConfirmationPanel/WatchAdBtn");
    // Proves that something was painted in the first run; otherwise the empty texture at the end
    // would say nothing.
    ASSERT_NE(carsim::BrushPaint::paintedTexture, nullptr);
    press("DecalsPanel/BackBtn");
    press("ModificationPanel/BackBtn");
    pressSelection("SelectBtn");
    e.runFor(6.5);
    ASSERT_EQ(e.scenes().activeScene()->name(), "MainMenu");
    e.replacePrefs(engine::PrefStore::open(":memory:", [](const std::string&) {}));  // the first run ends

    // A new run of the application: a new engine, nothing painted yet.
    carsim::BrushPaint::paintedTexture = nullptr;
    // Static members outlive an engine within one process, so they are cleared by hand to stand
    // for a fresh start.
    carsim::BrushPaint::textureByProperty.clear();
    engine::EngineOptions o = garagetest::shippedData();
    o.prefsPath = store.string();
    engine::Engine next(o);
    // The vehicle, the rim and the spoiler cost 5000, 1500 and 2000, which leaves 500 of the 9000.
    EXPECT_EQ(next.prefs().GetInt(keys::TotalCash), 9000 - 5000 - 1500 - 2000);
    ASSERT_TRUE(next.scenes().loadNow("Gameplay"));
    next.runFrames(1);
    auto* p = carsim::PlayerVehicle_Settings::instance.get();
    ASSERT_NE(p, nullptr);
    // The first engine still exists at this point, so this makes sure that the vehicle found
    // through the static instance belongs to the second one.
    ASSERT_EQ(&p->engine(), &next);
    EXPECT_EQ(p->gameObject()->name, "Car_Sport");
    // F57C00 is the colour of the Orange button pressed in the first run.
    EXPECT_EQ(p->BodyMaterial->color, *carsim::parseColorString("F57C00"));
    EXPECT_TRUE(p->Rims_FL[1]->activeSelf());
    EXPECT_FALSE(p->Rims_FL[0]->activeSelf());
    EXPECT_TRUE(p->Spoilers[0]->activeSelf());
    // A decal-capable body shows no texture until something is painted in this run.
    const engine::Material* body = p->Body->GetComponent<engine::Renderer>()->currentMaterial();
    EXPECT_EQ(body->mainTexture(), nullptr);
}

}  // namespace
