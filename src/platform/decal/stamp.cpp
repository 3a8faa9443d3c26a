#include "platform/decal/stamp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace decal {
namespace {

using engine::Vec3;

// Bilinear sample of an RGBA8 texture at texel coordinates (x, y), clamped to the edge.
struct Texel {
    float r, g, b, a;
};

Texel sample(const engine::Texture& t, float x, float y) {
    x = std::clamp(x - 0.5f, 0.0f, static_cast<float>(t.width - 1));
    y = std::clamp(y - 0.5f, 0.0f, static_cast<float>(t.height - 1));
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, t.width - 1), y1 = std::min(y0 + 1, t.height - 1);
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const uint8_t* row0 = t.pixels.data() + static_cast<size_t>(y0) * static_cast<size_t>(t.width) * 4;
    const uint8_t* row1 = t.pixels.data() + static_cast<size_t>(y1) * static_cast<size_t>(t.width) * 4;
    const uint8_t* p00 = row0 + x0 * 4;
    const uint8_t* p10 = row0 + x1 * 4;
    const uint8_t* p01 = row1 + x0 * 4;
    const uint8_t* p11 = row1 + x1 * 4;
    const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    auto ch = [&](int c) { return w00 * p00[c] + w10 * p10[c] + w01 * p01[c] + w11 * p11[c]; };
    return {ch(0), ch(1), ch(2), ch(3)};
}

// An affine function of the texel position: value = base + x·dx + y·dy.
struct Linear {
    float base, dx, dy;
    float at(float x, float y) const { return base + x * dx + y * dy; }
};

Linear linearOf(Vec3 worldAtOrigin, Vec3 worldDx, Vec3 worldDy, Vec3 axis, Vec3 center, float scale) {
    return {engine::dot(worldAtOrigin - center, axis) * scale, engine::dot(worldDx, axis) * scale,
            engine::dot(worldDy, axis) * scale};
}

size_t stampFace(engine::Texture& canvas, Face face, const Box& box, const Affine& toWorld,
                 const engine::Texture& sticker, const Projection& p) {
    const FaceFrame& fr = frameOf(face);
    // Only faces turned towards the projector take paint; a box hides its
    // far faces behind its near ones.
    const Vec3 outward = toWorld.vector(fr.normal);
    if (engine::dot(outward, p.forward) >= 0) return 0;

    const TileRect tile = tileOf(face, canvas.width, canvas.height);
    if (tile.width() <= 0 || tile.height() <= 0) return 0;
    // World position of texel centres, affine in the texel coordinates.
    const float tw = static_cast<float>(tile.width()), th = static_cast<float>(tile.height());
    const Vec3 w00 = toWorld.point(box.pointOn(face, 0, 0));
    const Vec3 wDx = toWorld.point(box.pointOn(face, 1 / tw, 0)) - w00;
    const Vec3 wDy = toWorld.point(box.pointOn(face, 0, 1 / th)) - w00;
    // Texel (x, y) of the tile, counted from its corner, sits at w00 + (x + ½)·wDx + (y + ½)·wDy.
    const Vec3 origin = w00 + wDx * 0.5f + wDy * 0.5f;

    const float inv = 1.0f / p.size;
    const Linear a = linearOf(origin, wDx, wDy, p.right, p.center, inv);   // 0 at the sticker's centre, ±½ at its edges
    const Linear b = linearOf(origin, wDx, wDy, p.up, p.center, inv);
    const Linear d = linearOf(origin, wDx, wDy, p.forward, p.center, 1.0f);

    // The texels whose (a, b) can fall inside the sticker: invert the 2×2 map
    // at the sticker's four corners and take their bounding box.
    const float det = a.dx * b.dy - a.dy * b.dx;
    if (std::fabs(det) < 1e-12f) return 0;
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (float ca : {-0.5f, 0.5f})
        for (float cb : {-0.5f, 0.5f}) {
            const float ra = ca - a.base, rb = cb - b.base;
            const float x = (ra * b.dy - rb * a.dy) / det;
            const float y = (rb * a.dx - ra * b.dx) / det;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int x1 = std::min(tile.width(), static_cast<int>(std::ceil(maxX)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(tile.height(), static_cast<int>(std::ceil(maxY)) + 1);
    if (x0 >= x1 || y0 >= y1) return 0;

    const float sw = static_cast<float>(sticker.width), sh = static_cast<float>(sticker.height);
    const float tr = p.tint.r, tg = p.tint.g, tb = p.tint.b;
    const float opacity = std::clamp(p.tint.a, 0.0f, 1.0f) / 255.0f;
    size_t touched = 0;
    for (int y = y0; y < y1; ++y) {
        const float fy = static_cast<float>(y);
        float av = a.at(static_cast<float>(x0), fy);
        float bv = b.at(static_cast<float>(x0), fy);
        float dv = d.at(static_cast<float>(x0), fy);
        uint8_t* px = canvas.pixels.data() +
                      (static_cast<size_t>(tile.y0 + y) * static_cast<size_t>(canvas.width) +
                       static_cast<size_t>(tile.x0 + x0)) * 4;
        for (int x = x0; x < x1; ++x, av += a.dx, bv += b.dx, dv += d.dx, px += 4) {
            if (av < -0.5f || av >= 0.5f || bv < -0.5f || bv >= 0.5f || std::fabs(dv) > p.depth) continue;
            const Texel s = sample(sticker, (av + 0.5f) * sw, (bv + 0.5f) * sh);
            const float alpha = s.a * opacity;
            if (alpha <= 0) continue;
            auto blend = [alpha](uint8_t& dst, float src) {
                const float v = static_cast<float>(dst) + (src - static_cast<float>(dst)) * alpha;
                dst = static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
            };
            blend(px[0], s.r * tr);
            blend(px[1], s.g * tg);
            blend(px[2], s.b * tb);
            blend(px[3], 255.0f);
            ++touched;
        }
    }
    return touched;
}

}  // namespace

size_t stampOntoBox(engine::Texture& canvas, const Box& box, const Affine& toWorld, const engine::Texture& sticker,
                    const Projection& p) {
    if (canvas.width <= 0 || canvas.height <= 0 || sticker.width <= 0 || sticker.height <= 0) return 0;
    if (canvas.pixels.size() != static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height) * 4) return 0;
    if (sticker.pixels.size() != static_cast<size_t>(sticker.width) * static_cast<size_t>(sticker.height) * 4) return 0;
    if (!(p.size > 0) || !std::isfinite(p.size)) return 0;
    size_t touched = 0;
    for (int f = 0; f < kFaceCount; ++f) touched += stampFace(canvas, static_cast<Face>(f), box, toWorld, sticker, p);
    return touched;
}

}  // namespace decal
