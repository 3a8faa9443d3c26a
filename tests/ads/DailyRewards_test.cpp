// The daily reward calendar: seven days, 23 hours between claims, the
// countdown, the payout, the dates stored in the culture's own text, and the
// stored values it mends.
#include "ads/DailyRewards.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ads/AnalyticsManager.h"
#include "ads/DailyRewardButton.h"
#include "core/PrefKeys.h"
#include "flow/flow_test_scenes.h"
#include "platform/analytics/analytics.h"
#include "platform/culture/icu_culture.h"
#include "platform/culture/wall_clock.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_loader.h"

namespace carsim_test {
namespace {

using carsim::DailyRewardButton;
using carsim::DailyRewards;
using carsim::culture::LocalTime;
using namespace std::chrono;
namespace keys = carsim::keys;

// Builds a wall clock time from calendar fields. It uses local_days, so no time zone or daylight
// saving shift is applied: at(2025, 3, 10, 10) is 10:00 on 10 March wherever the test runs.
LocalTime at(int y, unsigned mo, unsigned d, int h, int mi = 0, int s = 0) {
    return LocalTime{local_days{year{y} / month{mo} / day{d}}.time_since_epoch() + hours{h} + minutes{mi} + seconds{s}};
}

// A reward as the scene text spells it: the kind's name and the amount.
struct Day {
    const char* kind;
    int value;
};
// The amounts differ within each kind, so a total shows which day was paid. The positions are the
// zero-based indices found in the store: index 2 is day 3, with 5 diamonds.
const std::vector<Day> kWeek = {{"Cash", 100}, {"Cash", 200}, {"Diamond", 5}, {"Cash", 500},
                                {"Diamond", 10}, {"Cash", 1000}, {"Special", 1}};
// The same colour as the disabledColor in the scene text below. The two must be changed together.
const engine::Color kDisabled{0.5f, 0.5f, 0.5f, 0.5f};

// A calendar as the menu holds it: the controller and the payer on one
// object, the panel with its day buttons, countdown and claim button below.
std::string calendarText(const std::vector<Day>& days, const std::string& extra = "") {
    // `paths` collects references to the day buttons for the controller, and `buttons` the objects
    // themselves. Both are filled in the same order, so entry i of rewardsButton is day i + 1.
    std::string buttons, paths;
    for (size_t i = 0; i < days.size(); ++i) {
        std::string p = fmt::format("Calendar/Panel/Day{}", i + 1);
        paths += fmt::format("{}\"{}\"", i ? ", " : "", p);
        // In these format strings a doubled brace stands for a literal JSON brace. Each button
        // ends with a comma because the Remaining object always follows it in the list of
        // children.
        buttons += fmt::format(R"({{"name": "Day{0}", "components": [
            {{"type": "Button", "colors": {{"disabledColor": [0.5, 0.5, 0.5, 0.5]}}}},
            {{"type": "DailyRewardButton", "_reward": "{1}", "rewardDay": "Day{0}", "rewardValue": {2},
              "rewardIcon": "{3}/Icon", "rewardText": "{3}/Reward", "dayText": "{3}/Day"}}],
          "children": [{{"name": "Icon", "components": [{{"type": "Image"}}]}},
                       {{"name": "Reward", "components": [{{"type": "Text"}}]}},
                       {{"name": "Day", "components": [{{"type": "Text"}}]}}]}},)",
                               i + 1, days[i].kind, days[i].value, p);
    }
    // `extra` is placed straight after the controller's last field, so it has to begin with a
    // comma. The panel starts inactive, which means the components below it do not start until the
    // calendar opens.
    return fmt::format(R"({{"name": "Calendar", "components": [
        {{"type": "DailyRewards", "rewardsCanvas": "Calendar/Panel", "remainingTimeObject": "Calendar/Panel/Remaining",
          "claimButton": "Calendar/Panel/Claim", "iconCashSprite": "Cash", "iconDiamondSprite": "Diamond",
          "iconSpecialSprite": "Special", "rewardMethods": "Calendar", "rewardsButton": [{0}],
          "Timer": "Calendar/Panel/Remaining/Timer"{2}}},
        {{"type": "CustomRewardMethods", "cashRewardID": "TotalCash", "diamondRewardID": "TotalDiamond"}}],
      "children": [{{"name": "Panel", "active": false, "children": [{1}
        {{"name": "Remaining", "active": false, "children": [{{"name": "Timer", "components": [{{"type": "Text"}}]}}]}},
        {{"name": "Claim", "active": false, "components": [{{"type": "Button",
          "onClick": [{{"target": "Calendar", "component": "DailyRewards", "op": "ClaimReward"}}]}}]}}]}}]}})",
                       paths, buttons, extra);
}

