/*
 * Ends a stunts course when the player's vehicle enters. If a StuntsManager_New exists, its branch
 * pays cash and may unlock the next course; otherwise the free-roam branch runs, which pays and
 * unlocks nothing here. In both, a coroutine freezes the vehicle after 0.5 s and shows the result
 * 1 s later.
 */
#include "missions/FinishPoint_Parkour.h"

#include "core/PrefKeys.h"
#include "core/Totals.h"
#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"
#include "missions/StuntsManager_New.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"

namespace carsim {

using namespace steps;

CARSIM_REGISTER(FinishPoint_Parkour)

void FinishPoint_Parkour::declare(engine::Class<FinishPoint_Parkour>& c) {
    c.field("is_add", &FinishPoint_Parkour::is_add);
}

// Overwrites whatever value the scene data gave the field, so the first finish after Start pays.
void FinishPoint_Parkour::Start() { is_add = true; }

// Overlaps from before a switch-off get no exit; left in the list, they would make the next entry
// look like a repeat.
void FinishPoint_Parkour::OnEnable() { inside_.clear(); }

void FinishPoint_Parkour::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag("Player")) inside_.exit(other);
}

void FinishPoint_Parkour::OnTriggerEnter(engine::Collider& other) {
    // The tag test comes first, so only player colliders are counted, matching the test in
    // OnTriggerExit.
    if (!other.CompareTag("Player") || !inside_.enter(other)) return;
    engine::Engine& e = engine();
    if (StuntsManager_New* stunts = StuntsManager_New::instance.get()) {
        play(stunts->FinishPoint);
        setActive(stunts->MobileControls, false);
        setCameraMode(e, vehicle::CameraMode::Intro);
        // Driving out and back in is a new entry and repeats the finish, but the cash is paid
        // once.
        if (is_add) {
            addToTotal(e, keys::TotalCash, kReward);
            is_add = false;
        }
        StartCoroutine(delay());
        return;
    }
    // Free roam: only while the course runs as a mission.
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    if (!gh || !gh->StuntsMissionActive) return;
    play(gh->FinishPoint);
    setActive(gh->MobileControls, false);
    setCameraMode(e, vehicle::CameraMode::Intro);
    StartCoroutine(freeRoamDelay());
}

// The half second lets the vehicle roll on past the line before it is made kinematic.
engine::Routine FinishPoint_Parkour::delay() {
    co_await engine::WaitForSeconds{0.5f};
    StuntsManager_New* stunts = StuntsManager_New::instance.get();
    if (!stunts) co_return;
    setKinematic(stunts->CurrentVehicle, true);
    co_await engine::WaitForSeconds{1.0f};
    // Fetched again after each wait, since the pointer from before may no longer be valid.
    if (!(stunts = StuntsManager_New::instance.get())) co_return;
    engine::Engine& e = engine();
    if (AdsManager* ads = adsOrLog(e)) ads->_ShowVideoAd();
    play(stunts->MissionComplete);
    if (stunts->IsStunts) {
        setActive(stunts->RandomMissionStuntsComplete, true);
    } else {
        // The course actually played: a stored choice out of range played course 0.
        engine::PrefStore& prefs = e.prefs();
        const int unlocked = prefs.GetInt(keys::UnlockedStuntsMissions);
        // Only finishing the newest unlocked course advances the value: with 3 stored, course 3
        // stores 4, while replaying course 1 leaves 3.
        if (stunts->playedCourse() == unlocked) prefs.SetInt(keys::UnlockedStuntsMissions, unlocked + 1);
        setActive(stunts->CompleteScreen, true);
    }
    stop(stunts->GameplayMusic);
}

engine::Routine FinishPoint_Parkour::freeRoamDelay() {
    co_await engine::WaitForSeconds{0.5f};
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    // Checked after both waits, so a mission that ended meanwhile neither freezes the vehicle nor
    // opens the panel.
    if (!gh || !gh->StuntsMissionActive) co_return;
    setKinematic(gh->CurrentVehicle, true);
    co_await engine::WaitForSeconds{1.0f};
    if (!(gh = Gameplay_Handler::instance.get()) || !gh->StuntsMissionActive) co_return;
    play(gh->MissionComplete);
    stop(gh->GameplayMusic);
    setActive(gh->ParkourMissionCompletePanel, true);
}

}  // namespace carsim
