/*
 * Runs a claim cycle from times kept in the preference store. Start loads the last claim, the
 * countdown target and the day index, then starts a routine that compares the claim with the wall
 * clock and switches the panel between claimable and waiting; Update redraws the countdown
 * separately. ClaimReward records the time, pays through CustomRewardMethods and then moves the
 * index on. These paths share isRewardReady and nextRewardIndex, which decide which day button is
 * live and whether a claim is accepted.
 */
#include "ads/DailyRewards.h"

#include <fmt/format.h>

#include "ads/CustomRewardMethods.h"
#include "ads/DailyRewardButton.h"
#include "core/PrefKeys.h"
#include "core/steps.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"

namespace carsim {

CARSIM_REGISTER(DailyRewards)

engine::Ref<DailyRewards> DailyRewards::instance;

namespace {

using culture::LocalTime;
using std::chrono::hours;
using std::chrono::milliseconds;

culture::Culture& cultureOf(engine::Engine& e) { return e.service<culture::Culture>(); }
LocalTime now(engine::Engine& e) { return e.service<culture::WallClock>().now(); }

}  // namespace

void DailyRewards::declare(engine::Class<DailyRewards>& c) {
    c.field("rewardsCanvas", &DailyRewards::rewardsCanvas).required()
        .field("remainingTimeObject", &DailyRewards::remainingTimeObject).required()
        .field("claimButton", &DailyRewards::claimButton).required()
        .field("iconCashSprite", &DailyRewards::iconCashSprite)
        .field("iconDiamondSprite", &DailyRewards::iconDiamondSprite)
        .field("iconSpecialSprite", &DailyRewards::iconSpecialSprite)
        .field("rewardMethods", &DailyRewards::rewardMethods).required()
        .field("rewardsButton", &DailyRewards::rewardsButton).required()
        .field("Timer", &DailyRewards::Timer).required()
        .field("timecounter", &DailyRewards::timecounter)
        .field("nextRewardDelay", &DailyRewards::nextRewardDelay)
        .field("checkForRewardDelay", &DailyRewards::checkForRewardDelay)
        .field("nextRewardIndex", &DailyRewards::nextRewardIndex)
        .field("isRewardReady", &DailyRewards::isRewardReady)
        .field("elapsedHours", &DailyRewards::elapsedHours)
        .op("OpenDailyRewards", &DailyRewards::OpenDailyRewards)
        .op("CloseDailyRewards", &DailyRewards::CloseDailyRewards)
        .op("ClaimReward", &DailyRewards::ClaimReward);
}

void DailyRewards::validate(std::vector<std::string>& problems) const {
    for (size_t i = 0; i < rewardsButton.size(); ++i) {
        const engine::Button* b = rewardsButton[i].get();
        if (b && !b->gameObject()->GetComponent<DailyRewardButton>())
            problems.push_back(fmt::format("rewardsButton[{}] carries no DailyRewardButton", i));
    }
    // Both checks negate the wanted comparison so that NaN, which compares false with everything,
    // is reported too.
    if (!(nextRewardDelay >= 0)) problems.emplace_back("nextRewardDelay must be a number of hours, 0 or more");
    if (!(checkForRewardDelay > 0)) problems.emplace_back("checkForRewardDelay must be a positive number of seconds");
}

// The hours wrap at 24: 86,399,999 ms gives "23:59:59", but exactly 86,400,000 ms gives 24 % 24
// and so "00:00:00".
std::string DailyRewards::countdownText(milliseconds left) {
    if (left.count() < 0) return "00:00:00";
    const long long s = left.count() / 1000;
    return fmt::format("{:02}:{:02}:{:02}", (s / 3600) % 24, (s / 60) % 60, s % 60);
}

DailyRewardButton* DailyRewards::dayButton(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= rewardsButton.size()) return nullptr;
    const engine::Button* b = rewardsButton[static_cast<size_t>(index)].get();
    return b ? b->gameObject()->GetComponent<DailyRewardButton>() : nullptr;
}

// CustomRewardMethods::pay and DailyRewardButton::UpdateButtonUI find the calendar through this
// reference, so it must be set before either can use it.
void DailyRewards::OnEnable() { instance = this; }

void DailyRewards::Start() { Initialize(); }

void DailyRewards::Update() { ScheduleTime(); }

void DailyRewards::OpenDailyRewards() { steps::setActive(rewardsCanvas, true); }

void DailyRewards::CloseDailyRewards() { steps::setActive(rewardsCanvas, false); }

