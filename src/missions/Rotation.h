// A turning part that steps a fixed angle every frame (a radar dish, a
// lighthouse lamp): `rotation` degrees per frame, not scaled by time, so it
// also turns while the game is paused. It turns about the first axis whose
// flag is set, in the order x, y, z, of the object itself when
// `LocalRotation`, else of the world; with no flag set it stands still.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class Rotation : public engine::Behaviour {
    CARSIM_COMPONENT(Rotation, engine::Behaviour)

public:
    static void declare(engine::Class<Rotation>& c);
    Rotation() = default;
    Rotation(const Rotation&) = default;

    float rotation = 0.0f;  // degrees per frame
    bool LocalRotation = false;
    bool x = false, y = false, z = false;

    void Update() override;
};

}  // namespace carsim