// The engine comes first because `prefs` refers into it. Tests that need stored values write them
// before calling open(), since the calendar reads the store in its first frame.
class Calendar : public testing::Test {
protected:
    engine::Engine e;
    carsim::culture::VirtualWallClock* clock = nullptr;
    DailyRewards* cal = nullptr;
    engine::PrefStore& prefs = e.prefs();

    Calendar() {
        // The sprites have to exist before a scene that names them is loaded.
        for (const char* s : {"Cash", "Diamond", "Special"}) e.assets().addSprite(s);
        // The wall clock starts at 10:00 on 10 March 2025 and moves on with the engine's time, so
        // running 10 s of frames also makes it 10 s later.
        clock = &e.provide<carsim::culture::WallClock>(
            std::make_shared<carsim::culture::VirtualWallClock>(e, at(2025, 3, 10, 10)));
    }

    // Loads the calendar and runs its first frame: Start reads the store and checks at once.
    void open(const std::string& culture = "de_DE", const std::vector<Day>& days = kWeek) {
        // The culture is provided before the scene is adopted because the calendar uses it to read
        // the stored dates as soon as it starts.
        e.provide<carsim::culture::Culture>(std::make_shared<carsim::culture::IcuCulture>(e.log(), culture));
        ASSERT_NE(flowtest::adoptText(e, "MainMenu", flowtest::sceneText("MainMenu", {calendarText(days)})), nullptr);
        cal = DailyRewards::instance.get();
        ASSERT_NE(cal, nullptr);
        e.frame();
    }
    engine::GameObject* obj(const std::string& path) { return e.Find("Calendar/" + path); }
    bool shown(const std::string& path) { return obj(path)->activeInHierarchy(); }
    engine::Button* dayButton(int i) { return cal->rewardsButton.at(static_cast<size_t>(i)).get(); }
    std::string text(const std::string& path) { return obj(path)->GetComponent<engine::Text>()->text; }
    // Presses the button instead of calling the calendar, so the onClick wiring in the scene text
    // is tested as well.
    void claim() { obj("Panel/Claim")->GetComponent<engine::Button>()->Click(); }
    // Moves the wall clock to `t` and lets one availability check pass.
    void checkAt(LocalTime t) {
        clock->set(t);
        // The delay between checks is 2 s, so 2.1 s is sure to contain a check. The clock runs on
        // meanwhile: a test that sets 8:59:57 ends at about 8:59:59, still short of 9:00.
        e.runFor(cal->checkForRewardDelay + 0.1);
    }
    std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (const auto& l : e.log().lines())
            if (l.level == engine::LogLevel::Warning) out.push_back(l.text);
        return out;
    }
    // Writes both dates as raw text, so a test can store something the calendar itself would not
    // write. Call it before open().
    void storeClaim(const std::string& claimed, const std::string& next) {
        prefs.SetString(keys::Reward_Claim_Datetime, claimed);
        prefs.SetString(keys::NextReward_Datetime, next);
    }
};

TEST_F(Calendar, AFirstStartOpensTheCalendarWithDay1Claimable) {
    open();
    EXPECT_TRUE(shown("Panel"));
    EXPECT_TRUE(cal->isRewardReady);
    EXPECT_TRUE(shown("Panel/Claim"));
    EXPECT_FALSE(shown("Panel/Remaining"));
    for (int i = 0; i < 7; ++i) {
        // Only the day whose turn it is can be pressed. The other six are dimmed, and their icon
        // and texts must take the same tint as the button.
        EXPECT_EQ(dayButton(i)->interactable, i == 0) << i;
        auto* day = dayButton(i)->gameObject()->GetComponent<DailyRewardButton>();
        EXPECT_EQ(day->dayText->color, i == 0 ? engine::Color::white() : kDisabled) << i;
        EXPECT_EQ(day->rewardIcon->color, day->dayText->color);
        EXPECT_EQ(day->rewardText->color, day->dayText->color);
    }
    EXPECT_TRUE(prefs.GetString(keys::Reward_Claim_Datetime).empty()) << "opening claims nothing";
}

