// How a paintable texture wraps a box: the six faces each get one tile of a
// 3 × 2 grid, bottom row first (rows of a texture run from the bottom):
//
//   row 1:  -Y (underside)  +Z (front)   -Z (back)
//   row 0:  +X (right side) -X (left)    +Y (roof)
//
// Seen from outside a face, its tile's x grows along the face's `u` axis
// (to the right) and its y along `v` (up; towards the front on the roof and
// the underside), so nothing painted or drawn reads mirrored. The painter
// and anything that draws a painted body share this one mapping.
#pragma once

#include <array>

#include "platform/engine/math.h"

namespace decal {

enum class Face { PosX, NegX, PosY, NegY, PosZ, NegZ };
inline constexpr int kFaceCount = 6;

struct FaceFrame {
    engine::Vec3 normal;  // outward, in the box's space
    engine::Vec3 u, v;    // unit axes along which the tile's x and y grow; u = normal × v
};

inline constexpr std::array<FaceFrame, kFaceCount> kFaceFrames = {{
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
}};

inline const FaceFrame& frameOf(Face f) { return kFaceFrames[static_cast<size_t>(f)]; }

// A texel rectangle [x0, x1) × [y0, y1).
struct TileRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
};

inline TileRect tileOf(Face f, int textureWidth, int textureHeight) {
    const int i = static_cast<int>(f);
    const int col = i % 3, row = i / 3;
    return {col * textureWidth / 3, row * textureHeight / 2, (col + 1) * textureWidth / 3,
            (row + 1) * textureHeight / 2};
}

// The box a texture wraps, in its object's local space.
struct Box {
    engine::Vec3 center{};
    engine::Vec3 size{1, 1, 1};

    engine::Vec3 half() const { return size * 0.5f; }
    // The point of face `f` at tile coordinates (s, t), each 0..1 across the face.
    engine::Vec3 pointOn(Face f, float s, float t) const {
        const FaceFrame& fr = frameOf(f);
        const engine::Vec3 h = half();
        const float depth = engine::dot(engine::vabs(fr.normal), h);
        const float du = engine::dot(engine::vabs(fr.u), size);
        const float dv = engine::dot(engine::vabs(fr.v), size);
        return center + fr.normal * depth + fr.u * ((s - 0.5f) * du) + fr.v * ((t - 0.5f) * dv);
    }
};

}  // namespace decal