std::optional<LocalTime> DailyRewards::claimTime() {
    std::string text = engine().prefs().GetString(keys::Reward_Claim_Datetime);
    // The cache is keyed by the stored text, and a failed parse is cached as well, which keeps the
    // periodic check from logging the same bad date again. A change of culture alone does not
    // cause a new parse; a change of the text does.
    if (claim_.read && claim_.text == text) return claim_.time;
    claim_.read = true;
    claim_.text = text;
    claim_.time = text.empty() ? std::nullopt : cultureOf(engine()).parseDateTime(text);
    if (!text.empty() && !claim_.time)
        engine().log().warning(fmt::format(
            "Daily reward: the stored claim date \"{}\" does not read as a date in culture {}; counted as never claimed",
            text, cultureOf(engine()).name()));
    return claim_.time;
}

void DailyRewards::storeClaim(LocalTime at) {
    culture::Culture& c = cultureOf(engine());
    engine::PrefStore& prefs = engine().prefs();
    std::string claimed = c.formatDateTime(at);
    // The countdown aims at 24 hours, while the reward opens after nextRewardDelay. With the
    // default 23, the countdown is replaced by the claim button when about one hour is still left
    // on it.
    std::string next = c.formatDateTime(at + hours{24});
    prefs.SetString(keys::Reward_Claim_Datetime, claimed);
    prefs.SetString(keys::NextReward_Datetime, next);
    claim_.read = true;
    claim_.text = claimed;
    // Both times are read back from the text just written, so memory holds what a restart would
    // load, including any precision the date pattern drops.
    claim_.time = c.parseDateTime(claimed);
    NextRewardTime = c.parseDateTime(next);
}

void DailyRewards::checkIndex() {
    const auto days = static_cast<int>(rewardsButton.size());
    // With no days there is no valid index to fall back to, so the value stays and dayButton
    // returns null for it.
    if (days == 0 || (nextRewardIndex >= 0 && nextRewardIndex < days)) return;
    engine().log().warning(fmt::format("Daily reward: the stored Next_Reward_Index {} is not one of the {} days; day 1 is next",
                                       nextRewardIndex, days));
    nextRewardIndex = 0;
}

void DailyRewards::Initialize() {
    engine::PrefStore& prefs = engine().prefs();
    NextRewardTime.reset();
    std::string next = prefs.GetString(keys::NextReward_Datetime);
    std::optional<LocalTime> claimed = claimTime();
    if (!next.empty()) {
        NextRewardTime = cultureOf(engine()).parseDateTime(next);
        // If neither the target nor the claim can be read, NextRewardTime stays empty and the
        // countdown shows "00:00:00".
        if (!NextRewardTime && claimed) {
            // The countdown still has a target: the claim plus one day, as it was written.
            NextRewardTime = *claimed + hours{24};
            engine().log().warning(fmt::format(
                "Daily reward: the stored NextReward_Datetime \"{}\" does not read as a date in culture {}; the "
                "countdown runs to the claim date plus one day",
                next, cultureOf(engine()).name()));
        }
    }
    nextRewardIndex = prefs.GetInt(keys::Next_Reward_Index);
    checkIndex();
    // This only ever raises the flag. With a readable claim, the first CheckOnce decides whether
    // the reward is ready.
    if (!claimed) isRewardReady = true;
    // Stopping first keeps a repeated Initialize from leaving two check loops running.
    StopAllCoroutines();
    StartCoroutine(CheckForRewards());
    UpdateRewardUI();
}

engine::Routine DailyRewards::CheckForRewards() {
    for (;;) {
        // The check comes before the wait, so the panel's state is settled without first sitting
        // through a delay. The delay is read again each round, so a changed value applies from the
        // next wait.
        CheckOnce();
        co_await engine::WaitForSeconds{checkForRewardDelay};
    }
}

void DailyRewards::CheckOnce() {
    if (!engine().prefs().HasKey(keys::Reward_Claim_Datetime)) return ActivateReward();
    std::optional<LocalTime> claimed = claimTime();
    if (!claimed) return ActivateReward();
    LocalTime at = now(engine());
    if (*claimed > at) {
        // The clock was set back past the claim: counting from the stored date
        // could keep the reward away for days, so the claim counts from now.
        engine().log().warning(fmt::format(
            "Daily reward: the stored claim date \"{}\" is later than now; the clock was set back, so the next reward "
            "comes {} hours from now",
            claim_.text, nextRewardDelay));
        storeClaim(at);
        // Should the rewritten claim not parse back, the current time stands in for it, so the
        // lines below always have a claim to count from.
        claimed = claim_.time ? claim_.time : at;
    }
    // Fractions of an hour count: with a delay of 23, a claim 22 h 30 min old gives 22.5 and
    // waits, and one 23 h old is ready.
    elapsedHours = std::chrono::duration<float, std::ratio<3600>>(at - *claimed).count();
    if (elapsedHours < nextRewardDelay) DeactivateReward();
    else ActivateReward();
}