// What one day's button must show. The day counts from 1, as in the object names.
struct Label {
    int day;
    const char* dayText;
    const char* rewardText;
    const char* icon;
};

class DayLabels : public Calendar, public testing::WithParamInterface<Label> {};

TEST_P(DayLabels, NameTheDayItsKindAndAmountAndShowTheKindsIcon) {
    open();
    e.frame();  // the day buttons start with the panel open
    const Label& l = GetParam();
    std::string p = fmt::format("Panel/Day{}/", l.day);
    EXPECT_EQ(text(p + "Day"), l.dayText);
    EXPECT_EQ(text(p + "Reward"), l.rewardText);
    // Compares with the sprite registered under the kind's name, so a button given another kind's
    // icon fails.
    EXPECT_EQ(obj(p + "Icon")->GetComponent<engine::Image>()->sprite, e.assets().sprite(l.icon));
}

INSTANTIATE_TEST_SUITE_P(Calendar, DayLabels,
                         testing::Values(Label{1, "Day 1", "Cash: 100", "Cash"}, Label{3, "Day 3", "Diamond: 5", "Diamond"},
                                         Label{7, "Day 7", "Special: 1", "Special"}));

// Two different spans are in play: the stored next date, which feeds the countdown, is 24 hours
// after the claim, while the reward can be claimed after 23.
TEST_F(Calendar, AClaimPaysStoresTheDatesInTheCulturesTextAndStartsTheCountdown) {
    open();
    // Opening ran a frame, which moved the clock a little. Setting it back makes the stored times
    // and the countdown exact.
    clock->set(at(2025, 3, 10, 10));  // the claim at 10:00 sharp
    claim();
    EXPECT_EQ(prefs.GetInt(keys::TotalCash), 100);
    EXPECT_EQ(prefs.GetString(keys::Reward_Claim_Datetime), "10.03.2025, 10:00:00");
    EXPECT_EQ(prefs.GetString(keys::NextReward_Datetime), "11.03.2025, 10:00:00");
    // The stored index counts from 0, so 1 means that day 2 is next.
    EXPECT_EQ(prefs.GetInt(keys::Next_Reward_Index), 1);
    EXPECT_FALSE(shown("Panel/Claim"));
    EXPECT_TRUE(shown("Panel/Remaining"));
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(dayButton(i)->interactable) << i;
    e.runFor(1.0);
    // One second of the 24 hours has gone by, which leaves 23:59:59.
    EXPECT_EQ(text("Panel/Remaining/Timer"), "Next Reward: 23:59:59");
    EXPECT_EQ(cal->timecounter, "23:59:59");
}

TEST_F(Calendar, TheNextDayIsClaimable23HoursAfterTheClaimAndNotBefore) {
    open();
    claim();
    e.frame();
    // Closed by hand, so that finding the panel open later proves that the check opened it.
    cal->CloseDailyRewards();
    // The claim was at 10:00 on the 10th, so 23 hours end at 9:00 on the 11th. This check falls
    // just before that and the next one just after.
    checkAt(at(2025, 3, 11, 8, 59, 57));
    EXPECT_FALSE(cal->isRewardReady);
    EXPECT_FALSE(shown("Panel"));
    // The elapsed time is a few seconds under 23 hours, well within the tolerance of 0.01 hours,
    // or 36 s. The flag above is what shows that the limit has not been reached.
    EXPECT_NEAR(cal->elapsedHours, 23.0, 0.01);
    checkAt(at(2025, 3, 11, 9, 0, 0));
    EXPECT_TRUE(cal->isRewardReady);
    EXPECT_TRUE(shown("Panel")) << "the calendar opens by itself";
    EXPECT_TRUE(dayButton(1)->interactable);
    EXPECT_FALSE(dayButton(0)->interactable);
    // The countdown runs to a day after the claim: about an hour is left, behind the claim button.
    EXPECT_EQ(text("Panel/Remaining/Timer").substr(0, 16), "Next Reward: 00:");
    EXPECT_FALSE(shown("Panel/Remaining"));
    claim();
    // Day 1 paid 100 and day 2 paid 200.
    EXPECT_EQ(prefs.GetInt(keys::TotalCash), 300);
    EXPECT_EQ(prefs.GetInt(keys::Next_Reward_Index), 2);
}

