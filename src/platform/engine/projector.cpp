/*
 * Registers Projector as a component class and binds its public settings to the names that data
 * uses for them; no projecting is done here.
 */
#include "platform/engine/projector.h"

namespace engine {

CARSIM_REGISTER(Projector)

void Projector::declare(Class<Projector>& c) {
    c.field("orthographic", &Projector::orthographic)
        .field("orthographicSize", &Projector::orthographicSize)
        .field("fieldOfView", &Projector::fieldOfView)
        .field("nearClipPlane", &Projector::nearClipPlane)
        .field("farClipPlane", &Projector::farClipPlane)
        .field("material", &Projector::material);
}

}  // namespace engine
