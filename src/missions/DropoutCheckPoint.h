// The distance display of a taxi drop-off: every frame while its object is
// active, the straight-line distance from the player's vehicle to the
// drop-off, in whole metres, on its own label and on the HUD.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class DropoutCheckPoint : public engine::Behaviour {
    CARSIM_COMPONENT(DropoutCheckPoint, engine::Behaviour)

public:
    static void declare(engine::Class<DropoutCheckPoint>& c);
    DropoutCheckPoint() = default;
    DropoutCheckPoint(const DropoutCheckPoint&) = default;

    engine::Ref<engine::Text> distance;                   // "Distance = 12M"
    engine::Ref<engine::GameObject> DestinationTrigger;  // the drop-off measured to
    engine::Ref<engine::GameObject> player;               // the controller's CurrentVehicle while empty
    float distanceValue = 0;                              // metres, as last measured

    void Update() override;
};

}  // namespace carsim
