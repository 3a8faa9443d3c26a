// The controller of the stunts scene ("Gameplay_Stunts"): plays one course,
// the one chosen in the main menu's list or, for a random stunt run entered
// from free roam, one at random; shows the totals; pause, resume, restart,
// next course and home. The course itself (vehicle, checkpoints, finish and
// fall zones) reads the fields below through `instance`.
#pragma once

#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class StuntsManager_New : public engine::Behaviour {
    CARSIM_COMPONENT(StuntsManager_New, engine::Behaviour)

public:
    static void declare(engine::Class<StuntsManager_New>& c);
    StuntsManager_New() = default;
    StuntsManager_New(const StuntsManager_New&) = default;

    // Set when the scene starts; reads null once that scene is unloaded.
    static engine::Ref<StuntsManager_New> instance;

    std::vector<engine::Ref<engine::GameObject>> PlayerCars;  // vehicle templates, by stored "SelectedCar"
    std::vector<engine::Ref<engine::GameObject>> Missions;    // the courses; entry i is stunts course i
    engine::Ref<engine::GameObject> CurrentVehicle;           // created and recorded by the course
    engine::Ref<engine::GameObject> PauseScreen;
    engine::Ref<engine::GameObject> FailedScreen;                 // a numbered course's fall
    engine::Ref<engine::GameObject> CompleteScreen;               // a numbered course's finish; offers next
    engine::Ref<engine::GameObject> RandomMissionStuntsComplete;  // a random run's finish
    engine::Ref<engine::GameObject> randomstuntsfailedpanel;      // a random run's fall
    engine::Ref<engine::GameObject> MobileControls;
    engine::Ref<engine::Text> Cash_Text;     // the stored totals as the scene started
    engine::Ref<engine::Text> Diamond_Text;
    engine::Ref<engine::AudioSource> FinishPoint;      // finish jingle
    engine::Ref<engine::AudioSource> MissionComplete;  // success music
    engine::Ref<engine::AudioSource> GameplayMusic;
    bool IsStunts = false;  // a random stunt run: set on wake from stored "EnableStunts" == 1

    void PauseBtn();
    void ResumeBtn();
    // Requests a video ad and loads "MainMenu".
    void HomeBtn();
    // Plays the same numbered course again (a random run draws anew).
    void RestartBtn();
    // The course after the one played; after the last course comes course 0.
    void NextBtn();
    // Back to free roam ("Gameplay_City") after a random run.
    void stuntsComplete_continue();

    // The index into Missions of the course being played: the stored choice,
    // or course 0 when that is not one of Missions; -1 before the scene
    // starts or when there is no course.
    int playedCourse() const { return played_.index; }

    void Awake() override;
    void Start() override;

private:
    struct Played {
        Played() = default;
        Played(const Played&) {}
        Played& operator=(const Played&) { return *this; }
        int index = -1;
    } played_;
};

}  // namespace carsim
