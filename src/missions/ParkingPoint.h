// The taxi pick-up bay: staying in it fills the pick-up bar on the HUD by
// 0.007 per physics step (full after 143 steps); a full bar stops the
// vehicle, hides the controls and calls the passenger. Leaving empties it,
// and so does the bay going off with the car inside (the passenger boarding
// early), which sends no leave event.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class ParkingPoint : public engine::Behaviour {
    CARSIM_COMPONENT(ParkingPoint, engine::Behaviour)

public:
    static void declare(engine::Class<ParkingPoint>& c);
    ParkingPoint() = default;
    ParkingPoint(const ParkingPoint&) = default;

    static constexpr float kFillPerStep = 0.007f;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDisable() override;

private:
    void emptyBar();
    engine::Fresh<bool> occupied_;  // the player's vehicle is in the bay: a copy starts empty
};

}  // namespace carsim
