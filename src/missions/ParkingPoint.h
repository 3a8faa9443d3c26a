// The taxi pick-up bay: staying in it fills the pick-up bar on the HUD by
// 0.007 per physics step (full after 143 steps); a full bar stops the
// vehicle, hides the controls and calls the passenger. Leaving empties it.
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
};

}  // namespace carsim
