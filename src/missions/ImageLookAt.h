// Keeps a picture in the world (a road sign, an arrow) turned the way the
// player's vehicle faces, so that it faces the camera behind the car. Until
// the vehicle exists it keeps still and looks it up again each frame.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/transform.h"

namespace carsim {

class ImageLookAt : public engine::Behaviour {
    CARSIM_COMPONENT(ImageLookAt, engine::Behaviour)

public:
    static void declare(engine::Class<ImageLookAt>& c);
    ImageLookAt() = default;
    ImageLookAt(const ImageLookAt&) = default;

    // The one that started last; reads null once its scene is gone.
    static engine::Ref<ImageLookAt> instance;

    engine::Ref<engine::Transform> player;

    void Start() override;
    void Update() override;
};

}  // namespace carsim
