// The sky dome drifting about its own z axis at `speed` degrees per second
// of game time.
#pragma once

#include "missions/ambience.h"
#include "platform/engine/behaviour.h"

namespace carsim {

class SkyRotate : public engine::Behaviour {
    CARSIM_COMPONENT(SkyRotate, engine::Behaviour)

public:
    static void declare(engine::Class<SkyRotate>& c);
    SkyRotate() = default;
    SkyRotate(const SkyRotate&) = default;

    float speed = 0.0f;  // degrees per second

    void Update() override;

private:
    ambience::FrameClock clock_;
};

}  // namespace carsim
