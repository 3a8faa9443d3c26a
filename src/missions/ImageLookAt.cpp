#include "missions/ImageLookAt.h"

#include "missions/ambience.h"

namespace carsim {

CARSIM_REGISTER(ImageLookAt)

engine::Ref<ImageLookAt> ImageLookAt::instance;

void ImageLookAt::declare(engine::Class<ImageLookAt>& c) { c.field("player", &ImageLookAt::player); }

void ImageLookAt::Start() { instance = this; }

void ImageLookAt::Update() {
    if (engine::Transform* target = player.get()) {
        transform().LookAlong(target->forward());
        return;
    }
    // Picked up on a later frame: the vehicle may not exist yet.
    player = ambience::currentVehicle();
}

}  // namespace carsim
