// A turning obstacle: every physics step the object turns `speed` degrees
// per second about one world axis, the first of x, y, z that is set; with
// none set it stands still.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class ContinuousRotation : public engine::Behaviour {
    CARSIM_COMPONENT(ContinuousRotation, engine::Behaviour)

public:
    static void declare(engine::Class<ContinuousRotation>& c);
    ContinuousRotation() = default;
    ContinuousRotation(const ContinuousRotation&) = default;

    float speed = 0.0f;  // degrees per second; negative turns the other way
    bool x = false, y = false, z = false;

    void FixedUpdate() override;
};

}  // namespace carsim
