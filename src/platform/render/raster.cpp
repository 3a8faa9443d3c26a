/*
 * Turns view-space triangles into pixels: triangle() cuts away what lies before the near plane,
 * project() maps the remaining corners to the screen, and raster() fills the rows between the
 * edges. Clipping has to come first, because projection divides by z. Screen corners carry 1/z,
 * u/z and v/z since these change linearly across the screen, so raster() can step them by a
 * constant per pixel and divide only to sample a texture. The depth buffer holds 1/z, so a larger
 * value is nearer.
 */
#include "platform/render/raster.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render {
namespace {

ViewVertex lerp(const ViewVertex& a, const ViewVertex& b, float t) {
    return {a.p + (b.p - a.p) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

// Texel components scaled by a tint in 8.8 fixed point.
struct Tint {
    uint32_t r, g, b;
};

Tint tintOf(engine::Color c) {
    // 1.0 becomes 256, not 255, so a full tint followed by >> 8 leaves a texel unchanged; 0.5
    // becomes 128.
    auto f = [](float x) { return static_cast<uint32_t>(std::clamp(x, 0.0f, 1.0f) * 256.0f + 0.5f); };
    return {f(c.r), f(c.g), f(c.b)};
}

}  // namespace

Rasterizer::ScreenVertex Rasterizer::project(const ViewVertex& v) const {
    const float iz = 1.0f / v.p.z;
    // x = 0 lands on width / 2, and x / z = aspect / focal on the right edge. The y line subtracts
    // instead, because view y points up and rows count down.
    const float sx = (v.p.x * iz * proj_.focal / proj_.aspect * 0.5f + 0.5f) * static_cast<float>(proj_.width);
    const float sy = (0.5f - v.p.y * iz * proj_.focal * 0.5f) * static_cast<float>(proj_.height);
    return {sx, sy, iz, v.u * iz, v.v * iz};
}

void Rasterizer::triangle(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, const Fill& fill) {
    const float n = proj_.nearZ;
    const bool ia = a.p.z >= n, ib = b.p.z >= n, ic = c.p.z >= n;
    if (ia && ib && ic) {
        raster(project(a), project(b), project(c), fill);
        return;
    }
    if (!ia && !ib && !ic) return;
    // Clip the polygon at the near plane: at most four corners remain.
    std::array<ViewVertex, 4> out;
    int count = 0;
    const ViewVertex* in[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const ViewVertex& p = *in[i];
        const ViewVertex& q = *in[(i + 1) % 3];
        const bool pin = p.p.z >= n, qin = q.p.z >= n;
        if (pin) out[static_cast<size_t>(count++)] = p;
        // Emits the crossing point where an edge passes the plane. The ends lie on opposite sides,
        // so the divisor isn't zero. One corner in front gives three points, two in front give
        // four, which the loop below draws as a fan from the first.
        if (pin != qin) out[static_cast<size_t>(count++)] = lerp(p, q, (n - p.p.z) / (q.p.z - p.p.z));
    }
    const ScreenVertex s0 = project(out[0]);
    for (int i = 1; i + 1 < count; ++i)
        raster(s0, project(out[static_cast<size_t>(i)]), project(out[static_cast<size_t>(i + 1)]), fill);
}

void Rasterizer::raster(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, const Fill& fill) {
    // Off the picture to one side: nothing to do (the ground's rings reach far past the edges).
    const float W = static_cast<float>(fb_.width), H = static_cast<float>(fb_.height);
    if (std::max({a.x, b.x, c.x}) < 0 || std::min({a.x, b.x, c.x}) > W || std::max({a.y, b.y, c.y}) < 0 ||
        std::min({a.y, b.y, c.y}) > H)
        return;
    const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    // This is twice the signed area; either sign is kept, since the gradients divide by the same
    // sign. The negated test also drops a NaN area.
    if (!(std::fabs(area) > 1e-6f)) return;
    // Attribute planes: f(x, y) = f(a) + dfdx (x - a.x) + dfdy (y - a.y).
    const float e1y = c.y - a.y, e2y = b.y - a.y, e1x = b.x - a.x, e2x = c.x - a.x;
    auto ddx = [&](float fa, float fb, float fc) { return ((fb - fa) * e1y - (fc - fa) * e2y) / area; };
    auto ddy = [&](float fa, float fb, float fc) { return ((fc - fa) * e1x - (fb - fa) * e2x) / area; };
    const float izdx = ddx(a.iz, b.iz, c.iz), izdy = ddy(a.iz, b.iz, c.iz);
    // A texture whose pixel buffer is shorter than its size claims is not sampled; the triangle
    // falls back to the flat colour.
    const bool textured = fill.texture && fill.texture->width > 0 && fill.texture->height > 0 &&
                          fill.texture->pixels.size() >= static_cast<size_t>(fill.texture->width) *
                                                              static_cast<size_t>(fill.texture->height) * 4;
    float uzdx = 0, uzdy = 0, vzdx = 0, vzdy = 0;
    if (textured) {
        uzdx = ddx(a.uz, b.uz, c.uz);
        uzdy = ddy(a.uz, b.uz, c.uz);
        vzdx = ddx(a.vz, b.vz, c.vz);
        vzdy = ddy(a.vz, b.vz, c.vz);
    }

    // Rows by the vertices' order from the top.
    const ScreenVertex* v[3] = {&a, &b, &c};
    std::sort(v, v + 3, [](const ScreenVertex* p, const ScreenVertex* q) { return p->y < q->y; });
    // A row belongs to the triangle when its centre does: a top at 2.3 starts at row 2 (centre
    // 2.5), one at 2.6 at row 3. The end uses the same rounding, so triangles meeting at a height
    // don't both paint a row. Limiting the value first keeps the cast to int in range for corners
    // projected far away.
    const int rowBegin = std::max(0, static_cast<int>(std::ceil(std::max(v[0]->y, -1.0f) - 0.5f)));
    const int rowEnd = std::min(fb_.height, static_cast<int>(std::ceil(std::min(v[2]->y, H + 1.0f) - 0.5f)));
    // Each edge's x at a row: its top vertex's x plus its slope times the rows down.
    auto slope = [](const ScreenVertex* p, const ScreenVertex* q) {
        const float dy = q->y - p->y;
        return dy > 0 ? (q->x - p->x) / dy : 0.0f;
    };
    const float s02 = slope(v[0], v[2]), s01 = slope(v[0], v[1]), s12 = slope(v[1], v[2]);

    const Pixel flat = fill.color | 0xff000000u;
    const uint32_t alpha = std::min<uint32_t>(fill.alpha, 256);
    const bool blended = alpha < 256;
    // Translucent pixels are tested against the depth buffer but don't enter it, so they can't
    // hide what is drawn later behind them.
    const bool writeDepth = fill.depthWrite && !blended;
    const Tint tint = tintOf(fill.textureTint);
    const int tw = textured ? fill.texture->width : 0, th = textured ? fill.texture->height : 0;
    const uint8_t* texels = textured ? fill.texture->pixels.data() : nullptr;

    for (int j = rowBegin; j < rowEnd; ++j) {
        const float yc = static_cast<float>(j) + 0.5f;
        float xl = v[0]->x + s02 * (yc - v[0]->y);
        float xr = yc < v[1]->y ? v[0]->x + s01 * (yc - v[0]->y) : v[1]->x + s12 * (yc - v[1]->y);
        // The long edge from top to bottom corner may lie on either side of the middle corner.
        if (xl > xr) std::swap(xl, xr);
        const int i0 = std::max(0, static_cast<int>(std::ceil(std::max(xl, -1.0f) - 0.5f)));
        const int i1 = std::min(fb_.width, static_cast<int>(std::ceil(std::min(xr, W + 1.0f) - 0.5f)));
        if (i0 >= i1) continue;
        // Values are worked out afresh from corner a at each row's first pixel centre, so rounding
        // errors from stepping don't build up down the triangle.
        const float x0 = static_cast<float>(i0) + 0.5f - a.x, y0 = yc - a.y;
        float iz = a.iz + izdx * x0 + izdy * y0;
        Pixel* dst = &fb_.color[static_cast<size_t>(j) * static_cast<size_t>(fb_.width)];
        float* depth = &fb_.depth[static_cast<size_t>(j) * static_cast<size_t>(fb_.width)];
        // Counts the span before the depth test, so hidden pixels are included.
        pixels_ += static_cast<uint64_t>(i1 - i0);
        if (!fill.depthTest && !textured && !blended) {
            std::fill(dst + i0, dst + i1, flat);
            continue;
        }
        if (!textured && !blended) {
            int i = i0;
#if defined(__SSE2__)
            // Four pixels at a time: the depth test as a mask, both stores blended by it.
            __m128 z4 = _mm_setr_ps(iz, iz + izdx, iz + 2 * izdx, iz + 3 * izdx);
            const __m128 step4 = _mm_set1_ps(4 * izdx);
            const __m128i col = _mm_set1_epi32(static_cast<int>(flat));
            for (; i + 4 <= i1; i += 4, z4 = _mm_add_ps(z4, step4)) {
                const __m128 d = _mm_loadu_ps(depth + i);
                const __m128 m = _mm_cmpgt_ps(z4, d);
                if (_mm_movemask_ps(m) == 0) continue;
                if (writeDepth) _mm_storeu_ps(depth + i, _mm_or_ps(_mm_and_ps(m, z4), _mm_andnot_ps(m, d)));
                const __m128i mi = _mm_castps_si128(m);
                auto* px = reinterpret_cast<__m128i*>(dst + i);
                _mm_storeu_si128(px, _mm_or_si128(_mm_and_si128(mi, col), _mm_andnot_si128(mi, _mm_loadu_si128(px))));
            }
            // Lane 0 now holds 1/z at pixel i, from which the loop below finishes the last one to
            // three pixels.
            iz = _mm_cvtss_f32(z4);
#endif
            for (; i < i1; ++i, iz += izdx) {
                // On equal depth the pixel drawn earlier stays.
                if (iz <= depth[i]) continue;
                if (writeDepth) depth[i] = iz;
                dst[i] = flat;
            }
            continue;
        }
        if (!textured) {
            for (int i = i0; i < i1; ++i, iz += izdx) {
                if (iz <= depth[i]) continue;
                dst[i] = blend(dst[i], flat, alpha);
            }
            continue;
        }
        float uz = a.uz + uzdx * x0 + uzdy * y0, vz = a.vz + vzdx * x0 + vzdy * y0;
        for (int i = i0; i < i1; ++i, iz += izdx, uz += uzdx, vz += vzdx) {
            if (iz <= depth[i]) continue;
            const float z = 1.0f / iz;
            int tx = static_cast<int>(uz * z * static_cast<float>(tw));
            int ty = static_cast<int>(vz * z * static_cast<float>(th));
            // u = 1 gives column tw, one past the end: with 64 columns, 64 is brought back to 63.
            tx = std::clamp(tx, 0, tw - 1);
            ty = std::clamp(ty, 0, th - 1);
            const uint8_t* t = texels + (static_cast<size_t>(ty) * static_cast<size_t>(tw) + static_cast<size_t>(tx)) * 4;
            // The largest product, 255 * 256 >> 8, is 255, so a channel can't spill into its
            // neighbour. The texel's own alpha byte isn't used.
            const Pixel p = 0xff000000u | (((t[0] * tint.r) >> 8) << 16) | (((t[1] * tint.g) >> 8) << 8) |
                            ((t[2] * tint.b) >> 8);
            if (writeDepth) depth[i] = iz;
            dst[i] = blended ? blend(dst[i], p, alpha) : p;
        }
    }
}

}  // namespace render
