// A mission trigger volume of free roam: entering it plays the checkpoint
// sound and offers one mission (taxi, stunts course or destruction) through
// that mission's start panel; the panel's buttons start the mission.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace carsim {

class MissionTrigger : public engine::Behaviour {
    CARSIM_COMPONENT(MissionTrigger, engine::Behaviour)

public:
    static void declare(engine::Class<MissionTrigger>& c);
    MissionTrigger() = default;
    MissionTrigger(const MissionTrigger&) = default;

    // Indices handed to the gameplay controller with the offer; each must be
    // valid for its mission list. The taxi start picks its ride at random, so
    // TaxiMissionIndex only travels along; CheckPointMissionIndex is held only.
    int StuntsMissionindex = 0;
    int TaxiMissionIndex = 0;
    int CheckPointMissionIndex = 0;
    int DestructionMissionIndex = 0;
    // What the volume offers: the first true of Taxi, Stunts, Destruction
    // wins. CheckPointMission is held only.
    bool TaxiMission = false;
    bool StuntsMission = false;
    bool CheckPointMission = false;
    bool DestructionMission = false;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    struct Offer {
        engine::GameObject* panel;  // the start panel (may be null in bad scene data)
        int index;
    };
    // False when no flag is set or there is no gameplay controller.
    bool offer(Offer& out) const;
};

}  // namespace carsim
