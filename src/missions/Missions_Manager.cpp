/*
 * Start publishes the object through the static instance, so code that runs earlier must expect
 * null there.
 */
#include "missions/Missions_Manager.h"

namespace carsim {

CARSIM_REGISTER(Missions_Manager)

engine::Ref<Missions_Manager> Missions_Manager::instance;

void Missions_Manager::declare(engine::Class<Missions_Manager>& c) {
    c.field("ParkourParent", &Missions_Manager::ParkourParent).field("TaxiParent", &Missions_Manager::TaxiParent);
}

void Missions_Manager::Start() { instance = this; }

}  // namespace carsim
