// What the two pedestrian kinds share: reached by the player's vehicle at
// 20 km/h or more, a pedestrian screams where it stands.
#pragma once

#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim::pedestrian {

inline constexpr int kScreamSpeed = 20;  // km/h on the dashboard

// `speed` takes the dashboard speed; `voice` is the controller's male or
// female voice operation (one line at a time, on StreetFx moved here).
inline void reached(engine::Behaviour& self, engine::Collider& other, int& speed, void (Gameplay_Handler::*voice)()) {
    if (!other.CompareTag("Player")) return;
    speed = steps::dashboardSpeed(self.engine());
    if (speed < kScreamSpeed) return;
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    if (auto* fx = gh->StreetFx.get()) fx->transform().setPosition(self.transform().position());
    (gh->*voice)();
}

}  // namespace carsim::pedestrian
