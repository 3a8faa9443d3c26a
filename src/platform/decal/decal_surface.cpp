/*
 * Registers the decal surface component, exposes its box and resolution as fields, and reports
 * settings the painter could not use.
 */
#include "platform/decal/decal_surface.h"

#include <cmath>

#include "platform/engine/animation.h"
#include "platform/engine/game_object.h"

namespace decal {

CARSIM_REGISTER(DecalSurface)

void DecalSurface::declare(engine::Class<DecalSurface>& c) {
    c.field("center", &DecalSurface::center).field("size", &DecalSurface::size).field("resolution", &DecalSurface::resolution);
}

void DecalSurface::validate(std::vector<std::string>& problems) const {
    // The negated test catches NaN sides, and the sum turns non-finite if a side is infinite.
    if (!(size.x > 0 && size.y > 0 && size.z > 0) || !std::isfinite(size.x + size.y + size.z))
        problems.push_back("size: every side of the painted box must be a positive number");
    // The same range to which the painter clamps the resolution when it makes a canvas.
    if (resolution < 16 || resolution > 4096) problems.push_back("resolution: must be 16 to 4096 texels");
    if (gameObject() && !GetComponent<engine::Renderer>())
        problems.push_back("a decal surface needs a Renderer on the same object");
}

}  // namespace decal