// The amounts expected from a claim at the stored index. Both are 0 for the special reward, which
// touches neither total.
struct Payout {
    int index;  // the stored next day
    int cash, diamonds;
};

class Payouts : public Calendar, public testing::WithParamInterface<Payout> {};

TEST_P(Payouts, EachKindIsPaidIntoItsTotalAndTheDayMovesOn) {
    const Payout& p = GetParam();
    // Balances other than zero tell adding from overwriting: a claim of 100 must give 150, not
    // 100. They are stored before open(), together with the index.
    prefs.SetInt(keys::TotalCash, 50);
    prefs.SetInt(keys::TotalDiamond, 3);
    prefs.SetInt(keys::Next_Reward_Index, p.index);
    open();
    ASSERT_TRUE(cal->isRewardReady);
    claim();
    EXPECT_EQ(prefs.GetInt(keys::TotalCash), 50 + p.cash);
    EXPECT_EQ(prefs.GetInt(keys::TotalDiamond), 3 + p.diamonds);
    // Index 6 is the seventh day, so the next one wraps to 0. Otherwise the index goes up by one.
    EXPECT_EQ(prefs.GetInt(keys::Next_Reward_Index), p.index == 6 ? 0 : p.index + 1) << "the last day starts again at day 1";
    EXPECT_FALSE(cal->isRewardReady);
    EXPECT_FALSE(prefs.GetString(keys::NextReward_Datetime).empty()) << "a special reward restarts the timer too";
}

INSTANTIATE_TEST_SUITE_P(Calendar, Payouts,
                         testing::Values(Payout{0, 100, 0}, Payout{2, 0, 5}, Payout{5, 1000, 0}, Payout{6, 0, 0}));

TEST_F(Calendar, ASecondPressOrAPressDuringTheCountdownPaysNothing) {
    open();
    claim();
    // Calls the method directly because the claim button is hidden after a claim and could not be
    // pressed. The calendar itself must refuse, whatever the interface shows.
    cal->ClaimReward();  // as a second tap would
    // Lets a few availability checks pass, to show that they do not make the reward ready again
    // during the countdown.
    e.runFor(5);
    cal->ClaimReward();
    EXPECT_EQ(prefs.GetInt(keys::TotalCash), 100);
    EXPECT_EQ(prefs.GetInt(keys::Next_Reward_Index), 1);
    EXPECT_EQ(prefs.GetString(keys::Reward_Claim_Datetime), "10.03.2025, 10:00:00");
    size_t said = 0;
    for (const auto& l : e.log().lines()) said += l.text == "Daily reward: nothing to claim now";
    EXPECT_EQ(said, 2u);
}

TEST_F(Calendar, MissedDaysCostNothingAndSkipNone) {
    open();
    claim();
    // Six days after the claim, one reward is ready and it is day 2. The turn moves with claims,
    // not with dates.
    checkAt(at(2025, 3, 16, 12));
    EXPECT_TRUE(cal->isRewardReady);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(dayButton(i)->interactable, i == 1) << i;
}

TEST_F(Calendar, ClosingTheCalendarWhileARewardIsReadyIsUndoneByTheNextCheck) {
    open();
    cal->CloseDailyRewards();
    EXPECT_FALSE(shown("Panel"));
    // A little longer than the 2 s between checks, so one check is sure to fall in it.
    e.runFor(2.1);
    EXPECT_TRUE(shown("Panel"));
}

class BadIndex : public Calendar, public testing::WithParamInterface<int> {};

// The values cover the first index past the end, a negative one and one far too large. Claiming
// then stores 1, so the bad index is replaced by a valid one.
TEST_P(BadIndex, AStoredIndexOutsideTheSevenDaysClaimsDay1) {
    prefs.SetInt(keys::Next_Reward_Index, GetParam());
    open();
    EXPECT_EQ(warnings(), std::vector<std::string>{fmt::format(
                              "Daily reward: the stored Next_Reward_Index {} is not one of the 7 days; day 1 is next",
                              GetParam())});
    EXPECT_TRUE(dayButton(0)->interactable);
    claim();
    EXPECT_EQ(prefs.GetInt(keys::TotalCash), 100);
    EXPECT_EQ(prefs.GetInt(keys::Next_Reward_Index), 1);
}

