// A swinging hammer: the object swings about the world forward axis between
// -70 and +70 degrees, sin(timer) x 70, one full swing every 2 pi seconds of
// game time. The starting timer sets the phase: 0 starts upright and swings
// first toward +70.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"

namespace carsim {

class HammerScript : public engine::Behaviour {
    CARSIM_COMPONENT(HammerScript, engine::Behaviour)

public:
    static void declare(engine::Class<HammerScript>& c);
    HammerScript() = default;
    HammerScript(const HammerScript&) = default;

    static constexpr float kAmplitude = 70.0f;  // degrees either side

    float timer = 0.0f;  // seconds; advances with game time

    void Start() override;

private:
    engine::Routine swing();
};

}  // namespace carsim
