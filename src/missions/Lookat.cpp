#include "missions/Lookat.h"

#include "missions/ambience.h"

namespace carsim {

CARSIM_REGISTER(Lookat)

void Lookat::declare(engine::Class<Lookat>& c) { c.field("player", &Lookat::player); }

void Lookat::Start() { player = ambience::currentVehicle(); }

void Lookat::Update() {
    engine::Transform* target = player.get();
    if (!target) {
        // Also after the vehicle was replaced: the old one reads as gone.
        player = target = ambience::currentVehicle();
        if (!target) return;
    }
    transform().LookAt(target->position(), engine::Vec3::forward());
}

}  // namespace carsim
