// The finish of a stunts course. In the stunts scene it pays 1000 cash once
// per scene load, stops the vehicle and shows the success panel of the run
// (for a numbered course after unlocking the next one when this was the
// highest unlocked). In free roam, during a stunts mission, it stops the
// vehicle and shows the gameplay controller's course-complete panel, whose
// buttons continue or restart the mission; it pays nothing there.
#pragma once

#include "missions/BodiesInside.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"

namespace carsim {

class FinishPoint_Parkour : public engine::Behaviour {
    CARSIM_COMPONENT(FinishPoint_Parkour, engine::Behaviour)

public:
    static void declare(engine::Class<FinishPoint_Parkour>& c);
    FinishPoint_Parkour() = default;
    FinishPoint_Parkour(const FinishPoint_Parkour&) = default;

    static constexpr int kReward = 1000;

    bool is_add = false;  // the reward is still owed; set when the finish starts

    void Start() override;
    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    // Stunts scene: 0.5 s to the stop, 1 s more to the panel (game time).
    engine::Routine delay();
    // Free roam: the same timing, the gameplay controller's panel.
    engine::Routine freeRoamDelay();
    BodiesInside inside_;  // one finish per vehicle entry, not one per collider
};

}  // namespace carsim
