#include "missions/TaxiMission_Handler.h"

#include "missions/ParkingPoint.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(TaxiMission_Handler)

engine::Ref<TaxiMission_Handler> TaxiMission_Handler::instance;

void TaxiMission_Handler::declare(engine::Class<TaxiMission_Handler>& c) {
    c.field("taxi_girl", &TaxiMission_Handler::taxi_girl)
        .required()
        .field("PickupPoint", &TaxiMission_Handler::PickupPoint)
        .required()
        .field("DropoutPoint", &TaxiMission_Handler::DropoutPoint)
        .required();
}

void TaxiMission_Handler::OnEnable() {
    instance = this;
    // A run leaves the bay switched off and the drop-off shown; chosen again
    // in the same scene, the ride starts over at the pick-up.
    if (auto* dropout = DropoutPoint.get()) dropout->SetActive(false);
    if (auto* pickup = PickupPoint.get()) {
        for (ParkingPoint* bay : pickup->GetComponentsInChildren<ParkingPoint>(true)) {
            if (auto* box = bay->GetComponent<engine::BoxCollider>()) box->setEnabled(true);
            bay->gameObject()->SetActive(true);
        }
        pickup->SetActive(true);
    }
    if (auto* girl = taxi_girl.get()) girl->ResetToWaiting();
}

}  // namespace carsim
