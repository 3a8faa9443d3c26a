/*
 * Picks one entry of Missions when the scene starts, switches the others off, then serves the
 * buttons of the stunt screens. Awake reads the kind of run from the store before Start chooses
 * the course, and the chosen index is kept in played_, from which NextBtn steps on. A numbered
 * choice passes from one scene load to the next through the stored SelectedStuntMission: NextBtn
 * writes it and reloads, and the next Start reads it.
 */
#include "missions/StuntsManager_New.h"

#include <string>

#include "core/AudioPause.h"
#include "core/PrefKeys.h"
#include "core/Totals.h"
#include "core/steps.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"

namespace carsim {

using namespace steps;

CARSIM_REGISTER(StuntsManager_New)

engine::Ref<StuntsManager_New> StuntsManager_New::instance;

void StuntsManager_New::declare(engine::Class<StuntsManager_New>& c) {
    c.field("PlayerCars", &StuntsManager_New::PlayerCars)
        .field("Missions", &StuntsManager_New::Missions)
        .field("CurrentVehicle", &StuntsManager_New::CurrentVehicle)
        .field("PauseScreen", &StuntsManager_New::PauseScreen)
        .field("FailedScreen", &StuntsManager_New::FailedScreen)
        .field("CompleteScreen", &StuntsManager_New::CompleteScreen)
        .field("RandomMissionStuntsComplete", &StuntsManager_New::RandomMissionStuntsComplete)
        .field("randomstuntsfailedpanel", &StuntsManager_New::randomstuntsfailedpanel)
        .field("MobileControls", &StuntsManager_New::MobileControls)
        .field("Cash_Text", &StuntsManager_New::Cash_Text)
        .field("Diamond_Text", &StuntsManager_New::Diamond_Text)
        .field("FinishPoint", &StuntsManager_New::FinishPoint)
        .field("MissionComplete", &StuntsManager_New::MissionComplete)
        .field("GameplayMusic", &StuntsManager_New::GameplayMusic)
        .field("IsStunts", &StuntsManager_New::IsStunts)
        .op("PauseBtn", &StuntsManager_New::PauseBtn)
        .op("ResumeBtn", &StuntsManager_New::ResumeBtn)
        .op("HomeBtn", &StuntsManager_New::HomeBtn)
        .op("RestartBtn", &StuntsManager_New::RestartBtn)
        .op("NextBtn", &StuntsManager_New::NextBtn)
        .op("stuntsComplete_continue", &StuntsManager_New::stuntsComplete_continue);
}

// Replaces whatever the field held before; a stored value other than 1 means a numbered course.
void StuntsManager_New::Awake() { IsStunts = engine().prefs().GetInt(keys::EnableStunts) == 1; }

void StuntsManager_New::Start() {
    engine::Engine& e = engine();
    // Set before a course is activated below, because the course reads this object's fields
    // through `instance`.
    instance = this;
    const int count = static_cast<int>(Missions.size());
    if (count == 0) {
        e.log().error("StuntsManager_New on '" + gameObject()->path() + "': Missions is empty; no course to play");
    } else {
        int i = 0;
        if (IsStunts) {
            // The result indexes Missions directly, so the upper bound has to be exclusive: with 5
            // courses the draw is 0 to 4.
            i = e.random().Range(0, count);
        } else {
            const int stored = e.prefs().GetInt(keys::SelectedStuntMission);
            // Checked before it is used as an index: with 10 courses a stored 9 is kept, while 10
            // or -1 becomes 0.
            i = stored;
            if (i < 0 || i >= count) {
                // The stored choice stays: the list may offer more courses than this scene has.
                e.log().warning("StuntsManager_New: stored SelectedStuntMission " + std::to_string(stored) +
                                " is not one of the " + std::to_string(count) + " courses; playing course 0");
                i = 0;
            }
        }
        // Recorded before the course is activated, so playedCourse() already answers for code that
        // runs while the course wakes. With an empty Missions it stays at -1.
        played_.index = i;
        // One course at a time: another left on in the scene data would make a second vehicle.
        for (int k = 0; k < count; ++k)
            if (k != i) setActive(Missions[static_cast<size_t>(k)], false);
        // The other courses are already off here, so a missing entry leaves the scene with no
        // course running.
        if (engine::GameObject* course = Missions[static_cast<size_t>(i)].get())
            course->SetActive(true);  // the course creates the player's vehicle at its start
        else
            e.log().error("StuntsManager_New: course " + std::to_string(i) + " is missing");
    }
    bool warned = false;
    if (auto* t = Cash_Text.get()) t->text = displayTotalText(e, keys::TotalCash, warned);
    warned = false;
    if (auto* t = Diamond_Text.get()) t->text = displayTotalText(e, keys::TotalDiamond, warned);
    if (AdsManager* ads = adsOrLog(e)) ads->_DestroyCustomBannerAd();
}

void StuntsManager_New::PauseBtn() {
    engine::Engine& e = engine();
    // Time and audio are two separate switches; leaving the pause has to undo both.
    e.time().setTimeScale(0);
    e.audio().setPause(true);
    setActive(PauseScreen, true);
    setActive(MobileControls, false);
}

void StuntsManager_New::ResumeBtn() {
    engine::Engine& e = engine();
    e.time().setTimeScale(1);
    // Not a plain setPause(false): the player's setting has a say in whether the sound comes back.
    resumeAudioRespectingSetting(e);
    setActive(PauseScreen, false);
    setActive(MobileControls, true);
}

void StuntsManager_New::HomeBtn() {
    engine::Engine& e = engine();
    // The pause leaves the time scale at 0, so it goes back to 1 before the scene changes.
    e.time().setTimeScale(1);
    // The main menu sets the audio pause from the player's setting when it starts.
    if (AdsManager* ads = adsOrLog(e)) ads->_ShowVideoAd();
    loadScene(e, "MainMenu");
}

// SelectedStuntMission is not written here, so the reloaded scene's Start reads the same choice
// again.
void StuntsManager_New::RestartBtn() {
    engine::Engine& e = engine();
    e.time().setTimeScale(1);
    resumeAudioRespectingSetting(e);
    showInterstitial(e);
    loadScene(e, "Gameplay_Stunts");
}

void StuntsManager_New::NextBtn() {
    engine::Engine& e = engine();
    e.time().setTimeScale(1);
    showInterstitial(e);
    const int count = static_cast<int>(Missions.size());
    // From the course actually played, so a stored choice out of range moves on from course 0.
    const int played = played_.index < 0 ? 0 : played_.index;
    // The remainder wraps the list: with 10 courses, played 3 stores 4 and played 9 stores 0. The
    // test on count avoids a remainder by zero. The value must be stored before the scene loads,
    // since the new Start reads it.
    e.prefs().SetInt(keys::SelectedStuntMission, count > 0 ? (played + 1) % count : 0);
    loadScene(e, "Gameplay_Stunts");
}

void StuntsManager_New::stuntsComplete_continue() {
    // Nothing is written to SelectedStuntMission on this way out, so the numbered choice outlasts
    // a random run.
    setActive(RandomMissionStuntsComplete, false);
    loadScene(engine(), "Gameplay_City");
}

}  // namespace carsim
