#include "missions/ParkingManager.h"

#include <string>

#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(ParkingManager)

void ParkingManager::declare(engine::Class<ParkingManager>& c) { c.field("Missions", &ParkingManager::Missions); }

void ParkingManager::OnEnable() {
    engine::Engine& e = engine();
    if (Missions.empty()) {
        e.log().error("ParkingManager on '" + gameObject()->path() + "': Missions is empty; no parking mission shown");
        return;
    }
    const int count = static_cast<int>(Missions.size());
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    int index = 0;
    if (gh && gh->isParkingLevel) {
        index = steps::playedParkingLevel(e, "ParkingManager");
        if (index >= count) {
            // Scene data with fewer missions than levels; validation of the shipped scenes catches it.
            e.log().error("ParkingManager on '" + gameObject()->path() + "': parking level " + std::to_string(index) +
                          " has no mission among the " + std::to_string(count) + "; playing mission 0");
            index = 0;
        }
    } else {
        index = e.random().Range(0, count);
    }
    // A mission left on by an earlier free-roam challenge would keep its bay
    // (already completed) on screen beside the new one.
    for (int i = 0; i < count; ++i)
        if (i != index)
            if (auto* m = Missions[static_cast<size_t>(i)].get()) m->SetActive(false);
    engine::GameObject* chosen = Missions[static_cast<size_t>(index)].get();
    if (!chosen) {
        e.log().error("ParkingManager: parking mission " + std::to_string(index) + " is missing");
        return;
    }
    chosen->SetActive(true);
}

}  // namespace carsim
