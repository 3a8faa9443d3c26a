// Turns its object to look at the player's vehicle every frame (a
// searchlight, a camera on a mast), with the world forward axis (0, 0, 1) as
// the up hint. The vehicle is the gameplay controller's current one; until
// there is one (it is created when the controller starts, which may come after
// this object's start) the object keeps still and looks it up again each frame.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/transform.h"

namespace carsim {

class Lookat : public engine::Behaviour {
    CARSIM_COMPONENT(Lookat, engine::Behaviour)

public:
    static void declare(engine::Class<Lookat>& c);
    Lookat() = default;
    Lookat(const Lookat&) = default;

    engine::Ref<engine::Transform> player;

    void Start() override;
    void Update() override;
};

}  // namespace carsim
