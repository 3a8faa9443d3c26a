// Collider geometry in world space and the exact tests the world is built on:
// overlap, separation (penetration normal and depth), swept overlap along a
// straight translation, and ray casts. Boxes are oriented; spheres are round.
// Everything here is a pure function of its arguments.
#pragma once

#include <cstdint>

#include "platform/engine/math.h"

namespace engine::physics {

enum class ShapeType : uint8_t { Box, Sphere };

// One collider placed in the world. Units: metres.
struct Shape {
    ShapeType type = ShapeType::Box;
    Vec3 center;       // world position of the centre
    Quat rotation;     // world orientation, unit length (ignored by spheres)
    Vec3 halfExtents;  // boxes: half size along the box's own axes, each >= 0
    float radius = 0;  // spheres: >= 0

    static Shape box(Vec3 center, Vec3 halfExtents, Quat rotation = {}) {
        return {ShapeType::Box, center, rotation, halfExtents, 0};
    }
    static Shape sphere(Vec3 center, float radius) {
        return {ShapeType::Sphere, center, {}, {}, radius};
    }
};

// Tight world-space bounds.
Aabb shapeAabb(const Shape& s);

// Half thickness of the shape in its thinnest direction (a box's smallest
// half extent, a sphere's radius): the longest step a moving shape may take
// without being able to jump over a wall.
float halfThickness(const Shape& s);

// Signed gap between two shapes along the axis that separates them the most
// or, when they overlap, pushes them apart the least.
struct Separation {
    Vec3 normal;         // unit, pointing from `a` toward `b`
    float distance = 0;  // > 0: apart by this much; <= 0: penetrating by -distance
};

// For two separated boxes `distance` is the largest gap over the 15
// separating-axis candidates, a lower bound of the true distance (exact for
// face contacts). Overlapping shapes yield the minimum translation: moving
// `b` by normal * -distance (or `a` by the opposite) makes them just touch.
Separation separation(const Shape& a, const Shape& b);

// Exact intersection test; shapes that only touch count as overlapping.
bool overlaps(const Shape& a, const Shape& b);

// True when `moving`, translated from where it is by t * delta for some t in
// [0, 1], overlaps `fixed` (touching counts). Rotation is held during the
// sweep, so this is exact for the straight moves of one physics step.
bool sweepOverlaps(const Shape& moving, Vec3 delta, const Shape& fixed);

// Segment from `from` to `from + delta` against the surface of `s`. On a hit
// `fraction` in [0, 1] is where along the segment it enters and `normal` is
// the outward surface normal there. A segment starting inside the shape does
// not hit it (it never crosses the surface on the way in).
bool raycast(const Shape& s, Vec3 from, Vec3 delta, float& fraction, Vec3& normal);

}  // namespace engine::physics
