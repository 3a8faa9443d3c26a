// A speed camera on a free-roam road: its signs show its reward and the
// speed it asks for. Passed at MaxSpeed or faster it flashes, pays `reward`
// and is gone until the speed cameras are enabled again; passed slower, but
// at 40 km/h or more, it flashes and the HUD shows the too-slow warning.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class SpeedCameraTrigger : public engine::Behaviour {
    CARSIM_COMPONENT(SpeedCameraTrigger, engine::Behaviour)

public:
    static void declare(engine::Class<SpeedCameraTrigger>& c);
    SpeedCameraTrigger() = default;
    SpeedCameraTrigger(const SpeedCameraTrigger&) = default;

    static constexpr int kWarningSpeed = 40;  // km/h: slower passes are ignored

    engine::Ref<engine::GameObject> Parent;    // the whole camera, switched off when it pays
    engine::Ref<engine::Text> RewardText;      // "Reward: 500$"
    engine::Ref<engine::Text> RequiredSpeedText;  // "100 KMPH"
    int reward = 0;                            // cash paid on a pass at MaxSpeed or more
    int MaxSpeed = 0;                          // km/h
    int speed = 0;                             // km/h at the last pass

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace carsim
