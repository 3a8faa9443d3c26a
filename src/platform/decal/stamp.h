// The pixel work of one decal: an orthographic projection of a sticker onto
// the faces of a box, blended into the texture that wraps the box.
#pragma once

#include <cstddef>

#include "platform/decal/box_unwrap.h"
#include "platform/engine/assets.h"
#include "platform/engine/math.h"

namespace decal {

// An affine map from a box's space to the world: world = origin + x·ax + y·ay + z·az.
struct Affine {
    engine::Vec3 origin{}, ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
    engine::Vec3 point(engine::Vec3 p) const { return origin + ax * p.x + ay * p.y + az * p.z; }
    engine::Vec3 vector(engine::Vec3 v) const { return ax * v.x + ay * v.y + az * v.z; }
};

// Where and how a sticker lands, in world space.
struct Projection {
    engine::Vec3 center{};           // the point the projector's axis meets the surface
    engine::Vec3 right{1, 0, 0};     // the sticker's x axis, unit
    engine::Vec3 up{0, 1, 0};        // the sticker's y axis, unit
    engine::Vec3 forward{0, 0, 1};   // the projection direction, unit
    float size = 1;                  // world units across; the stamp is a square
    float depth = 0.5f;              // reach in front of and behind `center`, world units
    engine::Color tint = engine::Color::white();  // multiplies the sticker; tint.a is the opacity
};

// Paints `sticker` into `canvas` (which wraps `box`, placed in the world by
// `toWorld`) on every face turned towards the projection, blending by the
// sticker's alpha times the tint's. Returns the number of texels touched.
size_t stampOntoBox(engine::Texture& canvas, const Box& box, const Affine& toWorld, const engine::Texture& sticker,
                    const Projection& p);

}  // namespace decal