INSTANTIATE_TEST_SUITE_P(Calendar, BadIndex, testing::Values(7, -1, 1000000));

class UnreadableDate : public Calendar, public testing::WithParamInterface<const char*> {};

TEST_P(UnreadableDate, CountsAsNeverClaimedWithOneLogLine) {
    // Both dates get the same unreadable text, so neither the claim time nor the countdown has
    // anything to work from.
    storeClaim(GetParam(), GetParam());
    prefs.SetInt(keys::Next_Reward_Index, 3);
    open();
    EXPECT_TRUE(cal->isRewardReady);
    EXPECT_TRUE(dayButton(3)->interactable) << "the day index is kept";
    e.runFor(10);  // five more checks
    auto w = warnings();
    // The date is unreadable at the start and at every check in the 10 s, yet it may be reported
    // just once.
    ASSERT_EQ(w.size(), 1u) << testing::PrintToString(w);
    EXPECT_EQ(w[0], fmt::format("Daily reward: the stored claim date \"{}\" does not read as a date in culture de_DE; "
                                "counted as never claimed",
                                GetParam()));
    EXPECT_EQ(text("Panel/Remaining/Timer"), "Next Reward: 00:00:00");
    claim();
    // The claim comes after those 10 s, hence 10:00:10. It also replaces the unreadable text with
    // a date that reads in this culture.
    EXPECT_EQ(prefs.GetString(keys::Reward_Claim_Datetime), "10.03.2025, 10:00:10");
}

// Besides text in another culture's form, the cases are a day that does not exist in February, a
// word, and a date without its time.
INSTANTIATE_TEST_SUITE_P(Calendar, UnreadableDate,
                         testing::Values("3/10/2025, 10:00:00 AM",  // written in another culture
                                         "31.02.2025, 10:00:00", "yesterday", "10.03.2025"));

TEST_F(Calendar, ACountdownBelowZeroShowsZeros) {
    storeClaim("07.03.2025, 09:00:00", "08.03.2025, 09:00:00");
    open();
    EXPECT_TRUE(cal->isRewardReady);
    EXPECT_EQ(text("Panel/Remaining/Timer"), "Next Reward: 00:00:00");
    EXPECT_EQ(cal->timecounter, "00:00:00");
    // From 9:00 on 7 March to 10:00 on 10 March is three days and one hour: 3 * 24 + 1 = 73. The
    // next date passed two days ago, so the time left is negative and is shown as zeros.
    EXPECT_NEAR(cal->elapsedHours, 73.0, 0.01);
}

TEST_F(Calendar, AClaimDateInTheFutureMakesTheRewardClaimableWithin23HoursFromNow) {
    // The last claim was on the 13th; the device clock now says the 10th.
    storeClaim("13.03.2025, 10:00:00", "14.03.2025, 10:00:00");
    open();
    EXPECT_FALSE(cal->isRewardReady);
    EXPECT_EQ(warnings(), std::vector<std::string>{"Daily reward: the stored claim date \"13.03.2025, 10:00:00\" is later "
                                                   "than now; the clock was set back, so the next reward comes 23 "
                                                   "hours from now"});
    // The stored dates are rewritten from the present clock. Without that, the player would wait
    // until the old date of the 13th had passed, plus 23 hours.
    EXPECT_EQ(prefs.GetString(keys::Reward_Claim_Datetime), "10.03.2025, 10:00:00");
    EXPECT_EQ(prefs.GetString(keys::NextReward_Datetime), "11.03.2025, 10:00:00");
    // The prefix is 13 characters long, so 15 include the two digits of the hours.
    EXPECT_EQ(text("Panel/Remaining/Timer").substr(0, 15), "Next Reward: 23") << "not days";
    checkAt(at(2025, 3, 11, 8, 59));
    EXPECT_FALSE(cal->isRewardReady);
    checkAt(at(2025, 3, 11, 9, 0, 0));
    EXPECT_TRUE(cal->isRewardReady);
    // The corrected date is no longer in the future, so later checks have nothing to warn about.
    EXPECT_EQ(warnings().size(), 1u);
}

