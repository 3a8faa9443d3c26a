// The taxi drop-off: while it is shown the HUD shows the distance to it;
// driving in ends the ride: the vehicle stops, 500 cash are paid once, the
// completion panel shows and the success music follows two seconds later.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"

namespace carsim {

class Dropout_Trigger : public engine::Behaviour {
    CARSIM_COMPONENT(Dropout_Trigger, engine::Behaviour)

public:
    static void declare(engine::Class<Dropout_Trigger>& c);
    Dropout_Trigger() = default;
    Dropout_Trigger(const Dropout_Trigger&) = default;

    static constexpr int kReward = 500;

    // The HUD's destination label follows this object.
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    // Game time; ends unplayed when the drop-off goes off first.
    engine::Routine DelayMusic();
    engine::Fresh<bool> paid_;  // this showing of the drop-off has paid
};

}  // namespace carsim
