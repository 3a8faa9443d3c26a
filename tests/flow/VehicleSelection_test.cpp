// The garage's vehicle selection on the shipped scene: browsing, the stat
// bars, buying with cash and choosing; and the vehicle lists of every scene.
#include "flow/VehicleSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "flow/MainMenu.h"
#include "gameplay/Gameplay_Handler.h"
#include "garage/garage_test_scene.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_loader.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

using garagetest::GarageScene;
namespace keys = carsim::keys;

using Selection = GarageScene;

// Vehicle 2 is both owned and stored as the choice, yet the garage shows vehicle 0. The stored 2
// must survive that, or merely entering the garage would change the player's vehicle.
TEST_F(Selection, OpensOnTheFreeVehicleWhateverWasSelectedBefore) {
    open([](engine::PrefStore& p) {
        p.SetInt(keys::SelectedCar, 2);
        p.SetInt(keys::Car(2), 1);
    });
    EXPECT_EQ(sel().carindex, 0);
    EXPECT_EQ(car().gameObject()->name, "Car_Sedan");
    EXPECT_EQ(sel().NameText->text, "City Sedan");
    EXPECT_EQ(sel().PriceText->text, "OWNED");
    EXPECT_FALSE(shown(sel().LeftBtn));
    EXPECT_TRUE(shown(sel().RightBtn));
    // Guards against the opening display being saved as a choice.
    EXPECT_EQ(prefs().GetInt(keys::SelectedCar), 2);
    // The shown copy stands on the turntable's spawn point.
    EXPECT_EQ(sel().CurrentActiveVehicle->transform().position(), sel().SpawnPoint->transform().position());
}

// Walks from index 0 to 2 and back. The arrows disappear at the ends of the list, so Left is
// hidden at 0 and Right at 2.
TEST_F(Selection, BrowsingShowsEachVehicleLockedOrOwnedAndStopsAtBothEnds) {
    open();
    pressSelection("RightBtn");
    EXPECT_EQ(sel().NameText->text, "Sport Coupe");
    EXPECT_EQ(sel().PriceText->text, "BUY: 5000 $");
    EXPECT_EQ(sel().Status->text, "Status: Locked");
    EXPECT_TRUE(shown(sel().buyBtn));
    EXPECT_FALSE(shown(sel().selectbtn));
    EXPECT_FALSE(shown(sel().TuneButton));
    EXPECT_TRUE(shown(sel().LeftBtn));
    pressSelection("RightBtn");
    EXPECT_EQ(sel().NameText->text, "Bolide GT");
    EXPECT_EQ(sel().PriceText->text, "BUY: 12000 $");
    EXPECT_FALSE(shown(sel().RightBtn));
    // Texts and buttons are checked straight after the press, but the vehicle object only after
    // another frame.
    e.runFrames(1);
    EXPECT_EQ(car().gameObject()->name, "Car_Bolide");
    pressSelection("LeftBtn");
    pressSelection("LeftBtn");
    EXPECT_EQ(sel().carindex, 0);
    EXPECT_FALSE(shown(sel().LeftBtn));
    EXPECT_TRUE(shown(sel().RightBtn));
    EXPECT_TRUE(shown(sel().TuneButton));
    e.runFrames(1);
    // Only the shown vehicle is left in the garage.
    size_t vehicles = 0;
    // Counts the objects that carry vehicle settings, adding 1 for each match. A copy left behind
    // by an earlier step would raise the count above one.
    e.scenes().activeScene()->forEach([&](engine::GameObject& go) {
        vehicles += go.GetComponent<carsim::PlayerVehicle_Settings>() != nullptr;
    });
    EXPECT_EQ(vehicles, 1u);
}

TEST_F(Selection, TheStatBarsGlideAboutNinetyFivePercentOfTheWayInOneSecond) {
    open();
    // Three seconds let the bars settle on the sedan first, so the glide measured next has a known
    // start.
    e.runFor(3);
    const float sedanSpeed = sel().SpeedValue[0];
    EXPECT_NEAR(sel().Speed->value(), sedanSpeed, 0.05f);
    pressSelection("RightBtn");
    e.runFor(1);
    const float sportSpeed = sel().SpeedValue[1];
    // The share of the way from the old value to the new one, which doesn't depend on the
    // vehicles' actual tuning. Going from 100 to 200, for example, a bar at 195 has covered 0.95.
    // The share must lie between 0.935 and 0.965.
    const float covered = (sel().Speed->value() - sedanSpeed) / (sportSpeed - sedanSpeed);
    EXPECT_NEAR(covered, 0.95f, 0.015f);
    e.runFor(3);
    EXPECT_NEAR(sel().Grip->value(), sel().GripValue[1], 0.01f);
    EXPECT_NEAR(sel().Acceleration->value(), sel().AccelerationValue[1], 0.01f);
}

