// The garage's start and its panel flow, on the shipped "Garage" scene.
#include "garage/Garage_Manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "garage/garage_test_scene.h"

namespace {

using garagetest::GarageScene;
namespace keys = carsim::keys;

using GarageStart = GarageScene;

// Opens the shipped garage with prepared stores and checks what its start writes and shows, then
// which panel each chain of button presses leads to. The start tests look at store keys, labels
// and fall-back colours, including stored values that are out of range or negative. The flow table
// compares the set of visible state panels with the expected one, and the offer table compares the
// modification menu with the vehicle on show. A test that needs another vehicle marks it as owned
// in the store before opening and browses to it afterwards.
TEST_F(GarageStart, MarksVehicleZeroOwnedClearsTheRateUsPromptAndShowsTheTotals) {
    open([](engine::PrefStore& p) {
        p.SetInt(keys::RateUsPanel, 1);
        p.SetInt(keys::Save, 7);
        p.SetInt(keys::TotalCash, 1234);
        p.SetInt(keys::TotalDiamond, 56);
    });
    EXPECT_EQ(prefs().GetInt(keys::Car(0)), 1);
    EXPECT_EQ(prefs().GetInt(keys::RateUsPanel), 0);
    EXPECT_EQ(prefs().GetInt(keys::Save), 0);
    // Reading 0 alone could not tell a written 0 from the default of an absent key, so the key's
    // presence is checked first.
    EXPECT_TRUE(prefs().HasKey(keys::SelectedCar));
    EXPECT_EQ(prefs().GetInt(keys::SelectedCar), 0);
    EXPECT_EQ(gm().Cash_Text->text, "1234");
    EXPECT_EQ(gm().Diamond_Text->text, "56");
}

// The vehicle exists before the manager's start step reads it: the
// fall-back colours are the shown vehicle's.
TEST_F(GarageStart, ReadsTheVehicleTheSelectionCreatedFirst) {
    open([](engine::PrefStore& p) {
        p.SetString(keys::vehicleKey("Car_Sedan", keys::CurrentSmoke_index), "FF3B30");
    });
    EXPECT_EQ(car().gameObject()->name, "Car_Sedan");
    // Nothing is stored for the body colour, so the fall-back is the vehicle's initial one, while
    // the smoke colour comes from the store. Both values can only be right if the vehicle was
    // there when the manager read them.
    EXPECT_EQ(gm().PrevColorString, car().initialColorValue);
    EXPECT_EQ(gm().PrevSmokeString, "FF3B30");
    EXPECT_FALSE(shown(gm().SpoilerSelectionPanel_SpoilerColorSelectionBtn));
    EXPECT_FALSE(shown(gm().SkooperSelectionPanel_SkooperColorSelectionBtn));
}

// The panel is visited first with the vehicle that has no spoiler, so the hidden tab is known to
// be the starting state. After browsing, the same tab must appear: it has to follow the shown
// vehicle and not keep what was worked out when the garage opened.
TEST_F(GarageStart, AnotherOwnedVehicleWithAStoredSpoilerShowsTheSpoilerColourTab) {
    open([](engine::PrefStore& p) {
        p.SetInt(keys::Car(1), 1);
        p.SetInt(keys::vehicleKey("Car_Sport", keys::CurrentSpoiler_index), 1);
        p.SetString(keys::vehicleKey("Car_Sport", keys::CurrentColor_index), "1976D2");
    });
    press("GarageMainPanel/MainSelectionPanel/TuneBtn");
    press("ModificationPanel/SpoilersBtn");
    EXPECT_FALSE(shown("SpoilerPanel/SpoilerColorSelectionBtn"));
    press("SpoilerPanel/BackBtn");
    press("ModificationPanel/BackBtn");
    browseTo(1);
    EXPECT_EQ(car().currentspoiler_index, 1);
    EXPECT_EQ(gm().PrevColorString, "1976D2");
    press("GarageMainPanel/MainSelectionPanel/TuneBtn");
    press("ModificationPanel/SpoilersBtn");
    EXPECT_TRUE(shown("SpoilerPanel/SpoilerColorSelectionBtn"));
}

// A stored number the vehicle has no part for fits nothing; its key is kept.
TEST_F(GarageStart, AStoredSpoilerOutsideTheVehiclesListFitsNothingAndIsKept) {
    open([](engine::PrefStore& p) { p.SetInt(keys::vehicleKey("Car_Sedan", keys::CurrentSpoiler_index), 9); });
    EXPECT_FALSE(shown(gm().SpoilerSelectionPanel_SpoilerColorSelectionBtn));
    EXPECT_FALSE(car().hasSpoiler);
    EXPECT_EQ(prefs().GetInt(key(keys::CurrentSpoiler_index)), 9);
    // The logged text also shows how a vehicle's key is built: the object name followed directly
    // by the item's key, with no separator.
    EXPECT_EQ(warnings("Car_SedanCurrentSpoiler_index = 9"), 2u);  // one from the garage, one from the vehicle
}

// ---------------------------------------------------------------------------
// Panel flow: exactly one state shows at a time.

struct Flow {
    const char* name;
    // Each button must be on a panel that the presses before it have opened, so the order is part
    // of the case.
    std::vector<const char*> presses;  // buttons under the canvas, in order
    std::set<std::string> shown;       // the state panels on screen afterwards
};
void PrintTo(const Flow& f, std::ostream* os) { *os << f.name; }

// Only the panels named here are looked at. A new state panel has to be added, or the test won't
// notice when it stays open on top of another one.
const char* const kStatePanels[] = {"GarageMainPanel", "PhotoModePanel", "ModificationPanel", "PaintPanel",
                                    "Paint_ConfirmationPanel", "VinylsPanel", "DecalsPanel",
                                    "Decals_ConfirmationPanel", "RimsPanel", "SmokePanel",
                                    "Smoke_ConfirmationPanel", "SpoilerPanel", "RoofSkooperPanel", "NeonPanel"};

class GarageFlow : public GarageScene, public ::testing::WithParamInterface<Flow> {};

TEST_P(GarageFlow, ShowsExactlyTheStateItLeadsTo) {
    open([](engine::PrefStore& p) { p.SetInt(keys::Car(1), 1); });
    browseTo(1);  // the sport coupe offers every panel, decals included
    for (const char* b : GetParam().presses) press(b);
    // Collecting the visible panels and comparing whole sets fails on an extra panel as well as on
    // an absent one.
    std::set<std::string> on;
    for (const char* p : kStatePanels)
        if (shown(p)) on.insert(p);
    EXPECT_EQ(on, GetParam().shown);
    // The statistics box belongs to the main panel's state: it must be visible when that panel is
    // expected and hidden otherwise.
    EXPECT_EQ(shown(gm().VehicleStats), GetParam().shown.count("GarageMainPanel") == 1);
}

// The chains end at different depths on purpose. Back from the paint confirmation returns to the
// paint panel, one step, while Back from the paint panel's neighbours, such as rims or vinyls,
// returns to the modification menu. In the paint and smoke chains a colour is pressed before Save.
// The empty chain checks the state right after browsing.
INSTANTIATE_TEST_SUITE_P(
    Garage, GarageFlow,
    ::testing::Values(
        Flow{"Opens", {}, {"GarageMainPanel"}},
        Flow{"Modify", {"GarageMainPanel/MainSelectionPanel/TuneBtn"}, {"ModificationPanel"}},
        Flow{"ModifyAndBack", {"GarageMainPanel/MainSelectionPanel/TuneBtn", "ModificationPanel/BackBtn"},
             {"GarageMainPanel"}},
        Flow{"PhotoMode", {"GarageMainPanel/PhotoModeBtn"}, {"PhotoModePanel"}},
        Flow{"PhotoModeAndBack", {"GarageMainPanel/PhotoModeBtn", "PhotoModePanel/BackBtn"}, {"GarageMainPanel"}},
        Flow{"Neon", {"GarageMainPanel/MainSelectionPanel/TuneBtn", "ModificationPanel/NeonBtn"}, {"NeonPanel"}},
        Flow{"NeonAndBack",
             {"GarageMainPanel/MainSelectionPanel/TuneBtn", "ModificationPanel/NeonBtn", "NeonPanel/BackBtn"},
             {"ModificationPanel"}},
        Flow{"PaintConfirmation",
             {"GarageMainPanel/MainSelectionPanel/TuneBtn", "ModificationPanel/PaintBtn", "PaintPanel/Colors/Blue",
              "PaintPanel/SaveBtn"},
             {"Paint_ConfirmationPanel"}},
        Flow{"PaintConfirmationBack",
             {"GarageMainPanel/MainSelectionPanel/TuneBtn", "ModificationPanel/PaintBtn", "PaintPanel/Colors/Blue",
              "PaintPanel/SaveBtn", "Paint_ConfirmationPanel/BackBtn"},
             {"PaintPanel"}},
        Flow{"SmokeConfirmation",
             {"GarageMainPanel/MainSelectionPanel/TuneBtn", "ModificationPanel/SmokeBtn", "SmokePanel/Colors/Red",
              "SmokePanel/SaveBtn"},
             {"Smoke_ConfirmationPanel"}},
        Flow{"VinylsAndBack",
             {"GarageMainPanel/MainSelectionPanel/TuneBtn", "ModificationPanel/VinylsBtn", "VinylsPanel/BackBtn"},
             {"ModificationPanel"}},
        Flow{"Decals", {"GarageMainPanel/MainSelectionPanel/TuneBtn", "ModificationPanel/DecalsBtn"}, {"DecalsPanel"}},
        Flow{"DecalsConfirmation",
             {"GarageMainPanel/MainSelectionPanel/TuneBtn", "ModificationPanel/DecalsBtn", "DecalsPanel/SaveBtn"},
             {"Decals_ConfirmationPanel"}},
        Flow{"RimsAndBack",
             {"GarageMainPanel/MainSelectionPanel/TuneBtn", "ModificationPanel/RimsBtn", "RimsPanel/BackBtn"},
             {"ModificationPanel"}},
        Flow{"Spoilers", {"GarageMainPanel/MainSelectionPanel/TuneBtn", "ModificationPanel/SpoilersBtn"},
             {"SpoilerPanel"}},
        Flow{"Skoopers", {"GarageMainPanel/MainSelectionPanel/TuneBtn", "ModificationPanel/SkoopersBtn"},
             {"RoofSkooperPanel"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The modification menu offers what the shown vehicle has.

struct Offer {
    // Index of the vehicle to browse to; the flags after it are what the menu should offer for it.
    int vehicle;
    bool decals, vinyls, bolideRow;
};
void PrintTo(const Offer& o, std::ostream* os) { *os << "vehicle " << o.vehicle; }

class GarageOffers : public GarageScene, public ::testing::WithParamInterface<Offer> {};

TEST_P(GarageOffers, TheModificationMenuFollowsTheVehicle) {
    // Only vehicles 1 and 2 need marking, because the garage's own start marks vehicle 0 as owned.
    open([](engine::PrefStore& p) {
        p.SetInt(keys::Car(1), 1);
        p.SetInt(keys::Car(2), 1);
    });
    browseTo(GetParam().vehicle);
    press("GarageMainPanel/MainSelectionPanel/TuneBtn");
    EXPECT_EQ(gm().Decals_btn->interactable, GetParam().decals);
    EXPECT_EQ(gm().Vinyls_Btn->interactable, GetParam().vinyls);
    EXPECT_TRUE(gm().Spoilers_btn->interactable);
    EXPECT_TRUE(gm().Skoopers_btn->interactable);
    // These four buttons are looked up by path and must work for whichever vehicle is shown, as
    // must spoilers and skoopers above.
    for (const char* always : {"PaintBtn", "RimsBtn", "SmokeBtn", "NeonBtn"})
        EXPECT_TRUE(ui(std::string("ModificationPanel/") + always)->GetComponent<engine::Button>()->interactable);
    // The two bottom rows of vinyls exclude each other, so the second check is the opposite of the
    // first.
    EXPECT_EQ(gm().Vinyls_Bottom_Bolide->activeSelf(), GetParam().bolideRow);
    EXPECT_EQ(gm().Vinyals_Bottom->activeSelf(), !GetParam().bolideRow);
}

// Only vehicle 1 offers decals and only vehicle 2 uses the bolide row. No name generator is given,
// so the tests are numbered by position.
INSTANTIATE_TEST_SUITE_P(Garage, GarageOffers,
                         ::testing::Values(Offer{0, false, true, false}, Offer{1, true, true, false},
                                           Offer{2, false, true, true}));

TEST_F(GarageStart, BackLeavesThroughTheLoadingScreenForTheMenuWhichShowsNoRateUsPrompt) {
    open([](engine::PrefStore& p) { p.SetInt(keys::RateUsPanel, 1); });
    press("GarageMainPanel/BackBtn");
    // The run must outlast the loading screen, or the active scene would not be the menu yet. The
    // extra frame after it lets the menu set up its panels. The prompt stays hidden because the
    // garage's start has already reset the stored 1 to 0.
    e.runFor(6.5);
    ASSERT_EQ(e.scenes().activeScene()->name(), "MainMenu");
    e.runFrames(1);
    EXPECT_FALSE(e.Find("MainMenuUI/Canvas/RateUsPanel")->activeSelf());
    EXPECT_TRUE(e.Find("MainMenuUI/Canvas/MainBGPanel")->activeSelf());
}

// Opening has already filled in the labels once, so this explicit call is a repeat, and the count
// of one warning shows that it isn't logged again. Only the label is clamped to 0; the store keeps
// -40.
TEST_F(GarageStart, UpdateUIShowsANegativeStoredTotalAsZeroAndSaysSoOnce) {
    open([](engine::PrefStore& p) { p.SetInt(keys::TotalCash, -40); });
    gm().UpdateUI();
    EXPECT_EQ(gm().Cash_Text->text, "0");
    EXPECT_EQ(warnings("TotalCash = -40"), 1u);
    EXPECT_EQ(cash(), -40);
}

}  // namespace
