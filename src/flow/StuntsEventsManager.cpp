/*
 * Binds the shared mission list functions to the stunts unlock key and the stunts scene. The locks
 * are recomputed from the stored count on Start and on each call of UpdateStuntsEventsUI, so
 * nothing about them is kept here. SelectStuntsEvent writes three keys and then leaves.
 */
#include "flow/StuntsEventsManager.h"

#include "core/PrefKeys.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"

namespace carsim {

CARSIM_REGISTER(StuntsEventsManager)

void StuntsEventsManager::declare(engine::Class<StuntsEventsManager>& c) {
    c.field("missions", &StuntsEventsManager::missions)
        .op("UpdateStuntsEventsUI", &StuntsEventsManager::UpdateStuntsEventsUI)
        .op("SelectStuntsEvent", &StuntsEventsManager::SelectStuntsEvent)
        .op("PlayBtnAnimations", &StuntsEventsManager::PlayBtnAnimations);
}

void StuntsEventsManager::Start() { UpdateStuntsEventsUI(); }

void StuntsEventsManager::UpdateStuntsEventsUI() {
    missionlist::showLocks(missions, missionlist::unlockedUpTo(engine(), keys::UnlockedStuntsMissions, "StuntsEventsManager"));
}

void StuntsEventsManager::PlayBtnAnimations() { missionlist::restartAnimations(missions); }

void StuntsEventsManager::validate(std::vector<std::string>& problems) const { missionlist::validate(missions, problems); }

void StuntsEventsManager::SelectStuntsEvent(int index) {
    engine::PrefStore& prefs = engine().prefs();
    // 0: the stunts scene runs the chosen course rather than a random one.
    prefs.SetInt(keys::EnableStunts, 0);
    prefs.SetInt(keys::mmmain, 0);
    // The index is the entry's position in missions, counted from 0, the same numbering showLocks
    // uses. It must be stored before leaveFor, which passes on the scene name alone.
    prefs.SetInt(keys::SelectedStuntMission, index);
    missionlist::leaveFor(engine(), "Gameplay_Stunts", "StuntsEventsManager");
}

}  // namespace carsim
