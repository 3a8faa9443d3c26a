// What the benchmarks of the shipped free-roam scene share: the 22 parking
// levels held inactive beside the scene, and the player driving at speed.
#pragma once

#include <string>

#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_loader.h"
#include "shipped_data.h"

namespace benchdriving {

inline void addParkingLevels(engine::Engine& e) {
    engine::GameObject* levels = e.CreateGameObject("ParkingLevels");
    levels->SetActive(false);
    for (int i = 0; i < 22; ++i)
        if (const engine::GameObject* t = e.templates().find("ParkingLevel_" + std::to_string(i)))
            e.Instantiate(*t, &levels->transform());
}

// Starts the loaded scene and drives for five seconds at full throttle on a
// steady curve, which keeps the car at speed; the controller, or null when
// the scene has none or no vehicle.
inline carsim::Gameplay_Handler* startDriving(engine::Engine& e) {
    e.runFrames(2);
    carsim::Gameplay_Handler* gh = carsim::Gameplay_Handler::instance.get();
    if (!gh || !gh->CurrentVehicle) return nullptr;
    gh->Drive();
    e.input().queueAxis("Vertical", 1);
    e.input().queueAxis("Horizontal", 0.6f);
    e.runFrames(300);
    return gh;
}

}  // namespace benchdriving
