// Triangles into a framebuffer: clipped at the near plane, filled by scan
// lines with a depth test, flat-coloured or textured with perspective
// correction, opaque or blended.
#pragma once

#include <cstdint>

#include "platform/engine/assets.h"
#include "platform/render/framebuffer.h"

namespace render {

// A vertex in view space (x right, y up, z forward, metres) with texture
// coordinates (0..1 across the texture, v up).
struct ViewVertex {
    engine::Vec3 p;
    float u = 0, v = 0;
};

struct Projection {
    float focal = 1;      // 1 / tan(fov / 2)
    float aspect = 1;     // width / height
    float nearZ = 0.3f;
    int width = 1, height = 1;
};

// How a triangle's pixels are coloured.
struct Fill {
    Pixel color = 0xffffffffu;              // flat colour (tint for textures), alpha ignored
    uint32_t alpha = 256;                   // 0..256; below 256 blends and keeps the depth buffer
    const engine::Texture* texture = nullptr;
    engine::Color textureTint{1, 1, 1, 1};  // texture × tint × light
    bool depthWrite = true;
    // Off for the ground, drawn first under everything: nothing that stands
    // on it can be behind it, so it needs neither the test nor the buffer.
    bool depthTest = true;
};

class Rasterizer {
public:
    explicit Rasterizer(Framebuffer& fb, const Projection& proj) : fb_(fb), proj_(proj) {}
    // One triangle, front or back facing (boxes are closed, so back faces
    // are hidden by the depth test; callers cull them for speed).
    void triangle(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, const Fill& fill);

    uint64_t pixelsDrawn() const { return pixels_; }

private:
    struct ScreenVertex {
        float x, y, iz, uz, vz;  // pixels, 1/z, u/z, v/z
    };
    void raster(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, const Fill& fill);
    ScreenVertex project(const ViewVertex& v) const;

    Framebuffer& fb_;
    Projection proj_;
    uint64_t pixels_ = 0;
};

}  // namespace render
