/*
 * Picks one mission object from a list by index and activates it. The index must be written before
 * ShowDestructionMission is called, since it is read only there. An empty list or an empty entry
 * is logged as an error and shows nothing.
 */
#include "missions/DestructionMission_Parent.h"

#include <string>

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(DestructionMission_Parent)

engine::Ref<DestructionMission_Parent> DestructionMission_Parent::instance;

void DestructionMission_Parent::declare(engine::Class<DestructionMission_Parent>& c) {
    c.field("DestructionMissions", &DestructionMission_Parent::DestructionMissions)
        .field("CurrentDestructionMission_index", &DestructionMission_Parent::CurrentDestructionMission_index)
        .op("ShowDestructionMission", &DestructionMission_Parent::ShowDestructionMission);
}

// Other code can reach this object through instance only after Start has run.
void DestructionMission_Parent::Start() { instance = this; }

void DestructionMission_Parent::ShowDestructionMission() {
    engine::Engine& e = engine();
    const int count = static_cast<int>(DestructionMissions.size());
    if (count == 0) {
        e.log().error("DestructionMission_Parent on '" + gameObject()->path() +
                      "': DestructionMissions is empty; no destruction mission shown");
        return;
    }
    int i = CurrentDestructionMission_index;
    // With three missions, -1 and 3 both fall back to 0. Only the local copy changes; the field
    // keeps the bad index.
    if (i < 0 || i >= count) {
        e.log().warning("DestructionMission_Parent: mission index " + std::to_string(i) + " is not one of the " +
                        std::to_string(count) + " destruction missions; showing mission 0");
        i = 0;
    }
    engine::GameObject* mission = DestructionMissions[static_cast<size_t>(i)].get();
    if (!mission) {
        e.log().error("DestructionMission_Parent: destruction mission " + std::to_string(i) + " is missing");
        return;
    }
    // Activation runs DestructionMission::OnEnable, which sets the current mission and restores
    // its boxes.
    mission->SetActive(true);
}

}  // namespace carsim
