/*
 * Moves a tagged body into a coin's trigger volume inside a small engine world and checks the pay,
 * the effects and the delayed removal. Each test builds the coin and one body, calls adopt() and
 * runs a frame before anything moves. Entering and leaving then go through moveTo, and the outcome
 * is read back from the prefs and from the coin's own objects.
 */
#include "missions/PickCoins.h"

#include <gtest/gtest.h>

#include "core/PrefKeys.h"
#include "missions/missions_test_world.h"

namespace carsim {
namespace {

using missionstest::kAway;

// The objects are held through Ref so that main.get() reads null once the coin has been destroyed.
// audio is a plain pointer to a component on a child of the coin, so read it only while the coin
// still exists.
struct Coin {
    engine::Ref<engine::GameObject> main, effect, reward;
    engine::AudioSource* audio = nullptr;
};

// A coin as the scene data builds it: the volume is the whole coin, with its
// effect, reward display and sound as children. No gameplay controller.
Coin coin(enginetest::SceneBuilder& b) {
    auto* pc = missionstest::volume<PickCoins>(b, "Coin", {0, 0, 0});
    auto* go = pc->gameObject();
    Coin c;
    c.main = go;
    c.effect = missionstest::hidden(go, "Effect");
    c.reward = missionstest::hidden(go, "Reward");
    c.audio = enginetest::SceneBuilder::child(go, std::make_unique<engine::GameObject>("Audio"))
                  ->AddComponent<engine::AudioSource>();
    c.audio->clip = &missionstest::kCashCollected;
    pc->mainObject = c.main;
    pc->coin = c.effect;
    pc->reward = c.reward;
    pc->coinaudio = c.audio;
    return c;
}

TEST(PickCoins, PaysTenShowsItsEffectsAndIsGoneOneRealSecondLater) {
    engine::Engine e;
    e.prefs().SetInt(keys::TotalCash, 40);
    enginetest::SceneBuilder b(e);
    Coin c = coin(b);
    auto* player = missionstest::body(b, "Car", "Player");
    b.adopt();
    e.runFrames(1);

    missionstest::moveTo(e, player, {0, 0, 0});
    EXPECT_EQ(e.prefs().GetInt(keys::TotalCash), 50);
    EXPECT_TRUE(c.effect->activeSelf());
    EXPECT_TRUE(c.reward->activeSelf());
    EXPECT_EQ(c.audio->playCount(), 1);
    EXPECT_FALSE(e.prefs().HasKey("Coin"));  // not remembered
    // 0.85 s and then 0.2 s more bracket the one-second wait: still there at 0.85, gone by 1.05.
    e.runFor(0.85);
    EXPECT_NE(c.main.get(), nullptr);
    e.runFor(0.2);
    EXPECT_EQ(c.main.get(), nullptr);
}

TEST(PickCoins, EnteredTwiceWithinTheSecondPaysTwice) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    Coin c = coin(b);
    auto* player = missionstest::body(b, "Car", "Player");
    b.adopt();
    e.runFrames(1);

    missionstest::moveTo(e, player, {0, 0, 0});
    missionstest::moveTo(e, player, kAway);
    missionstest::moveTo(e, player, {0, 0, 0});
    // The total was never set, so it counts from 0: 0 + 10 + 10 = 20. The waiting removal does not
    // disarm the coin.
    EXPECT_EQ(e.prefs().GetInt(keys::TotalCash), 20);
    EXPECT_EQ(c.audio->playCount(), 2);
    e.runFor(1.1);
    EXPECT_EQ(c.main.get(), nullptr);
    EXPECT_EQ(e.prefs().GetInt(keys::TotalCash), 20);
}

TEST(PickCoins, IsRemovedOnRealTimeAlsoWhileThePauseHoldsTheGame) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    Coin c = coin(b);
    auto* player = missionstest::body(b, "Car", "Player");
    b.adopt();
    e.runFrames(1);

    missionstest::moveTo(e, player, {0, 0, 0});
    // Game time stands still at scale 0, so only a wait on unscaled time can end within the next
    // 1.1 s.
    e.time().setTimeScale(0);
    e.runFor(1.1);
    EXPECT_EQ(c.main.get(), nullptr);
}

TEST(PickCoins, OtherBodiesAreIgnored) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    Coin c = coin(b);
    auto* traffic = missionstest::body(b, "TrafficCar", "Untagged");
    b.adopt();
    e.runFrames(1);
    missionstest::moveTo(e, traffic, {0, 0, 0});
    // Longer than the one-second removal, so a removal wrongly started by this body would show.
    e.runFor(1.5);
    EXPECT_EQ(e.prefs().GetInt(keys::TotalCash), 0);
    EXPECT_FALSE(c.effect->activeSelf());
    EXPECT_NE(c.main.get(), nullptr);
}

}  // namespace
}  // namespace carsim