// The cash equals the price of 5000 exactly, so having just enough must do and leaves 0. Buying
// refreshes the price, the status and the buy and select buttons but not the tune button, which
// comes up when the vehicle is browsed to again.
TEST_F(Selection, APurchaseShowsSelectAtOnceAndTheTuneButtonOnlyAfterSteppingAwayAndBack) {
    open([](engine::PrefStore& p) { p.SetInt(keys::TotalCash, 5000); });
    pressSelection("RightBtn");
    pressSelection("BuyBtn");
    EXPECT_EQ(cash(), 0);
    EXPECT_EQ(prefs().GetInt(keys::Car(1)), 1);
    // The cash text ends in a space, which the comparison includes.
    EXPECT_EQ(gm().Cash_Text->text, "0 ");
    EXPECT_EQ(sel().PriceText->text, "OWNED");
    EXPECT_EQ(sel().Status->text, "Status: Unlocked");
    EXPECT_TRUE(shown(sel().selectbtn));
    EXPECT_FALSE(shown(sel().buyBtn));
    EXPECT_FALSE(shown(sel().TuneButton));
    EXPECT_TRUE(toasts().empty());
    pressSelection("LeftBtn");
    pressSelection("RightBtn");
    EXPECT_TRUE(shown(sel().TuneButton));
}

// An owned vehicle is never charged twice.
TEST_F(Selection, BuyOnAnOwnedVehicleOnlyClicks) {
    // 20000 would easily cover the price of 5000, so only the ownership check can keep the cash
    // from going down.
    open([](engine::PrefStore& p) {
        p.SetInt(keys::TotalCash, 20000);
        p.SetInt(keys::Car(1), 1);
    });
    browseTo(1);
    const int clicks = gm().Sfx->playCount();
    // Both steps of the purchase are called directly, past the buttons, so each must hold its own
    // against an owned vehicle. Together they play exactly one sound.
    sel().BuyBtn();
    sel().UnlockYes();
    EXPECT_EQ(cash(), 20000);
    EXPECT_EQ(gm().Sfx->playCount(), clicks + 1);
}

// 11999 is one short of the price of 12000. The shortage is shown by the panel and not by a toast,
// and no cash is taken.
TEST_F(Selection, UnlockYesWithTooLittleCashShowsTheWarningPanelWhoseOkGoesBack) {
    open([](engine::PrefStore& p) { p.SetInt(keys::TotalCash, 11999); });
    browseTo(2);
    sel().UnlockYes();
    EXPECT_TRUE(shown(sel().WarningPanel));
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(cash(), 11999);
    press("WarningPanel/OkBtn");
    EXPECT_FALSE(shown(sel().WarningPanel));
    EXPECT_TRUE(shown(sel().MainSelectionPanel));
    // One more unit of cash makes the purchase go through without browsing again, which shows that
    // the warning left vehicle 2 on display.
    prefs().SetInt(keys::TotalCash, 12000);
    sel().UnlockYes();
    EXPECT_EQ(cash(), 0);
    EXPECT_TRUE(shown(sel().selectbtn));
}

TEST_F(Selection, SelectStoresTheChoiceAndTheMenuOpensOnItsChallengesWithThatVehicle) {
    open([](engine::PrefStore& p) { p.SetInt(keys::Car(2), 1); });
    browseTo(2);
    // Counted relative to this point, so requests made while the garage opened don't matter.
    const size_t before = interstitials();
    pressSelection("SelectBtn");
    EXPECT_EQ(interstitials(), before + 1);
    EXPECT_EQ(prefs().GetInt(keys::SelectedCar), 2);
    // A stored 1 makes the menu open on its challenges panel in place of the main one, as the
    // checks at the end of this test confirm.
    EXPECT_EQ(prefs().GetInt(keys::mmmain), 1);
    // Gives the loading screen time to finish; the extra frame after the scene check lets the menu
    // set itself up.
    e.runFor(6.5);
    ASSERT_EQ(e.scenes().activeScene()->name(), "MainMenu");
    e.runFrames(1);
    auto* menu = carsim::MainMenu::instance.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->CurrentVehicle->name, "Car_Bolide");
    EXPECT_TRUE(menu->ChallangesPanel->activeSelf());
    EXPECT_FALSE(menu->MainBGPanel->activeSelf());
}