void DailyRewards::ScheduleTime() {
    // Before the first claim there is no target, so the label keeps the text it has.
    if (engine().prefs().GetString(keys::NextReward_Datetime).empty()) return;
    // A missing target becomes -1 ms, which countdownText shows as "00:00:00", the same as a
    // target already passed.
    milliseconds left = NextRewardTime ? std::chrono::duration_cast<milliseconds>(*NextRewardTime - now(engine()))
                                       : milliseconds{-1};
    timecounter = countdownText(left);
    if (engine::Text* t = Timer.get()) t->text = kTimerPrefix + timecounter;
}

void DailyRewards::tint(int index, bool ready) {
    DailyRewardButton* day = dayButton(index);
    if (!day) return;
    // dayButton returned a component, so the index is in range and this button is not null; that
    // is why b is used unchecked.
    const engine::Button* b = rewardsButton[static_cast<size_t>(index)].get();
    const engine::Color c = ready ? b->colors.normalColor : b->colors.disabledColor;
    if (auto* i = day->rewardIcon.get()) i->color = c;
    if (auto* t = day->rewardText.get()) t->color = c;
    if (auto* t = day->dayText.get()) t->color = c;
}

void DailyRewards::UpdateRewardUI() {
    for (size_t i = 0; i < rewardsButton.size(); ++i) {
        // At most one button can be pressed: the next day's, and only while a reward is ready.
        // Buttons before and after it get the disabled colour alike.
        const bool ready = isRewardReady && static_cast<int>(i) == nextRewardIndex;
        if (engine::Button* b = rewardsButton[i].get()) b->interactable = ready;
        tint(static_cast<int>(i), ready);
    }
}

// Runs at each check that finds a reward ready, not just at the change, so the panel is opened
// again each time. The flag is set first because UpdateRewardUI reads it.
void DailyRewards::ActivateReward() {
    isRewardReady = true;
    UpdateRewardUI();
    steps::setActive(remainingTimeObject, false);
    steps::setActive(claimButton, true);
    OpenDailyRewards();
}

// Swaps the claim button for the countdown but leaves the panel itself open or closed as it was.
void DailyRewards::DeactivateReward() {
    isRewardReady = false;
    UpdateRewardUI();
    steps::setActive(remainingTimeObject, true);
    steps::setActive(claimButton, false);
}

void DailyRewards::ClaimReward() {
    if (!isRewardReady) {
        engine().log().info("Daily reward: nothing to claim now");
        return;
    }
    checkIndex();
    DailyRewardButton* day = dayButton(nextRewardIndex);
    if (!day) {
        engine().log().error("DailyRewards: no day button to claim; nothing paid");
        return;
    }
    // The claim is stored before anything is paid, so the waiting period already runs when the
    // payment is made.
    storeClaim(now(engine()));
    if (engine::Button* b = rewardsButton[static_cast<size_t>(nextRewardIndex)].get()) b->interactable = false;
    tint(nextRewardIndex, false);
    if (CustomRewardMethods* pay = rewardMethods.get()) {
        switch (day->_reward) {
        case DailyRewardButton::_Reward::Cash: pay->GiveCashReward(); break;
        case DailyRewardButton::_Reward::Diamond: pay->GiveDiamondReward(); break;
        case DailyRewardButton::_Reward::Special: pay->GiveSpecialReward(); break;
        }
    } else {
        engine().log().error("DailyRewards: no rewardMethods; the reward is not paid");
    }
    // The index moves only now because CustomRewardMethods::pay looks up the day through it;
    // moving it earlier would pay the next day's amount. With seven days, 5 becomes 6 and 6 goes
    // back to 0. The result is stored so that Initialize resumes on that day.
    nextRewardIndex = nextRewardIndex >= static_cast<int>(rewardsButton.size()) - 1 ? 0 : nextRewardIndex + 1;
    engine().prefs().SetInt(keys::Next_Reward_Index, nextRewardIndex);
    isRewardReady = false;
    DeactivateReward();
}

}  // namespace carsim
