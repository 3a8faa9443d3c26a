// One of the four border volumes around a parking bay. isTrue follows the player's
// enter and leave events; it is a plain flag, not a count of bodies.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class ParkingArea_OutSide : public engine::Behaviour {
    CARSIM_COMPONENT(ParkingArea_OutSide, engine::Behaviour)

public:
    static void declare(engine::Class<ParkingArea_OutSide>& c);
    ParkingArea_OutSide() = default;
    ParkingArea_OutSide(const ParkingArea_OutSide&) = default;

    bool isTrue = false;  // a body tagged "Player" entered and has not left since

    // A volume switched off loses its overlaps without leave events and
    // reports them afresh when it comes back, so the flag starts false again.
    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace carsim
