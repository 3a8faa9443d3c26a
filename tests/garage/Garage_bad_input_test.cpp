// Bad or edge-case input met in the shipped garage: stored cash that does not
// cover a price, exactly covers it, is negative or huge, a stored choice the
// scene's vehicle list does not reach, a sticker the brush does not have.
// Each gives a defined result and a log line.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "garage/BrushPaint.h"
#include "garage/garage_test_scene.h"

namespace {

namespace keys = carsim::keys;

// Feeds the shipped garage awkward stored values or choices and checks that each gives a defined
// result and exactly one matching log line. Each table row holds a function that fills the store,
// an optional action on the open garage, the expected log text with its level, and a final check.
// One test body runs them in that order. The class is declared ahead because the row type takes
// functions on it, while the class itself needs the row type as its parameter.
class GarageBadInput;

struct BadInput {
    const char* name;
    std::function<void(engine::PrefStore&)> store;
    std::function<void(GarageBadInput&)> act;
    engine::LogLevel level;
    const char* logged;  // a piece of the one log line
    std::function<void(GarageBadInput&)> check;
};
void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

// The table's functions are not members of the fixture, so the helpers they call are made public
// here. A helper newly used in a row has to be added to this list.
class GarageBadInput : public garagetest::GarageScene, public ::testing::WithParamInterface<BadInput> {
public:
    using GarageScene::cash;
    using GarageScene::gm;
    using GarageScene::pressSelection;
    using GarageScene::prefs;
    using GarageScene::sel;
    using GarageScene::toasts;
};

TEST_P(GarageBadInput, GivesItsDefinedResultAndOneLogLine) {
    const BadInput& c = GetParam();
    open(c.store);
    // A row may pass nullptr when opening the garage is the whole test; calling an empty
    // std::function would throw.
    if (c.act) c.act(*this);
    // The count must be exactly one, so silence fails and so does a line that repeats, for
    // instance on each refresh of the labels.
    EXPECT_EQ(logged(c.level, c.logged), 1u) << "expected one log line containing '" << c.logged << "'";
    c.check(*this);
}

// Relies on the garage opening on vehicle 0: a single step to the right then reaches the sport
// coupe, which is bought there.
void buySport(GarageBadInput& g) {
    g.pressSelection("RightBtn");
    g.pressSelection("BuyBtn");
}

void storeCash(engine::PrefStore& p, int32_t cash) { p.SetInt(keys::TotalCash, cash); }

INSTANTIATE_TEST_SUITE_P(
    Garage, GarageBadInput,
    ::testing::Values(
        BadInput{"CashBelowThePrice", [](auto& p) { storeCash(p, 4999); }, buySport, engine::LogLevel::Info,
                 "costs 5000, 4999 cash stored; not bought",
                 [](GarageBadInput& g) {
                     // One below the price of 5000 must change nothing: the cash stays, the
                     // vehicle isn't owned and the price label still offers it.
                     EXPECT_EQ(g.cash(), 4999);
                     EXPECT_EQ(g.prefs().GetInt(keys::Car(1)), 0);
                     EXPECT_EQ(g.toasts(), (std::vector<std::string>{"Not Enough Cash"}));
                     EXPECT_EQ(g.sel().PriceText->text, "BUY: 5000 $");
                 }},
        BadInput{"ExactlyThePrice", [](auto& p) { storeCash(p, 5000); }, buySport, engine::LogLevel::Info,
                 "bought Sport Coupe for 5000; 0 cash left",
                 [](GarageBadInput& g) {
                     EXPECT_EQ(g.cash(), 0);
                     EXPECT_EQ(g.prefs().GetInt(keys::Car(1)), 1);
                     // After a purchase the label is written with a trailing space, unlike the
                     // plain "0" in the negative case below. The comparison is exact, so the space
                     // matters.
                     EXPECT_EQ(g.gm().Cash_Text->text, "0 ");
                 }},
        BadInput{"NegativeCash", [](auto& p) { storeCash(p, -300); }, buySport, engine::LogLevel::Warning,
                 "TotalCash = -300",
                 [](GarageBadInput& g) {
                     EXPECT_EQ(g.gm().Cash_Text->text, "0");
                     EXPECT_EQ(g.cash(), -300);  // shown as 0, stored as it was
                     EXPECT_EQ(g.toasts(), (std::vector<std::string>{"Not Enough Cash"}));
                 }},
        BadInput{"HugeCash", [](auto& p) { storeCash(p, std::numeric_limits<int32_t>::max()); }, buySport,
                 engine::LogLevel::Info, "bought Sport Coupe for 5000; 2147478647 cash left",
                 [](GarageBadInput& g) {
                     // 2147483647 - 5000 = 2147478647, the figure in the log line. Buying only
                     // subtracts, so the largest value doesn't overflow.
                     EXPECT_EQ(g.cash(), std::numeric_limits<int32_t>::max() - 5000);
                     EXPECT_EQ(g.prefs().GetInt(keys::Car(1)), 1);
                 }},
        BadInput{"SelectedCarBeyondTheVehicleList", [](auto& p) { p.SetInt(keys::SelectedCar, 7); }, nullptr,
                 engine::LogLevel::Warning, "\"SelectedCar\" = 7 has no vehicle among the 3",
                 [](GarageBadInput& g) {
                     // Index 7 is outside a list of 3, so the first vehicle is shown, but the
                     // stored 7 is not overwritten by that fall-back.
                     EXPECT_EQ(g.sel().carindex, 0);
                     EXPECT_EQ(g.sel().CurrentActiveVehicle->name, "Car_Sedan");
                     EXPECT_EQ(g.prefs().GetInt(keys::SelectedCar), 7);
                 }},
        BadInput{"MissingStickerTexture", [](auto& p) { p.SetInt(keys::Car(1), 1); },
                 [](GarageBadInput& g) {
                     // Sticker 1 is chosen first to give the brush a known value. When 99 is
                     // refused, the check for 1 shows that the earlier choice was kept.
                     g.pressSelection("RightBtn");
                     g.gm().Decals_SelectDecal(1);
                     g.gm().Decals_SelectDecal(99);
                 },
                 engine::LogLevel::Warning, "there is no sticker 99",
                 [](GarageBadInput&) {
                     // A failed ASSERT returns from this lambda only, which is enough to keep the
                     // next line from using a null pointer.
                     ASSERT_NE(carsim::BrushPaint::instance.get(), nullptr);
                     EXPECT_EQ(carsim::BrushPaint::instance->BrushInt, 1);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
