// Projects a material onto the scene, as the garage's decal brush does to
// preview a sticker where it would land.
#pragma once

#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"

namespace engine {

class Projector final : public Behaviour {
    CARSIM_COMPONENT(Projector, Behaviour)

public:
    static void declare(Class<Projector>& c);
    Projector() = default;
    Projector(const Projector&) = default;

    bool orthographic = true;
    float orthographicSize = 0.5f;  // world units; half the height of the projected square
    float fieldOfView = 30.0f;      // degrees, when not orthographic
    float nearClipPlane = 0.1f;
    float farClipPlane = 100.0f;
    Material* material = nullptr;   // shared: the projector shows its "_MainTex" in its colour
};

}  // namespace engine
