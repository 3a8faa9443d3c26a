// What the world's ambience behaviours share: the physics layers the scenes
// use, and the player's vehicle as the things that face it find it.
#pragma once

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

}  // namespace carsim::ambience
