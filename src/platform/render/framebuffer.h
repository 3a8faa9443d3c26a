// The picture a frame is drawn into: 32-bit pixels, rows from the top, and a
// depth buffer for the world.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"

namespace render {

// 0xAARRGGBB, as SDL's ARGB8888 streaming textures take it.
using Pixel = uint32_t;

inline Pixel pack(engine::Color c) {
    auto ch = [](float f) { return static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (ch(c.a) << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}
inline engine::Color unpack(Pixel p) {
    return {static_cast<float>((p >> 16) & 255) / 255.0f, static_cast<float>((p >> 8) & 255) / 255.0f,
            static_cast<float>(p & 255) / 255.0f, static_cast<float>(p >> 24) / 255.0f};
}

// Blends `src` over `dst` with coverage `a` (0..256).
inline Pixel blend(Pixel dst, Pixel src, uint32_t a) {
    const uint32_t na = 256 - a;
    uint32_t rb = ((((src & 0xff00ffu) * a) + ((dst & 0xff00ffu) * na)) >> 8) & 0xff00ffu;
    uint32_t g = ((((src & 0x00ff00u) * a) + ((dst & 0x00ff00u) * na)) >> 8) & 0x00ff00u;
    return 0xff000000u | rb | g;
}

struct Framebuffer {
    int width = 0, height = 0;
    std::vector<Pixel> color;
    std::vector<float> depth;  // 1 / view depth: larger is nearer, 0 is empty

    void resize(int w, int h) {
        width = std::max(w, 1);
        height = std::max(h, 1);
        color.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xff000000u);
        depth.assign(color.size(), 0.0f);
    }
    Pixel& at(int x, int y) { return color[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    Pixel at(int x, int y) const {
        return color[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    void clear(Pixel c) {
        std::fill(color.begin(), color.end(), c);
        std::fill(depth.begin(), depth.end(), 0.0f);
    }
};

}  // namespace render
