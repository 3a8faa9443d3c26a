#include "platform/decal/stamp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace decal {
namespace {

using engine::Vec3;

uint32_t load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// a + (b - a) · w / 256 on each of the four bytes, w 0..256: the bytes two
// at a time in the 16-bit lanes of a word, where their products fit.
uint32_t lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t v = 256 - w;
    const uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const uint32_t ga = ((((a >> 8) & 0xFF00FFu) * v + ((b >> 8) & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    return rb | (ga << 8);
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

    // Per texel: the sticker position in sticker texels, a bilinear sample
    // and a blend, both done on two channels at a time in 32-bit words
    // (red and blue, green and alpha). This loop is the whole cost of a stamp.
    const int sw = sticker.width, sh = sticker.height;
    const float fw = static_cast<float>(sw), fh = static_cast<float>(sh);
    auto toFixed = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 256.0f + 0.5f); };
    const uint32_t tintR = toFixed(p.tint.r), tintG = toFixed(p.tint.g), tintB = toFixed(p.tint.b);
    const bool tinted = tintR != 256 || tintG != 256 || tintB != 256;
    const uint32_t opacity = toFixed(p.tint.a);
    const uint8_t* spx = sticker.pixels.data();
    const size_t srow = static_cast<size_t>(sw) * 4;
    const int32_t maxSx = (sw - 1) << 16, maxSy = (sh - 1) << 16;
    size_t touched = 0;
    for (int y = y0; y < y1; ++y) {
        const float fy = static_cast<float>(y);
        // The run of this row inside the sticker and the depth range, found
        // once per row so the texel loop has no tests.
        const float a0 = a.at(0, fy), b0 = b.at(0, fy), d0 = d.at(0, fy);
        float from = static_cast<float>(x0), to = static_cast<float>(x1);
        auto keep = [&](float f0, float fdx, float lo, float hi) {
            if (std::fabs(fdx) < 1e-12f) {
                if (f0 < lo || f0 >= hi) to = from;
                return;
            }
            float t0 = (lo - f0) / fdx, t1 = (hi - f0) / fdx;
            if (t0 > t1) std::swap(t0, t1);
            from = std::max(from, t0);
            to = std::min(to, t1);
        };
        keep(a0, a.dx, -0.5f, 0.5f);
        keep(b0, b.dx, -0.5f, 0.5f);
        keep(d0, d.dx, -p.depth, p.depth);
        const int xs = std::max(x0, static_cast<int>(std::ceil(from)));
        const int xe = std::min(x1, static_cast<int>(std::ceil(to)));
        if (xs >= xe) continue;

        // Sticker coordinates in 16.16 fixed point, texel centres at half
        // steps; 64 bits, so a tiny stamp's large steps cannot overflow.
        const float fxs = static_cast<float>(xs);
        auto fixed = [](float v) { return std::llround(std::clamp(v, -1e9f, 1e9f) * 65536.0f); };
        int64_t sx = fixed((a0 + fxs * a.dx + 0.5f) * fw - 0.5f);
        int64_t sy = fixed((b0 + fxs * b.dx + 0.5f) * fh - 0.5f);
        const int64_t dsx = fixed(a.dx * fw), dsy = fixed(b.dx * fh);
        uint8_t* px = canvas.pixels.data() +
                      (static_cast<size_t>(tile.y0 + y) * static_cast<size_t>(canvas.width) +
                       static_cast<size_t>(tile.x0 + xs)) * 4;
        for (int x = xs; x < xe; ++x, sx += dsx, sy += dsy, px += 4) {
            const auto cx = static_cast<int32_t>(std::clamp<int64_t>(sx, 0, maxSx));
            const auto cy = static_cast<int32_t>(std::clamp<int64_t>(sy, 0, maxSy));
            const int ix = cx >> 16, iy = cy >> 16;
            const uint32_t wx = static_cast<uint32_t>(cx >> 8) & 0xFFu, wy = static_cast<uint32_t>(cy >> 8) & 0xFFu;
            const uint8_t* row0 = spx + static_cast<size_t>(iy) * srow + static_cast<size_t>(ix) * 4;
            const uint8_t* row1 = iy + 1 < sh ? row0 + srow : row0;
            const size_t right = ix + 1 < sw ? 4 : 0;
            uint32_t src = lerp(lerp(load(row0), load(row0 + right), wx), lerp(load(row1), load(row1 + right), wx), wy);
            const uint32_t alpha = ((src >> 24) * opacity) >> 8;  // 0..255
            if (alpha == 0) continue;
            if (tinted)
                src = (((src & 0xFF) * tintR) >> 8) | ((((src >> 8) & 0xFF) * tintG) >> 8) << 8 |
                      ((((src >> 16) & 0xFF) * tintB) >> 8) << 16;
            store(px, lerp(load(px), src | 0xFF000000u, alpha + (alpha >> 7)));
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
