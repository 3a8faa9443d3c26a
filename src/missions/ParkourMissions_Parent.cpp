/*
 * Switches on one course from a list, picked by an index that is read at the moment of the call
 * and so must be set beforehand. A bad index falls back to the first course, while an empty list
 * or a missing object is logged and shows nothing.
 */
#include "missions/ParkourMissions_Parent.h"

#include <string>

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(ParkourMissions_Parent)

engine::Ref<ParkourMissions_Parent> ParkourMissions_Parent::instance;

void ParkourMissions_Parent::declare(engine::Class<ParkourMissions_Parent>& c) {
    c.field("ParkourMissions", &ParkourMissions_Parent::ParkourMissions)
        .field("CurrentParkourMission_index", &ParkourMissions_Parent::CurrentParkourMission_index)
        .op("ShowParkourMission", &ParkourMissions_Parent::ShowParkourMission);
}

void ParkourMissions_Parent::Start() { instance = this; }

void ParkourMissions_Parent::ShowParkourMission() {
    engine::Engine& e = engine();
    const int count = static_cast<int>(ParkourMissions.size());
    // Tested before the index, because the fallback to course 0 needs at least one entry.
    if (count == 0) {
        e.log().error("ParkourMissions_Parent on '" + gameObject()->path() + "': ParkourMissions is empty; no course shown");
        return;
    }
    int i = CurrentParkourMission_index;
    if (i < 0 || i >= count) {
        e.log().warning("ParkourMissions_Parent: course " + std::to_string(i) + " is not one of the " +
                        std::to_string(count) + " courses; showing course 0");
        // With 3 courses, 0 to 2 pass, and -1 or 3 becomes 0. Only the local copy changes; the
        // field keeps its value and warns again next time.
        i = 0;
    }
    engine::GameObject* course = ParkourMissions[static_cast<size_t>(i)].get();
    if (!course) {
        e.log().error("ParkourMissions_Parent: course " + std::to_string(i) + " is missing");
        return;
    }
    course->SetActive(true);
}

}  // namespace carsim
