// The destruction countdown on the HUD (the controller's DestructionTimer):
// each time its object becomes active it starts at 01:60 (00:10 with Test)
// and resets the mission's box counter; at zero it ends the mission. Every
// frame it shows the boxes destroyed as two digits.
//
// The first second lasts 1 s of game time and every later one 0.9 s, so the
// normal countdown reaches zero after 1 + 119 x 0.9 = 108.1 s, the test one
// after 9.1 s. It stops while the game is paused.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class TimeManager : public engine::Behaviour {
    CARSIM_COMPONENT(TimeManager, engine::Behaviour)

public:
    static void declare(engine::Class<TimeManager>& c);
    TimeManager() = default;
    TimeManager(const TimeManager&) = default;

    engine::Ref<engine::GameObject> TimerObject;  // the countdown display; hidden at zero
    int minuteCount = 0;
    int secondCount = 0;
    float milliCount = 0;                    // tenths left of the current second
    engine::Ref<engine::Text> BoxesDestroyed;  // "00", "09", "10" ...
    engine::Ref<engine::GameObject> secondBox;  // carries a Text
    engine::Ref<engine::GameObject> minuteBox;  // carries a Text
    bool timer = false;                      // the countdown is running
    bool Test = false;                       // a 10-second countdown (set per scene)

    void OnEnable() override;
    void Update() override;
};

}  // namespace carsim
