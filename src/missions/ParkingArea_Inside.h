// The volume that covers a parking bay. isTrue follows the player's
// enter and leave events; it is a plain flag, not a count of bodies.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class ParkingArea_Inside : public engine::Behaviour {
    CARSIM_COMPONENT(ParkingArea_Inside, engine::Behaviour)

public:
    static void declare(engine::Class<ParkingArea_Inside>& c);
    ParkingArea_Inside() = default;
    ParkingArea_Inside(const ParkingArea_Inside&) = default;

    bool isTrue = false;  // a body tagged "Player" entered and has not left since

    // A volume switched off loses its overlaps without leave events and
    // reports them afresh when it comes back, so the flag starts false again.
    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace carsim
