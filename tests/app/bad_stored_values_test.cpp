// Stored values out of range or of the wrong form, against the shipped
// scenes: each gets its defined fallback and one log line, never a crash,
// and the stored value itself is left as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/GameManifest.h"
#include "core/PrefKeys.h"
#include "core/ColorString.h"
#include "flow/MainMenu.h"
#include "gameplay/Gameplay_Handler.h"
#include "garage/PlayerVehicle_Settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/engine/ui/widgets.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim {
namespace {

// One row of the table: store writes the bad value before the scene is loaded, and check looks at
// the running scene afterwards. The name becomes part of the test's name, so it has to be unique
// and made of letters, digits or underscores.
struct BadValue {
    const char* name;
    const char* scene;
    std::function<void(engine::PrefStore&)> store;
    const char* logged;  // a piece of the one warning line
    std::function<void(engine::Engine&)> check;
};

// Returns "(none)" when there is no vehicle, so that a comparison fails with readable text instead
// of following a null pointer. The result points into the object's own name and is good only while
// that object lives.
const char* shownVehicle(engine::Engine&) {
    auto* v = PlayerVehicle_Settings::instance.get();
    return v ? v->gameObject()->name.c_str() : "(none)";
}

class BadStoredValue : public ::testing::TestWithParam<BadValue> {};

TEST_P(BadStoredValue, FallsBackLogsOnceAndKeepsTheStore) {
    const BadValue& c = GetParam();
    engine::EngineOptions o;
    o.game = carsim::gameManifest();
    o.dataDir = CARSIM_SOURCE_DATA_DIR;
    engine::Engine e(o);
    // The value has to be in the store before loadNow, because the scene reads it as it starts.
    c.store(e.prefs());
    // Taken after the bad value is stored, so the later comparison covers that value itself.
    auto before = e.prefs().dump();
    ASSERT_TRUE(e.scenes().loadNow(c.scene));
    // Several frames, so that a warning repeated on each of them would raise the count above one.
    e.runFrames(5);
    size_t lines = 0;
    for (const auto& l : e.log().lines())
        if (l.level == engine::LogLevel::Warning && l.text.find(c.logged) != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1u) << "expected one warning containing '" << c.logged << "'";
    c.check(e);
    auto after = e.prefs().dump();
    // Goes through the earlier entries only: the scene may add keys of its own, but may not remove
    // or change one that was there.
    for (const auto& entry : before) {
        // Looked up by key, so the order of the dump does not matter.
        auto it = std::find_if(after.begin(), after.end(), [&](const auto& a) { return a.key == entry.key; });
        ASSERT_NE(it, after.end()) << entry.key << " was removed";
        EXPECT_EQ(it->intValue, entry.intValue) << entry.key;
        EXPECT_EQ(it->stringValue, entry.stringValue) << entry.key;
    }
}

// Out-of-range numbers are tried from both sides where both matter: 999 and -1 for the selected
// car must each end at Car_Sedan, and 40 and -1 for the parking mission at level 0.
INSTANTIATE_TEST_SUITE_P(
    Shipped, BadStoredValue,
    ::testing::Values(
        BadValue{"SelectedCar999InGameplay", "Gameplay", [](auto& p) { p.SetInt(keys::SelectedCar, 999); },
                 "SelectedCar", [](engine::Engine& e) { EXPECT_STREQ(shownVehicle(e), "Car_Sedan"); }},
        BadValue{"SelectedCarMinus1InGameplay", "Gameplay", [](auto& p) { p.SetInt(keys::SelectedCar, -1); },
                 "SelectedCar", [](engine::Engine& e) { EXPECT_STREQ(shownVehicle(e), "Car_Sedan"); }},
        BadValue{"SelectedCar999InTheMenu", "MainMenu", [](auto& p) { p.SetInt(keys::SelectedCar, 999); },
                 "SelectedCar", [](engine::Engine& e) { EXPECT_STREQ(shownVehicle(e), "Car_Sedan"); }},
        BadValue{"Graphics9", "MainMenu", [](auto& p) { p.SetInt(keys::Graphics, 9); }, "Graphics",
                 [](engine::Engine& e) { EXPECT_EQ(e.quality().level, 3); }},
        BadValue{"ControllsTypeMinus3", "MainMenu", [](auto& p) { p.SetInt(keys::ControllsType, -3); },
                 "ControllsType",
                 [](engine::Engine& e) {
                     EXPECT_EQ(e.service<vehicle::VehiclePackage>().mobileController,
                               vehicle::MobileController::TouchScreen);
                 }},
        BadValue{"PaintColourNotAColour", "Gameplay",
                 [](auto& p) { p.SetString(keys::vehicleKey("Car_Sedan", keys::CurrentColor_index), "blue-ish"); },
                 "is not a colour",
                 [](engine::Engine&) {
                     // A failed ASSERT inside a check returns from this lambda only, so the
                     // comparison of the store still runs after it.
                     auto* v = PlayerVehicle_Settings::instance.get();
                     ASSERT_NE(v, nullptr);
                     ASSERT_NE(v->BodyMaterial, nullptr);
                     // The expected colour is parsed from the vehicle's own initial value, so the
                     // row follows the shipped data; that text must itself be a valid colour for
                     // the dereference to hold.
                     EXPECT_EQ(v->BodyMaterial->color, *parseColorString(v->initialColorValue));
                 }},
        BadValue{"SmokeColourNotAColour", "Gameplay",
                 [](auto& p) { p.SetString(keys::vehicleKey("Car_Sedan", keys::CurrentSmoke_index), "12345"); },
                 "is not a colour", [](engine::Engine&) {}},
        BadValue{"RimIndex57", "Gameplay",
                 [](auto& p) { p.SetInt(keys::vehicleKey("Car_Sedan", keys::CurrentRim_index), 57); },
                 "CurrentRim_index",
                 [](engine::Engine&) {
                     auto* v = PlayerVehicle_Settings::instance.get();
                     ASSERT_NE(v, nullptr);
                     EXPECT_EQ(v->currentRim_index, 0);
                 }},
        BadValue{"NegativeCashInGameplay", "Gameplay", [](auto& p) { p.SetInt(keys::TotalCash, -500); },
                 "TotalCash = -500",
                 [](engine::Engine&) {
                     // The display shows 0 while the store keeps -500: the fallback is applied to
                     // what is shown, not written back.
                     auto* gh = Gameplay_Handler::instance.get();
                     ASSERT_NE(gh, nullptr);
                     EXPECT_EQ(gh->Cash_Text->text, "0");
                 }},
        BadValue{"ParkingLevel40", "Gameplay_City",
                 [](auto& p) {
                     // Both keys are set, so both must also come through the run unchanged.
                     p.SetInt(keys::EnableParking, 1);
                     p.SetInt(keys::SelectedParkingMission, 40);
                 },
                 "SelectedParkingMission",
                 [](engine::Engine& e) {
                     ASSERT_NE(e.Find("ParkingLevels/ParkingLevel_0"), nullptr);
                     EXPECT_TRUE(e.Find("ParkingLevels/ParkingLevel_0")->activeSelf());
                     // Find has to return inactive objects as well, since the result is
                     // dereferenced to see that level 21 is off.
                     EXPECT_FALSE(e.Find("ParkingLevels/ParkingLevel_21")->activeSelf());
                 }},
        BadValue{"ParkingLevelMinus1", "Gameplay_City",
                 [](auto& p) {
                     p.SetInt(keys::EnableParking, 1);
                     p.SetInt(keys::SelectedParkingMission, -1);
                 },
                 "SelectedParkingMission",
                 [](engine::Engine& e) {
                     ASSERT_NE(e.Find("ParkingLevels/ParkingLevel_0"), nullptr);
                     EXPECT_TRUE(e.Find("ParkingLevels/ParkingLevel_0")->activeSelf());
                 }},
        BadValue{"NegativeDiamondsInTheMenu", "MainMenu", [](auto& p) { p.SetInt(keys::TotalDiamond, -2); },
                 "TotalDiamond = -2",
                 [](engine::Engine&) {
                     // As with the cash in gameplay, the menu shows 0 and the stored -2 stays.
                     auto* m = MainMenu::instance.get();
                     ASSERT_NE(m, nullptr);
                     EXPECT_EQ(m->Diamond_Text->text, "0");
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace carsim
