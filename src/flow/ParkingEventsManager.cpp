/*
 * Binds the shared mission list functions to the parking unlock key and the city scene. Start and
 * UpdateStuntsEventsUI take the same path: read the stored count, then set every lock from it.
 * SelectParkingEvent hands the choice over through the preferences.
 */
#include "flow/ParkingEventsManager.h"

#include "core/PrefKeys.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"

namespace carsim {

CARSIM_REGISTER(ParkingEventsManager)

void ParkingEventsManager::declare(engine::Class<ParkingEventsManager>& c) {
    c.field("missions", &ParkingEventsManager::missions)
        .op("UpdateStuntsEventsUI", &ParkingEventsManager::UpdateStuntsEventsUI)
        .op("SelectParkingEvent", &ParkingEventsManager::SelectParkingEvent)
        .op("PlayBtnAnimations", &ParkingEventsManager::PlayBtnAnimations);
}

void ParkingEventsManager::Start() { UpdateStuntsEventsUI(); }

void ParkingEventsManager::UpdateStuntsEventsUI() {
    missionlist::showLocks(missions, missionlist::unlockedUpTo(engine(), keys::UnlockedParkingMissions, "ParkingEventsManager"));
}

void ParkingEventsManager::PlayBtnAnimations() { missionlist::restartAnimations(missions); }

void ParkingEventsManager::validate(std::vector<std::string>& problems) const { missionlist::validate(missions, problems); }

void ParkingEventsManager::SelectParkingEvent(int index) {
    engine::PrefStore& prefs = engine().prefs();
    // leaveFor is given a scene name but no mission, so both keys have to be written before the
    // load is requested.
    prefs.SetInt(keys::mmmain, 0);
    prefs.SetInt(keys::SelectedParkingMission, index);
    missionlist::leaveFor(engine(), "Gameplay_City", "ParkingEventsManager");
}

}  // namespace carsim
