// What the scenery switches share: a trigger volume that switches one object
// on when the player's vehicle enters and off when it leaves. A vehicle
// counts once however many "Player" colliders it has, so its cabin leaving
// before its body does not switch early. Other volumes that hold the same
// object are not consulted: leaving this one switches it off.
//
// A volume switched off with the vehicle inside (its whole area's scenery
// going off as the car drives or is moved away) cannot see the vehicle
// leave, so it switches its object off then; otherwise the object would stay
// on wherever the car comes back.
#pragma once

#include "missions/BodiesInside.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace carsim {

class ProximitySwitch : public engine::Behaviour {
    CARSIM_COMPONENT(ProximitySwitch, engine::Behaviour)

public:
    ProximitySwitch() = default;
    ProximitySwitch(const ProximitySwitch&) = default;

    // A volume switched on finds what is inside it afresh.
    void OnEnable() override { inside_.clear(); }
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    // The object this volume switches (its own field, by its own name).
    virtual const engine::Ref<engine::GameObject>& switched() const = 0;

private:
    BodiesInside inside_;  // copies start empty
};

}  // namespace carsim
