// Rims and tire widths, spoilers and skoopers in the shipped garage, and the
// button highlighter that marks the fitted ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ColorString.h"
#include "garage/garage_test_scene.h"

namespace {

using garagetest::GarageScene;
namespace keys = carsim::keys;

// Drives the rim, spoiler and skooper panels of the shipped garage by pressing their buttons, then
// checks what is on screen, what the vehicle wears and what the store holds. Two fixtures open the
// scene, with an optional function that fills the store, and walk through the tune menu to their
// panel; the parameterised purchase and tab tests build on the rim one. Choosing a part only
// previews it on the vehicle. Buying or saving writes the choice, and going back returns the
// vehicle to the stored part.
class GarageRims : public GarageScene {
protected:
    void openRims(const std::function<void(engine::PrefStore&)>& store = {}) {
        open(store);
        press("GarageMainPanel/MainSelectionPanel/TuneBtn");
        press("ModificationPanel/RimsBtn");
    }
    // Each wheel has its own list of rims, so one choice means the same index active in four
    // lists. It doesn't check that the other rims are off, and i must be within the lists because
    // nothing here tests it.
    bool rimOnAllWheels(int i) {
        for (const auto* l : {&car().Rims_FL, &car().Rims_FR, &car().Rims_RL, &car().Rims_RR})
            if (!(*l)[static_cast<size_t>(i)]->activeSelf()) return false;
        return true;
    }
};

// Opening the panel itself writes the ownership key of rim 0, with no purchase, so rim 0 has no
// lock while 1 and 2 do. Neither Save nor Purchase shows until a rim is pressed; rim 0 is owned,
// so pressing it brings up Save.
TEST_F(GarageRims, OpeningOwnsTheFactoryRimAndShowsTheChoicePageWithTheLocks) {
    openRims();
    EXPECT_EQ(prefs().GetInt(keys::UnlockedRim_index(0)), 1);
    EXPECT_FALSE(shown("RimsPanel/rimSelection/Rim_0/Lock"));
    EXPECT_TRUE(shown("RimsPanel/rimSelection/Rim_1/Lock"));
    EXPECT_TRUE(shown("RimsPanel/rimSelection/Rim_2/Lock"));
    EXPECT_TRUE(shown(gm().rimSelection));
    EXPECT_FALSE(shown(gm().RimColorSelection));
    EXPECT_FALSE(shown(gm().TireWidth));
    EXPECT_FALSE(shown(gm().RimsSave_Btn));
    EXPECT_FALSE(shown(gm().RimsPurchase_Btn));
    press("RimsPanel/rimSelection/Rim_0");
    EXPECT_TRUE(shown(gm().RimsSave_Btn));
    EXPECT_FALSE(shown(gm().RimsPurchase_Btn));
}

// One purchase attempt: the cash in the store at the start and whether the rim should be bought
// with it.
struct Buy {
    const char* name;
    int32_t cash;
    bool bought;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name for the
// parameter instead of its raw bytes.
void PrintTo(const Buy& b, std::ostream* os) { *os << b.name; }

class GarageRimPurchase : public GarageRims, public ::testing::WithParamInterface<Buy> {};

TEST_P(GarageRimPurchase, BuysOnlyWithEnoughCashAndThenSavesTheRimWithTheTireWidth) {
    const int32_t start = GetParam().cash;
    openRims([start](engine::PrefStore& p) { p.SetInt(keys::TotalCash, start); });
    // The cash amounts of the cases are chosen around this price: 1499 is one short and 1500 just
    // enough. If the scene's price changes, the test stops here instead of failing in a confusing
    // place further down.
    ASSERT_EQ(gm().RimPrice, 1500);
    // A locked rim goes onto the wheels as a preview before anything is paid, and the button
    // offered is Purchase.
    press("RimsPanel/rimSelection/Rim_2");
    EXPECT_TRUE(rimOnAllWheels(2));
    EXPECT_TRUE(shown(gm().RimsPurchase_Btn));
    press("RimsPanel/PurchaseBtn");
    // A refusal must leave no trace: the cash is the same, the ownership key is absent and not
    // merely 0, and the lock and the Purchase button are still there for another try.
    if (!GetParam().bought) {
        EXPECT_EQ(toasts(), (std::vector<std::string>{"Not Enough Cash"}));
        EXPECT_EQ(cash(), start);
        EXPECT_FALSE(prefs().HasKey(keys::UnlockedRim_index(2)));
        EXPECT_TRUE(shown("RimsPanel/rimSelection/Rim_2/Lock"));
        EXPECT_TRUE(shown(gm().RimsPurchase_Btn));
        press("RimsPanel/BackBtn");  // the preview goes with the panel
        EXPECT_TRUE(rimOnAllWheels(0));
        return;
    }
    // With 4000 in the store, 2500 must remain both in the store and in the cash label; with 1500,
    // both must read 0.
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Alloy Rim Purchased"}));
    EXPECT_EQ(cash(), start - 1500);
    EXPECT_EQ(gm().Cash_Text->text, std::to_string(start - 1500));
    EXPECT_EQ(prefs().GetInt(keys::UnlockedRim_index(2)), 1);
    EXPECT_EQ(prefs().GetInt(key(keys::CurrentRim_index)), 2);
    // No width was picked, yet the purchase writes one along with the rim. Only the key's presence
    // is checked, not its value.
    EXPECT_TRUE(prefs().HasKey(key(keys::CurrentTire_index)));
    EXPECT_FALSE(shown("RimsPanel/rimSelection/Rim_2/Lock"));
    EXPECT_FALSE(shown(gm().RimsPurchase_Btn));
    press("RimsPanel/BackBtn");  // nothing to cancel: the stored rim stays
    EXPECT_TRUE(rimOnAllWheels(2));
}

// The two middle amounts test the edge of the price from both sides: 1499 is refused and 1500 goes
// through, so the comparison must accept equality. The generator turns each name into the test's
// suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Garage, GarageRimPurchase,
                         ::testing::Values(Buy{"OneShort", 1499, false}, Buy{"ExactlyThePrice", 1500, true},
                                           Buy{"Plenty", 4000, true}, Buy{"Negative", -10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A width or colour picked while a locked rim is previewed does not offer
// to save it: only a rim that is owned is saved.
TEST_F(GarageRims, AWidthOrColourAfterALockedRimPreviewOffersNoSave) {
    openRims();
    press("RimsPanel/rimSelection/Rim_1");
    press("RimsPanel/TireWidthBtn");
    press("RimsPanel/TireWidth/Width_1");
    EXPECT_FALSE(shown(gm().RimsSave_Btn));
    // The width page hides the colour tab, so the way to the colours leads back through the rim
    // page.
    press("RimsPanel/RimSelectionBtn");
    press("RimsPanel/RimColorSelectionBtn");
    press("RimsPanel/RimColorSelection/Red");
    EXPECT_FALSE(shown(gm().RimsSave_Btn));
    // Calling the handler directly shows that it checks ownership itself and doesn't rely on the
    // hidden Save button: nothing is stored and a single warning names the rim.
    gm().Rims_WatchAd();  // the confirmation's button, which no panel shows
    EXPECT_FALSE(prefs().HasKey(key(keys::CurrentRim_index)));
    EXPECT_EQ(warnings("rim 1 is not bought"), 1u);

    // With an owned rim shown, a width is saved like the rim.
    press("RimsPanel/RimSelectionBtn");
    press("RimsPanel/rimSelection/Rim_0");
    press("RimsPanel/TireWidthBtn");
    press("RimsPanel/TireWidth/Width_1");
    ASSERT_TRUE(shown(gm().RimsSave_Btn));
    // One press stores both choices, rim 0 and width 1, although only the width was changed last.
    press("RimsPanel/SaveBtn");
    EXPECT_EQ(prefs().GetInt(key(keys::CurrentRim_index)), 0);
    EXPECT_EQ(prefs().GetInt(key(keys::CurrentTire_index)), 1);
}

// Back takes a previewed rim off again but leaves the colour alone: the shared material is still
// gold, D4AF37, after the panel closes.
TEST_F(GarageRims, TheColourOfTheRimsIsTheirSharedMaterialsAndIsNotStored) {
    openRims();
    press("RimsPanel/RimColorSelectionBtn");
    press("RimsPanel/RimColorSelection/Gold");
    EXPECT_EQ(car().Rim_Material->color, *carsim::parseColorString("D4AF37"));
    press("RimsPanel/BackBtn");
    EXPECT_EQ(car().Rim_Material->color, *carsim::parseColorString("D4AF37"));
}

// What one tab button should leave on screen. The six flags are filled by position, so swapping
// two in a table row compiles silently and checks the wrong widgets.
struct Tab {
    const char* name;
    const char* press;
    bool colourTab, choiceTab, choicePage, colourPage, widthTab, widthPage;
};
void PrintTo(const Tab& t, std::ostream* os) { *os << t.name; }

class GarageRimTabs : public GarageRims, public ::testing::WithParamInterface<Tab> {};

TEST_P(GarageRimTabs, EachTabShowsItsPageAndHidesTheSaveButton) {
    openRims();
    // Save is hidden when the panel opens, so a rim is pressed first to bring it up. Without this
    // the last check would pass even if the tab didn't hide the button.
    press("RimsPanel/rimSelection/Rim_0");
    ASSERT_TRUE(shown(gm().RimsSave_Btn));
    press(GetParam().press);
    const Tab& t = GetParam();
    EXPECT_EQ(shown(gm().RimSelectionPanel_RimColorSelectionBtn), t.colourTab);
    EXPECT_EQ(shown(gm().RimSelectionPanel_RimSelectionBtn), t.choiceTab);
    EXPECT_EQ(shown(gm().rimSelection), t.choicePage);
    EXPECT_EQ(shown(gm().RimColorSelection), t.colourPage);
    EXPECT_EQ(shown(gm().RimSelectionPanel_TireWidthBtn), t.widthTab);
    EXPECT_EQ(shown(gm().TireWidth), t.widthPage);
    EXPECT_FALSE(shown(gm().RimsSave_Btn));
}

// In both rows the only tab left is the one leading back to the rim choice, and the only page
// shown is the one just opened.
INSTANTIATE_TEST_SUITE_P(
    Garage, GarageRimTabs,
    ::testing::Values(Tab{"Colour", "RimsPanel/RimColorSelectionBtn", false, true, false, true, false, false},
                      Tab{"TireWidth", "RimsPanel/TireWidthBtn", false, true, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The width is stored for Car_Sedan before the scene opens, and its label must be marked without
// being pressed. A width label that isn't chosen is compared with plain white, while an unchosen
// rim image takes the NotSelected colour.
TEST_F(GarageRims, TheHighlighterMarksThePreviewedRimAndTheStoredWidthOnWhiteLabels) {
    openRims([](engine::PrefStore& p) { p.SetInt(keys::vehicleKey("Car_Sedan", keys::CurrentTire_index), 1); });
    auto* b = carsim::ButtonsSelection_Handler::instance.get();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->RimsBtn_image[0]->color, b->Selected);
    prefs().SetInt(keys::UnlockedRim_index(2), 1);
    press("RimsPanel/rimSelection/Rim_2");
    EXPECT_EQ(b->RimsBtn_image[2]->color, b->Selected);
    EXPECT_EQ(b->RimsBtn_image[0]->color, b->NotSelected);
    press("RimsPanel/TireWidthBtn");
    EXPECT_EQ(b->TiresBtn_text[1]->color, b->Selected);
    EXPECT_EQ(b->TiresBtn_text[0]->color, engine::Color::white());
}

// ---------------------------------------------------------------------------
// Spoilers and skoopers

class GarageSpoilers : public GarageScene {
protected:
    void openSpoilers(const std::function<void(engine::PrefStore&)>& store = {}) {
        open(store);
        press("GarageMainPanel/MainSelectionPanel/TuneBtn");
        press("ModificationPanel/SpoilersBtn");
    }
    // Gives one flag per spoiler in list order. Comparing the whole vector also proves that the
    // other spoiler is off and that the vehicle has exactly two.
    std::vector<bool> spoilersShown() {
        std::vector<bool> out;
        for (const auto& s : car().Spoilers) out.push_back(s->activeSelf());
        return out;
    }
};

// The colour tab appears as soon as a spoiler is previewed, before it is paid for. The stored 2000
// is exactly spent, which leaves 0.
TEST_F(GarageSpoilers, APurchaseFitsAndStoresItAndTheColourTabAppears) {
    openSpoilers([](engine::PrefStore& p) { p.SetInt(keys::TotalCash, 2000); });
    EXPECT_FALSE(shown(gm().SpoilerSelectionPanel_SpoilerColorSelectionBtn));
    EXPECT_TRUE(shown("SpoilerPanel/spoilerSelection/Spoiler_1/Lock"));
    press("SpoilerPanel/spoilerSelection/Spoiler_1");
    EXPECT_EQ(spoilersShown(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(shown(gm().SpoilerSelectionPanel_SpoilerColorSelectionBtn));
    EXPECT_TRUE(shown(gm().SpoilerPurchase_Btn));
    EXPECT_FALSE(shown(gm().SpoilerSave_Btn));
    press("SpoilerPanel/PurchaseBtn");
    EXPECT_EQ(cash(), 0);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Spoiler Purchased"}));
    EXPECT_EQ(prefs().GetInt(key(keys::CurrentSpoiler_index)), 1);
    EXPECT_FALSE(shown("SpoilerPanel/spoilerSelection/Spoiler_1/Lock"));
    auto* b = carsim::ButtonsSelection_Handler::instance.get();
    EXPECT_EQ(b->SpoilerBtn_image[1]->color, b->Selected);
}

// Rims fall back to rim 0, but a vehicle with no stored spoiler goes back to having none, and the
// cancelled preview must not create the key.
TEST_F(GarageSpoilers, BackCancelsAnUnsavedPreviewAndFitsNothingWithoutAStoredSpoiler) {
    openSpoilers();
    press("SpoilerPanel/spoilerSelection/Spoiler_1");
    press("SpoilerPanel/BackBtn");
    EXPECT_EQ(spoilersShown(), (std::vector<bool>{false, false}));
    EXPECT_FALSE(car().hasSpoiler);
    EXPECT_FALSE(prefs().HasKey(key(keys::CurrentSpoiler_index)));
}

TEST_F(GarageSpoilers, RemoveTakesTheSpoilerOffDeletesTheKeyAndHidesTheColourTab) {
    // Spoiler 0 is the stored choice and spoiler 1 is owned, so the test can preview 1 over a
    // saved 0 and see that Remove clears both.
    openSpoilers([](engine::PrefStore& p) {
        p.SetInt(keys::vehicleKey("Car_Sedan", keys::CurrentSpoiler_index), 0);
        p.SetInt(keys::UnlockedSpoiler_index(1), 1);
    });
    EXPECT_TRUE(shown(gm().SpoilerSelectionPanel_SpoilerColorSelectionBtn));
    EXPECT_EQ(spoilersShown(), (std::vector<bool>{true, false}));
    press("SpoilerPanel/spoilerSelection/Spoiler_1");  // previewed, not saved
    press("SpoilerPanel/RemoveBtn");
    EXPECT_EQ(spoilersShown(), (std::vector<bool>{false, false}));
    EXPECT_FALSE(prefs().HasKey(key(keys::CurrentSpoiler_index)));
    EXPECT_FALSE(shown(gm().SpoilerSelectionPanel_SpoilerColorSelectionBtn));
    auto* b = carsim::ButtonsSelection_Handler::instance.get();
    for (const auto& img : b->SpoilerBtn_image) EXPECT_EQ(img->color, b->NotSelected);
    // Back refits the stored spoiler. As Remove deleted the key, neither the old spoiler 0 nor the
    // previewed 1 may return.
    press("SpoilerPanel/BackBtn");
    EXPECT_EQ(spoilersShown(), (std::vector<bool>{false, false}));
}

// A colour picked while a locked spoiler is previewed does not offer to save it.
TEST_F(GarageSpoilers, AColourAfterALockedPreviewOffersNoSave) {
    openSpoilers();
    press("SpoilerPanel/spoilerSelection/Spoiler_0");
    press("SpoilerPanel/SpoilerColorSelectionBtn");
    EXPECT_TRUE(shown(gm().SpoilerColorSelection));
    EXPECT_TRUE(shown(gm().SpoilerSelectionPanel_SpoilerSelectionBtn));
    press("SpoilerPanel/SpoilerColorSelection/Gold");
    EXPECT_EQ(car().Spoiler_Material->color, *carsim::parseColorString("D4AF37"));
    EXPECT_FALSE(shown(gm().SpoilerSave_Btn));
    // The save handler is called directly because its button is hidden; it must refuse a locked
    // spoiler by itself and write no key.
    gm().SpoilerPanel_WatchAd();
    EXPECT_FALSE(prefs().HasKey(key(keys::CurrentSpoiler_index)));
}

// The first purchase leaves 1300 - 1200 = 100, too little for the second, so the toast list grows
// by a refusal. Back then drops the previewed Skooper_1 and puts the bought Skooper_0 on again.
TEST_F(GarageSpoilers, ASkooperIsBoughtLikeASpoilerWithItsOwnPriceAndToast) {
    open([](engine::PrefStore& p) { p.SetInt(keys::TotalCash, 1300); });
    press("GarageMainPanel/MainSelectionPanel/TuneBtn");
    press("ModificationPanel/SkoopersBtn");
    ASSERT_EQ(gm().SkooperPrice, 1200);
    press("RoofSkooperPanel/skooperSelection/Skooper_0");
    EXPECT_TRUE(car().Skoopers[0]->activeSelf());
    press("RoofSkooperPanel/PurchaseBtn");
    EXPECT_EQ(cash(), 100);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Skooper Purchased"}));
    EXPECT_EQ(prefs().GetInt(key(keys::CurrentSkooper_index)), 0);
    EXPECT_TRUE(shown(gm().SkooperSelectionPanel_SkooperColorSelectionBtn));
    press("RoofSkooperPanel/skooperSelection/Skooper_1");
    press("RoofSkooperPanel/PurchaseBtn");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Skooper Purchased", "Not Enough Cash"}));
    press("RoofSkooperPanel/BackBtn");
    EXPECT_TRUE(car().Skoopers[0]->activeSelf());
    EXPECT_FALSE(car().Skoopers[1]->activeSelf());
}

}  // namespace
