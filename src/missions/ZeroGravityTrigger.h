// A zero-gravity zone of free roam: inside it the player's vehicle floats
// (gravity off on its body), the zone's hum plays and the scene's path mover
// sets off; leaving it brings gravity back with a landing sound.
#pragma once

#include "missions/BodiesInside.h"
#include "platform/engine/behaviour.h"

namespace carsim {

class ZeroGravityTrigger : public engine::Behaviour {
    CARSIM_COMPONENT(ZeroGravityTrigger, engine::Behaviour)

public:
    static void declare(engine::Class<ZeroGravityTrigger>& c);
    ZeroGravityTrigger() = default;
    ZeroGravityTrigger(const ZeroGravityTrigger&) = default;

    void OnEnable() override;
    // Switched off with the vehicle inside (the free-roam content goes off
    // for a parking challenge), the zone lets go of it as if it had left.
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    // Gravity comes back only when the whole vehicle is out, not when its
    // cabin leaves before its body.
    BodiesInside inside_;
};

}  // namespace carsim