// The stored vehicle is 1 and browsing ends first on 2 and then on 0, so a write at either stop
// would be noticed.
TEST_F(Selection, BrowsingAloneNeverChangesTheStoredChoice) {
    open([](engine::PrefStore& p) { p.SetInt(keys::SelectedCar, 1); });
    browseTo(2);
    browseTo(0);
    EXPECT_EQ(prefs().GetInt(keys::SelectedCar), 1);
}

// ---------------------------------------------------------------------------
// Index i is the same vehicle in every scene.

std::vector<std::string> names(const std::vector<engine::Ref<engine::GameObject>>& list) {
    // An empty reference becomes "(none)" instead of being skipped, so that the names after it
    // keep their index.
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r ? r->name : "(none)");
    return out;
}

// A choice is stored as a bare index, so reordering the list in one scene would give the player a
// different vehicle there. The garage's list is the reference for the others, and the comparison
// covers order as well as content.
TEST(VehicleLists, EveryScenePicksTheSameVehicleForEachIndexAndTheGarageDescribesIt) {
    engine::Engine e(garagetest::shippedData());
    auto load = [&](const char* name) {
        std::vector<std::string> errors;
        auto scene = engine::SceneLoader(e).loadFile(name, std::string(CARSIM_SOURCE_DATA_DIR) + "/scenes/" + name + ".json",
                                                     errors);
        // The message is built only when the check fails, so front() is never called on an empty
        // list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        return scene;
    };
    // The argument carries only the type to look for; its null value is never used. With several
    // matches the last one visited is returned, with none the result is null.
    auto find = [](const engine::Scene& s, auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        T* found = nullptr;
        s.forEach([&](engine::GameObject& go) {
            if (auto* c = go.GetComponent<T>()) found = c;
        });
        return found;
    };
    auto garage = load("Garage");
    auto* sel = find(*garage, static_cast<carsim::VehicleSelection*>(nullptr));
    ASSERT_NE(sel, nullptr);
    const std::vector<std::string> cars = names(sel->Cars);
    // The selection tests use indices up to 2, so they need at least three vehicles.
    ASSERT_GE(cars.size(), 3u);
    auto menu = load("MainMenu");
    EXPECT_EQ(names(find(*menu, static_cast<carsim::MainMenu*>(nullptr))->Vehicles), cars);
    for (const char* gameplay : {"Gameplay", "Gameplay_City"}) {
        auto g = load(gameplay);
        EXPECT_EQ(names(find(*g, static_cast<carsim::Gameplay_Handler*>(nullptr))->Vehicles), cars) << gameplay;
    }
    // Distinct names and prices, the first vehicle free, and the speed and
    // acceleration bars read from the vehicle's own tuning.
    EXPECT_EQ(std::set<std::string>(sel->Name.begin(), sel->Name.end()).size(), cars.size());
    // A set drops duplicates, so equal sizes mean that no two prices are the same: 0, 5000 and
    // 12000 make three entries, while a repeated 5000 would leave two.
    EXPECT_EQ(std::set<int32_t>(sel->Price.begin(), sel->Price.end()).size(), cars.size());
    EXPECT_EQ(sel->Price[0], 0);
    // The bar values are stored apart from the vehicles, so retuning maxSpeed or acceleration
    // without updating the garage's lists fails here, with the vehicle's name in the message.
    for (size_t i = 0; i < cars.size(); ++i) {
        auto* controller = sel->Cars[i]->GetComponent<vehicle::VehicleController>();
        ASSERT_NE(controller, nullptr) << cars[i];
        EXPECT_FLOAT_EQ(sel->SpeedValue[i], controller->maxSpeed) << cars[i];
        EXPECT_FLOAT_EQ(sel->AccelerationValue[i], controller->acceleration) << cars[i];
    }
}

}  // namespace
