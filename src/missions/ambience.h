// What the world's ambience behaviours share: the physics layers the scenes
// use, the player's vehicle as the things that face it find it, and the
// clock as the things that move every frame read it.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/engine.h"

namespace engine {
class Transform;
}

namespace carsim::ambience {

// Physics layers with a fixed meaning in every scene.
inline constexpr int kTrafficVehiclesLayer = 8;
inline constexpr int kPedestriansLayer = 12;
inline constexpr int kBoundariesLayer = 13;  // invisible walls that keep the player's car in the world

// The transform of the gameplay controller's current vehicle; null while
// there is no controller or no vehicle (before it spawns, in a parking level).
engine::Transform* currentVehicle();

// The engine's clock, looked up once by a behaviour that reads it every
// frame: through its object and scene it would cost each of thousands of
// turning parts a trip to memory it has no other use for. A copy looks it up
// afresh.
class FrameClock {
public:
    FrameClock() = default;
    FrameClock(const FrameClock&) {}
    FrameClock& operator=(const FrameClock&) { return *this; }

    const engine::Time& of(const engine::Component& c) {
        if (!time_) time_ = &c.engine().time();
        return *time_;
    }

private:
    const engine::Time* time_ = nullptr;
};

}  // namespace carsim::ambience
