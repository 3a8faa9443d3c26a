// Bay detector: the bay counts as parked the first frame the player is in
// the bay volume and touches none of its four borders. A parking level then
// reports to the controller; free roam shows its panel and pays 500.
#pragma once

#include "missions/ParkingArea_Inside.h"
#include "missions/ParkingArea_OutSide.h"
#include "platform/engine/behaviour.h"

namespace carsim {

class ParkingArea_Handler : public engine::Behaviour {
    CARSIM_COMPONENT(ParkingArea_Handler, engine::Behaviour)

public:
    static void declare(engine::Class<ParkingArea_Handler>& c);
    ParkingArea_Handler() = default;
    ParkingArea_Handler(const ParkingArea_Handler&) = default;

    static constexpr int kReward = 500;  // cash for a bay parked in free roam

    engine::Ref<ParkingArea_Inside> inside;
    engine::Ref<ParkingArea_OutSide> outside_0, outside_1, outside_2, outside_3;
    bool p0 = false, p1 = false, p2 = false, p3 = false;  // border flags, copied every frame
    bool pInside = false;                                 // bay flag, copied every frame
    bool isLevelComplete = false;                         // from then on nothing happens

    // A bay shown again for a new challenge starts afresh.
    void OnEnable() override;
    void Update() override;

private:
    void complete();
};

}  // namespace carsim
