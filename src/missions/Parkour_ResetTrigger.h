// A fall zone of a stunts course in the stunts scene: the player's vehicle
// entering it ends the run, frozen and silent behind the failed panel, whose
// buttons restart the course or go home. Free roam has no stunts controller
// and falls are caught by its own reset volumes, so there it does nothing.
#pragma once

#include "missions/BodiesInside.h"
#include "platform/engine/behaviour.h"

namespace carsim {

class Parkour_ResetTrigger : public engine::Behaviour {
    CARSIM_COMPONENT(Parkour_ResetTrigger, engine::Behaviour)

public:
    static void declare(engine::Class<Parkour_ResetTrigger>& c);
    Parkour_ResetTrigger() = default;
    Parkour_ResetTrigger(const Parkour_ResetTrigger&) = default;

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    // Once per vehicle: the cabin dropping in after the body, while the
    // restart's loading screen runs, must not freeze the game again.
    BodiesInside inside_;
};

}  // namespace carsim
