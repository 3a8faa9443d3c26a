// The free-roam offer of the stunts scene: the offer jingle plays on entry,
// the offer panel shows on every physics step while the player stays inside
// (so it comes back after another panel hid it), and both go on leaving.
#pragma once

#include "missions/BodiesInside.h"
#include "platform/engine/behaviour.h"

namespace carsim {

class Stunts_trigger : public engine::Behaviour {
    CARSIM_COMPONENT(Stunts_trigger, engine::Behaviour)

public:
    static void declare(engine::Class<Stunts_trigger>& c);
    Stunts_trigger() = default;
    Stunts_trigger(const Stunts_trigger&) = default;

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    BodiesInside inside_;  // the jingle starts and stops once per vehicle
};

}  // namespace carsim
