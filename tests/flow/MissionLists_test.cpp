// The mission lists: which missions the stored unlock count opens, what a
// choice stores and in which order, and the button animations.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/PrefKeys.h"
#include "flow/LoadingManager.h"
#include "flow/ParkingEventsManager.h"
#include "flow/StuntsEventsManager.h"
#include "flow/flow_test_scenes.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"
#include "platform/tween/tween.h"

namespace carsim_test {
namespace {

using carsim::Missions;
using engine::GameObject;
using engine::TimelineEvent;
namespace keys = carsim::keys;

// The tests name missions up to index 5 directly, as in locked(5) below, so a smaller list would
// make them read past its end. With six missions a stored count of 3 also leaves 4 and 5 to be
// checked as locked.
constexpr int kMissions = 6;

// A list panel with kMissions buttons, each with two locks and an animation,
// plus an ads manager and a loading screen. The panel starts inactive, as in
// the menu, and is shown by show().
template <class List>
struct ListScene {
    // The engine owns the scene, and the scene owns the panel and its buttons. The raw pointers
    // below only look into that tree and are good for as long as the engine is.
    engine::Engine e;
    List* list = nullptr;
    GameObject* panel = nullptr;
    std::vector<GameObject*> buttons;

    void build() {
        // Recording has to be on before the list does anything, because the log test reads the
        // events back afterwards.
        e.timeline().setRecording(true);
        engine::Scene* s = flowtest::adoptText(
            e, "MainMenu", flowtest::sceneText("MainMenu", {flowtest::kAdsManager, flowtest::kLoadingScreen}));
        ASSERT_NE(s, nullptr);
        auto p = std::make_unique<GameObject>("Panel");
        // Switched off before the list component is added, so that the list first wakes in show(),
        // when its entries are complete and the test has stored its count.
        p->SetActive(false);
        list = p->template AddComponent<List>();
        for (int i = 0; i < kMissions; ++i) {
            auto* b = p->addChild(std::make_unique<GameObject>("Mission" + std::to_string(i)));
            b->AddComponent<engine::Image>();
            Missions m;
            m.button = b->AddComponent<engine::Button>();
            b->AddComponent<tween::TweenAnimation>();
            m.Lock = b->addChild(std::make_unique<GameObject>("Lock"))->AddComponent<engine::Image>();
            m.Lock1 = b->addChild(std::make_unique<GameObject>("Lock1"))->AddComponent<engine::Image>();
            // The entry is copied into the list, but its pointers still refer to the one button
            // and its two locks. Tests can therefore change an entry later through list->missions.
            list->missions.push_back(m);
            buttons.push_back(b);
        }
        // Taken before the move in the next statement, which leaves p empty.
        panel = p.get();
        s->addRoot(std::move(p));
        e.runFrames(1);  // ads manager and loading screen start
    }
    // The locks are read after one full frame with the panel active, so a list that refreshes on
    // waking or on its first update passes alike.
    void show() {
        panel->SetActive(true);
        e.runFrames(1);
    }
    // Button and both locks must agree. A half-opened entry, say with a pressable button but one
    // lock still drawn, counts as neither open nor locked, which is why locked() is written out
    // and is not just the opposite of this.
    bool open(int i) const {
        const Missions& m = list->missions[static_cast<size_t>(i)];
        return m.button->interactable && !m.Lock->enabled() && !m.Lock1->enabled();
    }
    bool locked(int i) const {
        const Missions& m = list->missions[static_cast<size_t>(i)];
        return !m.button->interactable && m.Lock->enabled() && m.Lock1->enabled();
    }
};

// ---------------------------------------------------------------------------
// Locks, for both lists alike

struct LockCase {
    const char* name;
    bool stunts;
    std::optional<int> stored;  // nullopt: no key
    // The bound is inclusive: a stored 3 opens missions 0, 1, 2 and 3, four in all.
    int openUpTo;               // missions 0..openUpTo open, the rest locked
};

class MissionLocks : public ::testing::TestWithParam<LockCase> {};

// Builds the hidden list, stores the count and only then shows it, the order in which the list
// expects to find its key. Every mission is checked, so a lock missing above the bound fails as
// surely as one left on below it.
template <class List>
void checkLocks(const LockCase& c, const engine::PrefKey& key) {
    ListScene<List> t;
    t.build();
    // Without a value the key stays absent, which is a different case from a stored 0 even though
    // both open mission 0 alone.
    if (c.stored) t.e.prefs().SetInt(key, *c.stored);
    t.show();
    for (int i = 0; i < kMissions; ++i) {
        if (i <= c.openUpTo) EXPECT_TRUE(t.open(i)) << "mission " << i;
        else EXPECT_TRUE(t.locked(i)) << "mission " << i;
    }
}

TEST_P(MissionLocks, TheStoredCountOpensMissionsUpToIt) {
    const LockCase& c = GetParam();
    if (c.stunts) checkLocks<carsim::StuntsEventsManager>(c, keys::UnlockedStuntsMissions);
    else checkLocks<carsim::ParkingEventsManager>(c, keys::UnlockedParkingMissions);
}

// The bound stays within the list at both ends: 40 opens up to index 5, and -2 still leaves
// mission 0 open. The names become part of the test names, so googletest needs them to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(MissionLists, MissionLocks,
                         ::testing::Values(LockCase{"ParkingNoKey", false, std::nullopt, 0},
                                           LockCase{"ParkingThree", false, 3, 3},
                                           LockCase{"ParkingBeyondTheList", false, 40, kMissions - 1},
                                           LockCase{"ParkingNegative", false, -2, 0},
                                           LockCase{"StuntsNoKey", true, std::nullopt, 0},
                                           LockCase{"StuntsThree", true, 3, 3},
                                           LockCase{"StuntsLastOne", true, kMissions - 1, kMissions - 1},
                                           LockCase{"StuntsNegative", true, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// One line is expected for the whole list, not one for each of its six missions.
TEST(MissionLists, ANegativeCountIsLogged) {
    ListScene<carsim::ParkingEventsManager> t;
    t.build();
    t.e.prefs().SetInt(keys::UnlockedParkingMissions, -2);
    t.show();
    int lines = 0;
    for (const auto& ev : t.e.timeline().events())
        if (ev.kind == TimelineEvent::Kind::Log && ev.text.find("UnlockedParkingMissions = -2 is negative") != std::string::npos)
            ++lines;
    EXPECT_EQ(lines, 1);
}

TEST(MissionLists, LocksFollowTheCountOfWhenTheListWasFirstShown) {
    ListScene<carsim::ParkingEventsManager> t;
    t.build();
    // If the hidden list had already taken this 0, mission 2 would stay locked after show().
    // Finding it open proves that the later count of 2 was the one read.
    t.e.prefs().SetInt(keys::UnlockedParkingMissions, 0);
    t.e.runFrames(2);  // hidden: nothing refreshed yet
    t.e.prefs().SetInt(keys::UnlockedParkingMissions, 2);
    t.show();
    EXPECT_TRUE(t.open(2));
    EXPECT_TRUE(t.locked(3));
}

TEST(MissionLists, ALockedButtonCannotBePressed) {
    ListScene<carsim::ParkingEventsManager> t;
    t.build();
    // Every button passes its own index to the list, so the stored mission tells which button got
    // through.
    for (int i = 0; i < kMissions; ++i)
        t.list->missions[static_cast<size_t>(i)].button->onClick.push_back(
            {t.panel, "ParkingEventsManager", "SelectParkingEvent", i});
    t.e.prefs().SetInt(keys::UnlockedParkingMissions, 1);
    t.show();
    // With a count of 1 mission 2 is locked, and the click must neither store a choice nor name a
    // scene. The click on mission 1 afterwards goes through the same wiring and shows that the
    // first one was stopped by the lock and not by a broken binding.
    t.list->missions[2].button->Click();
    EXPECT_FALSE(t.e.prefs().HasKey(keys::SelectedParkingMission));
    EXPECT_EQ(carsim::LoadingManager::instance->SceneName, "");
    t.list->missions[1].button->Click();
    EXPECT_EQ(t.e.prefs().GetInt(keys::SelectedParkingMission), 1);
    EXPECT_EQ(carsim::LoadingManager::instance->SceneName, "Gameplay_City");
}

// The message names the index and the field, so the faulty entry can be found in the data. Entry 4
// itself can't go through open() or locked(), which both follow the button pointer; entry 5 is
// checked because it lies behind the gap and shows that the refresh carries on past it.
TEST(MissionLists, AnEntryWithoutAButtonIsADataError) {
    ListScene<carsim::StuntsEventsManager> t;
    t.build();
    t.list->missions[4].button = nullptr;
    std::vector<std::string> problems;
    t.list->validate(problems);
    EXPECT_EQ(problems, std::vector<std::string>{"missions[4].button: missing"});
    t.show();  // the other entries still show their locks
    EXPECT_TRUE(t.open(0));
    EXPECT_TRUE(t.locked(5));
}

// ---------------------------------------------------------------------------
// Choosing a mission

struct SelectCase {
    const char* name;
    bool stunts;
    int index;
    // Compared as a whole, so an extra, missing or swapped step fails. A write appears as "key =
    // value", the ad request by its event text and the load as "loading".
    std::vector<std::string> order;  // writes, the request and the load
    const char* scene;
};

class MissionSelection : public ::testing::TestWithParam<SelectCase> {};

template <class List>
void checkSelection(const SelectCase& c, void (List::*select)(int)) {
    ListScene<List> t;
    t.build();
    t.show();
    std::vector<std::string> seen;
    // Attached after show(), so that writes made while the list starts up don't get into the
    // record.
    t.e.prefs().setObserver([&](const engine::PrefChange& ch) {
        seen.push_back(std::string(ch.key) + " = " + std::to_string(ch.intValue));
    });
    t.e.timeline().addSink([&](const TimelineEvent& ev) {
        if (ev.kind == TimelineEvent::Kind::Ad && ev.text == "_ShowInterstitialAd") seen.push_back(ev.text);
        // The load is recognised by the loading panel's event. No frame runs between the choice
        // and the comparison, so every step has to happen inside the select call itself.
        if (ev.kind == TimelineEvent::Kind::Panel && ev.text.find("LoadingPanel") != std::string::npos)
            seen.push_back("loading");
    });
    (t.list->*select)(c.index);
    EXPECT_EQ(seen, c.order);
    EXPECT_EQ(carsim::LoadingManager::instance->SceneName, c.scene);
}

TEST_P(MissionSelection, StoresTheChoiceInOrderThenRequestsTheInterstitialThenLoads) {
    const SelectCase& c = GetParam();
    if (c.stunts) checkSelection<carsim::StuntsEventsManager>(c, &carsim::StuntsEventsManager::SelectStuntsEvent);
    else checkSelection<carsim::ParkingEventsManager>(c, &carsim::ParkingEventsManager::SelectParkingEvent);
}

// The stunts list writes EnableStunts ahead of the two keys that correspond to the parking ones.
// Parking must leave that key alone, or its record would be one entry too long.
INSTANTIATE_TEST_SUITE_P(
    MissionLists, MissionSelection,
    ::testing::Values(SelectCase{"Parking0", false, 0,
                                 {"mmmain = 0", "SelectedParkingMission = 0", "_ShowInterstitialAd", "loading"},
                                 "Gameplay_City"},
                      SelectCase{"Stunts2", true, 2,
                                 {"EnableStunts = 0", "mmmain = 0", "SelectedStuntMission = 2", "_ShowInterstitialAd",
                                  "loading"},
                                 "Gameplay_Stunts"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Button animations

TEST(MissionLists, PlayBtnAnimationsReplaysEveryButtonFromItsBeginning) {
    ListScene<carsim::StuntsEventsManager> t;
    t.build();
    t.show();
    t.list->PlayBtnAnimations();
    auto& tweens = t.e.service<tween::TweenService>();
    // Counted before any frame has run: the call itself starts one tween for each of the six
    // buttons.
    EXPECT_EQ(tweens.playingCount(), static_cast<size_t>(kMissions));
    t.e.runFrames(6);  // 0.1 s into a 0.5 s punch: swollen
    EXPECT_GT(t.buttons[0]->transform().localScale().x, 1.05f);
    // Called in mid-punch on purpose. The scale must be back at 1 at once, without waiting for a
    // frame, or the new punch would start from the swollen size.
    t.list->PlayBtnAnimations();
    EXPECT_FLOAT_EQ(t.buttons[0]->transform().localScale().x, 1.0f);
    // One second outlasts the 0.5 s punch, so no tween may be left and the button must rest at its
    // original size.
    t.e.runFor(1.0);
    EXPECT_EQ(tweens.playingCount(), 0u);
    EXPECT_FLOAT_EQ(t.buttons[0]->transform().localScale().x, 1.0f);
}

}  // namespace
}  // namespace carsim_test
