// The cash and diamond pick-ups: what one pays, what it remembers, and that
// the memory is the object's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/PrefKeys.h"
#include "missions/CashCollect_Trigger.h"
#include "missions/DiamondCollect_Trigger.h"
#include "missions/missions_test_world.h"

namespace carsim {
namespace {

using missionstest::kAway;

// Runs one set of tests over both kinds of pick-up by describing each kind as data: how to add it,
// the stored total it raises, the amount, and the controller members that show it. A test builds a
// small scene, adopts it and runs one frame so the objects start, then moves a body onto the
// pick-up at the origin. The store is the state that outlives a scene, so tests that start a
// second scene look there for what the first one left behind. CollectStartTest skips the driving
// and writes the stored value itself.
struct Kind {
    const char* name;
    std::function<void(enginetest::SceneBuilder&, const std::string&, engine::Vec3)> add;
    engine::PrefKey total;
    int pays;
    engine::Text* missionstest::Controller::*hud;
    engine::GameObject* missionstest::Controller::*effect;
};

// Gives both trigger types the one signature that Kind::add can hold, so a test can place a
// pick-up without knowing its class.
template <class T>
void add(enginetest::SceneBuilder& b, const std::string& name, engine::Vec3 at) {
    missionstest::volume<T>(b, name, at);
}

const Kind kCash{"Cash", add<CashCollect_Trigger>, keys::TotalCash, 100, &missionstest::Controller::cash,
                 &missionstest::Controller::cashAnim};
const Kind kDiamond{"Diamond", add<DiamondCollect_Trigger>, keys::TotalDiamond, 1,
                    &missionstest::Controller::diamond, &missionstest::Controller::diamondAnim};

class CollectTest : public ::testing::TestWithParam<Kind> {};

INSTANTIATE_TEST_SUITE_P(Kinds, CollectTest, ::testing::Values(kCash, kDiamond),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CollectTest, PaysItsAmountOnceShowsItAtOnceAndHidesItself) {
    const Kind& k = GetParam();
    // The totals start at nothing, at a small amount and just below a longer number: 999 becomes
    // 1099 for cash and 1000 for diamonds, and the HUD must show those digits without a separator.
    for (int before : {0, 7, 999}) {
        engine::Engine e;
        e.prefs().SetInt(k.total, before);
        enginetest::SceneBuilder b(e);
        auto c = missionstest::controller(b);
        k.add(b, "PickUp_A", {0, 0, 0});
        auto* player = missionstest::body(b, "Car", "Player");
        b.adopt();
        // The pick-up has to start while the player is still elsewhere, so that the move below is
        // what brings the two together.
        e.runFrames(1);

        missionstest::moveTo(e, player, {0, 0, 0});
        const int after = before + k.pays;
        EXPECT_EQ(e.prefs().GetInt(k.total), after) << before;
        // The HUD and the effect are reached through the member pointers of the kind, so this line
        // checks the cash text in one run and the diamond text in the other.
        EXPECT_EQ((c.*k.hud)->text, std::to_string(after));
        EXPECT_EQ(e.prefs().GetInt(keys::objectKey("PickUp_A")), 1);
        EXPECT_TRUE((c.*k.effect)->activeSelf());
        EXPECT_EQ(c.sfx->playCount(), 1);
        EXPECT_FALSE(e.Find("PickUp_A")->activeSelf());
        // Driving through the place again pays nothing.
        missionstest::moveTo(e, player, kAway);
        missionstest::moveTo(e, player, {0, 0, 0});
        EXPECT_EQ(e.prefs().GetInt(k.total), after);
    }
}

TEST_P(CollectTest, OtherBodiesAreIgnored) {
    const Kind& k = GetParam();
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    auto c = missionstest::controller(b);
    k.add(b, "PickUp_A", {0, 0, 0});
    // This body differs from the player's in name and tag and stands in the same place, so nothing
    // but the check of who entered can keep the pick-up from paying.
    auto* traffic = missionstest::body(b, "TrafficCar", "Untagged");
    b.adopt();
    e.runFrames(1);
    missionstest::moveTo(e, traffic, {0, 0, 0});
    EXPECT_EQ(e.prefs().GetInt(k.total), 0);
    // The key must be absent altogether, which is stricter than reading 0, since GetInt gives 0
    // for a total that was never stored as well.
    EXPECT_FALSE(e.prefs().HasKey("PickUp_A"));
    EXPECT_TRUE(e.Find("PickUp_A")->activeSelf());
    EXPECT_EQ(c.sfx->playCount(), 0);
}

TEST_P(CollectTest, WithoutAGameplayControllerItStillPaysAndRemembers) {
    const Kind& k = GetParam();
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    k.add(b, "PickUp_A", {0, 0, 0});
    auto* player = missionstest::body(b, "Car", "Player");
    b.adopt();
    e.runFrames(1);
    // Guards the premise: with a controller left over from elsewhere the test would pass without
    // trying the case it is named for.
    ASSERT_EQ(Gameplay_Handler::instance.get(), nullptr);
    missionstest::moveTo(e, player, {0, 0, 0});
    EXPECT_EQ(e.prefs().GetInt(k.total), k.pays);
    // Read under the plain object name, while the first test goes through keys::objectKey; both
    // must reach the same entry.
    EXPECT_EQ(e.prefs().GetInt("PickUp_A"), 1);
    EXPECT_FALSE(e.Find("PickUp_A")->activeSelf());
}

// Which pick-ups are shown when a scene starts, given the stored values.
struct StartCase {
    const char* name;
    int stored;  // under "PickUp_A"; -1 = absent
    bool shown;
};

class CollectStartTest : public ::testing::TestWithParam<std::tuple<Kind, StartCase>> {};

TEST_P(CollectStartTest, ShownUnlessStoredAsTaken) {
    const auto& [k, s] = GetParam();
    engine::Engine e;
    // A case with -1 writes nothing, so "absent" and "zero" stay two different states of the
    // store.
    if (s.stored >= 0) e.prefs().SetInt("PickUp_A", s.stored);
    enginetest::SceneBuilder b(e);
    k.add(b, "PickUp_A", {0, 0, 0});
    b.adopt();
    e.runFrames(1);
    EXPECT_EQ(e.Find("PickUp_A")->activeSelf(), s.shown);
}

// Two kinds times four stored values give eight tests, with names such as Cash_absent. Exactly 1
// means taken: 2 still shows the pick-up.
INSTANTIATE_TEST_SUITE_P(Stored, CollectStartTest,
                         ::testing::Combine(::testing::Values(kCash, kDiamond),
                                            ::testing::Values(StartCase{"absent", -1, true},
                                                              StartCase{"zero", 0, true},
                                                              StartCase{"taken", 1, false},
                                                              StartCase{"other_value", 2, true})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A scene with two pick-ups of one kind, `first` at the origin and `second`
// far from the player's road; returns after the scene has started.
void startScene(engine::Engine& e, const Kind& k, const std::string& first, const std::string& second) {
    enginetest::SceneBuilder b(e);
    missionstest::controller(b);
    k.add(b, first, {0, 0, 0});
    // An empty second name leaves the scene with a single pick-up.
    if (!second.empty()) k.add(b, second, {0, 0, 100});
    missionstest::body(b, "Car", "Player");
    b.adopt();
    e.runFrames(1);
}

TEST_P(CollectTest, ATakenPickUpIsHiddenAtTheNextSceneStartAlsoAfterReopeningTheStore) {
    const Kind& k = GetParam();
    enginetest::ScratchData dir;
    engine::EngineOptions o = dir.options();
    // Both engines get the same store file, so the second one can know of the taken pick-up only
    // through what the first one wrote.
    o.prefsPath = (dir.dir() / "prefs.db").string();
    {
        engine::Engine e(o);
        startScene(e, k, "PickUp_A", "PickUp_B");
        missionstest::moveTo(e, e.Find("Car"), {0, 0, 0});
        ASSERT_FALSE(e.Find("PickUp_A")->activeSelf());

        // A second start on the same engine builds new objects but keeps the store, so PickUp_A
        // must hide itself on the strength of its key.
        startScene(e, k, "PickUp_A", "PickUp_B");
        EXPECT_FALSE(e.Find("PickUp_A")->activeSelf());
        EXPECT_TRUE(e.Find("PickUp_B")->activeSelf());
    }
    // The first engine is gone by the end of the block above, so the file is not open twice.
    engine::Engine reopened(o);
    startScene(reopened, k, "PickUp_A", "PickUp_B");
    EXPECT_FALSE(reopened.Find("PickUp_A")->activeSelf());
    EXPECT_TRUE(reopened.Find("PickUp_B")->activeSelf());
    EXPECT_EQ(reopened.prefs().GetInt(k.total), k.pays);
}

TEST_P(CollectTest, PickUpsSharingANameShareOneKey) {
    const Kind& k = GetParam();
    engine::Engine e;
    startScene(e, k, "PickUp_Same", "PickUp_Same");
    // Taking the one on the road leaves its twin in this run...
    missionstest::moveTo(e, e.Find("Car"), {0, 0, 0});
    EXPECT_EQ(e.prefs().GetInt(k.total), k.pays);
    int shown = 0;
    // Looking up by name could not tell the twins apart, so the roots are counted instead.
    for (const auto& go : e.scenes().activeScene()->roots()) shown += go->name == "PickUp_Same" && go->activeSelf();
    EXPECT_EQ(shown, 1);
    // ...and hides both from the next scene start on.
    startScene(e, k, "PickUp_Same", "PickUp_Same");
    shown = 0;
    for (const auto& go : e.scenes().activeScene()->roots()) shown += go->name == "PickUp_Same" && go->activeSelf();
    EXPECT_EQ(shown, 0);
}

TEST_P(CollectTest, ARenamedPickUpCountsAsNeverTaken) {
    const Kind& k = GetParam();
    engine::Engine e;
    startScene(e, k, "PickUp_Old", "");
    missionstest::moveTo(e, e.Find("Car"), {0, 0, 0});
    ASSERT_EQ(e.prefs().GetInt(k.total), k.pays);

    startScene(e, k, "PickUp_New", "");
    EXPECT_TRUE(e.Find("PickUp_New")->activeSelf());
    missionstest::moveTo(e, e.Find("Car"), {0, 0, 0});
    // The new name has no stored entry, so the same place pays again: 200 in all for cash, 2 for
    // diamonds.
    EXPECT_EQ(e.prefs().GetInt(k.total), 2 * k.pays);
}

}  // namespace
}  // namespace carsim
