// Animated water: a flip-book of textures on the object's own material. A
// repeating timer, started with the scene, steps `counter` at once and then
// every 1 / fps seconds of game time, wrapping after the last texture; every
// frame the material shows the texture at `counter` (and, with NormalMapOn,
// the normal map at the same index as its "_BumpMap"). The material is the
// object's own instance, which nothing else writes, so it is written when
// the index shown changes. The timer stands still while the water is
// switched off and goes on where it was.
#pragma once

#include <string>
#include <vector>

#include "missions/ambience.h"
#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"

namespace carsim {

class WaterAnim2 : public engine::Behaviour {
    CARSIM_COMPONENT(WaterAnim2, engine::Behaviour)

    // Runtime only: a copy starts its own timer and finds its own material.
    // First, with the two numbers below: every frame reads just these, in
    // one cache line, while the texture lists wait for the next step.
    struct Timer {
        double sinceStep = 0;  // game seconds since the last step
        double period = 1;     // seconds per step
        int shown = -1;        // the index the material shows
        engine::Material* material = nullptr;
        // The material's two texture slots, found once: map entries stay
        // where they are, and this object's own instance keeps both.
        engine::Texture** mainSlot = nullptr;
        engine::Texture** bumpSlot = nullptr;
    };
    engine::Fresh<Timer> timer_;
    ambience::FrameClock clock_;

public:
    static void declare(engine::Class<WaterAnim2>& c);
    WaterAnim2() = default;
    WaterAnim2(const WaterAnim2&) = default;

    int fps = 0;      // steps per second; below 1 plays at 1 (logged)
    int counter = 0;  // the texture shown
    std::vector<engine::Texture*> Textures;
    std::vector<engine::Texture*> NormalTextures;  // at least as many as Textures when NormalMapOn
    bool NormalMapOn = false;

    void Start() override;
    void Update() override;
    // One step of the flip-book; called by the timer.
    void Increment();

    void validate(std::vector<std::string>& problems) const override;
};

}  // namespace carsim
