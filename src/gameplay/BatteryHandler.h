// The fuel countdown of a gameplay scene: while the player drives, the
// display gauge of the gameplay controller loses one unit every six ticks;
// on the first unit boundary at which the gauge is already empty the run
// fails with the out-of-fuel panel.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class BatteryHandler : public engine::Behaviour {
    CARSIM_COMPONENT(BatteryHandler, engine::Behaviour)

public:
    static void declare(engine::Class<BatteryHandler>& c);
    BatteryHandler() = default;
    BatteryHandler(const BatteryHandler&) = default;

    // The countdown of the current gameplay scene; set on wake.
    static engine::Ref<BatteryHandler> instance;

    int secondCount = 6;      // ticks left until the next unit is used
    float milliCount = 10.0f;  // tenths of a second left in the current tick

    // Back to a fresh countdown: the next unit goes after 5.5 s of driving.
    void DefaultFuelValues();
    // Out of fuel: the failure panel, time stopped, all audio paused.
    void LevelFailed();

    void Awake() override;
    void Update() override;

private:
    bool reportedNoGauge_ = false;  // a scene without a fuel gauge is said once, not every unit
};

}  // namespace carsim