// For a culture that is not known, dates are written year first with a 24-hour clock. The later
// check proves that this form is read back as well, since the reward becomes ready on time.
TEST_F(Calendar, AnUnknownCultureStillWritesAndReadsItsDates) {
    open("xx_YY");
    claim();
    EXPECT_EQ(prefs.GetString(keys::Reward_Claim_Datetime), "2025-03-10 10:00:00");
    EXPECT_EQ(prefs.GetString(keys::NextReward_Datetime), "2025-03-11 10:00:00");
    checkAt(at(2025, 3, 11, 9, 0, 0));
    EXPECT_TRUE(cal->isRewardReady);
}

TEST_F(Calendar, DatesWrittenInOneCultureAreReadInTheSame) {
    open("en_US");
    clock->set(at(2025, 3, 10, 10));
    claim();
    EXPECT_EQ(prefs.GetString(keys::Reward_Claim_Datetime), "3/10/2025, 10:00:00 AM");
    EXPECT_EQ(prefs.GetString(keys::NextReward_Datetime), "3/11/2025, 10:00:00 AM");
    e.runFor(1.0);
    // The right countdown depends on reading 3/11/2025 with the month first. Read as 3 November it
    // would leave months, not a day.
    EXPECT_EQ(text("Panel/Remaining/Timer"), "Next Reward: 23:59:59");
    EXPECT_TRUE(warnings().empty());
}

TEST(CalendarData, ABrokenCalendarIsRefusedWhenItLoads) {
    engine::Engine e;
    for (const char* s : {"Cash", "Diamond", "Special"}) e.assets().addSprite(s);
    // This text breaks two rules at once, a negative amount and a check delay of zero. Both must
    // be reported from a single load.
    std::string text = calendarText({{"Cash", -5}}, R"(, "checkForRewardDelay": 0)");
    // A day button without its reward: the component swapped for a plain image.
    std::string noReward = calendarText({{"Cash", 1}});
    const std::string reward = R"("type": "DailyRewardButton")";
    noReward.replace(noReward.find(reward), reward.size(), R"("type": "Image")");
    std::vector<std::string> errors;
    // Only parses the text and runs no scene. Both calls add to the same list of errors, and the
    // file name in front of each message tells which text it came from.
    engine::SceneLoader(e).parse("MainMenu", flowtest::sceneText("MainMenu", {text}), "a.json", errors);
    engine::SceneLoader(e).parse("MainMenu", flowtest::sceneText("MainMenu", {noReward}), "b.json", errors);
    auto has = [&](const std::string& part) {
        for (const auto& x : errors)
            if (x.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("a.json: Calendar/Panel/Day1: DailyRewardButton.rewardValue -5 is negative")) << testing::PrintToString(errors);
    EXPECT_TRUE(has("a.json: Calendar: DailyRewards.checkForRewardDelay must be a positive number of seconds"));
    EXPECT_TRUE(has("b.json: Calendar: DailyRewards.rewardsButton[0] carries no DailyRewardButton"));
}

TEST(AnalyticsManager, SendsTheNameAndLevelAsOneEventWithoutParameters) {
    engine::Engine e;
    ASSERT_NE(flowtest::adoptText(e, "MainMenu",
                                  flowtest::sceneText("MainMenu", {R"({"name": "A", "components": [{"type": "AnalyticsManager"}]})"})),
              nullptr);
    e.frame();
    ASSERT_NE(carsim::AnalyticsManager::instance.get(), nullptr);
    // The name and the level are joined into one event name, "Level3". The parameters must be an
    // empty object, not null or absent.
    carsim::AnalyticsManager::instance->SendAnalyticsEvent("Level", 3);
    // The cast is to a reference, so it throws if the engine's default analytics service is of
    // another type, and the test fails there.
    auto& a = dynamic_cast<carsim::analytics::JsonLinesAnalytics&>(e.service<carsim::analytics::Analytics>());
    ASSERT_EQ(a.events().size(), 1u);
    EXPECT_EQ(a.events()[0]["name"], "Level3");
    EXPECT_EQ(a.events()[0]["parameters"], nlohmann::json::object());
}

}  // namespace
}  // namespace carsim_test
