// A dock crane's jib slewing about its own vertical (y) axis at `speed`
// degrees per second of game time.
#pragma once

#include "missions/ambience.h"
#include "platform/engine/behaviour.h"

namespace carsim {

class CraneRotate : public engine::Behaviour {
    CARSIM_COMPONENT(CraneRotate, engine::Behaviour)

public:
    static void declare(engine::Class<CraneRotate>& c);
    CraneRotate() = default;
    CraneRotate(const CraneRotate&) = default;

    float speed = 0.0f;  // degrees per second

    void Update() override;

private:
    ambience::FrameClock clock_;
};

}  // namespace carsim
