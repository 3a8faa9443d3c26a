/*
 * Runs a countdown of minutes and seconds and writes it to the HUD. OnEnable sets the start values
 * and clears the mission's box count; each Update shows that count, lets countDownTenths lower the
 * seconds, and borrows a minute when they run out. With no minute left it hides the display and
 * tells Gameplay_Handler that the destruction mission is completed.
 */
#include "missions/TimeManager.h"

#include <string>

#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"
#include "missions/DestructionMission.h"
#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(TimeManager)

void TimeManager::declare(engine::Class<TimeManager>& c) {
    c.field("TimerObject", &TimeManager::TimerObject)
        .field("minuteCount", &TimeManager::minuteCount)
        .field("secondCount", &TimeManager::secondCount)
        .field("milliCount", &TimeManager::milliCount)
        .field("BoxesDestroyed", &TimeManager::BoxesDestroyed)
        .field("secondBox", &TimeManager::secondBox)
        .field("minuteBox", &TimeManager::minuteBox)
        .field("timer", &TimeManager::timer)
        .field("Test", &TimeManager::Test);
}

namespace {

// "07", "10", "60": a leading 0 below ten.
std::string twoDigits(int n) {
    std::string digits = std::to_string(n);
    if (n < 10) digits.insert(digits.begin(), '0');
    return digits;
}

void show(const engine::Ref<engine::GameObject>& box, int n) {
    if (auto* go = box.get())
        if (auto* text = go->GetComponent<engine::Text>()) text->text = twoDigits(n);
}

}  // namespace

void TimeManager::OnEnable() {
    steps::setActive(TimerObject, true);
    timer = true;
    milliCount = 10;
    // One minute plus 60 seconds makes 120 counts: 60 under minute 1, then 60 under minute 0.
    minuteCount = 1;
    secondCount = 60;
    if (DestructionMission* mission = DestructionMission::instance.get()) mission->totalBoxesDestroyed = 0;
    // Replaces just the start values; the display, the running flag and the box reset above hold
    // for the test countdown too.
    if (Test) {
        milliCount = 10;
        minuteCount = 0;
        secondCount = 10;
    }
}

void TimeManager::Update() {
    const DestructionMission* mission = DestructionMission::instance.get();
    // Done before the timer check, so the box count stays current after the countdown has ended.
    if (auto* boxes = BoxesDestroyed.get()) boxes->text = twoDigits(mission ? mission->totalBoxesDestroyed : 0);
    if (!timer) return;
    // Counted as the fuel countdown counts, with a tolerance: summed in floats,
    // 1/60 s frames would make each 0.9 s second last a frame more, 110.1 s in all.
    steps::countDownTenths(milliCount, secondCount, engine().time().deltaTime());
    // Seconds show 60 down to 1 and never 00: 01:01 is followed by 00:60. At minute 0 there is
    // nothing to borrow, so the same step ends the mission.
    if (secondCount < 1) {
        if (minuteCount < 1) {
            // Cleared so that the next Update returns before counting, which keeps the completion
            // to one report per activation.
            timer = false;
            steps::setActive(TimerObject, false);
            if (Gameplay_Handler* gh = Gameplay_Handler::instance.get()) gh->DestructionMissionCompleted();
        }
        minuteCount -= 1;
        secondCount = 60;
    }
    show(secondBox, secondCount);
    show(minuteBox, minuteCount);
}

}  // namespace carsim
