/*
 * Copies a framebuffer into an engine texture, turning the rows over and unpacking each pixel into
 * four bytes, then leaves the encoding and the result to engine::WritePng.
 */
#include "platform/render/png.h"

#include "platform/engine/texture_io.h"

namespace render {

bool writePng(const Framebuffer& fb, const std::filesystem::path& file, std::string& why) {
    engine::Texture t;
    t.name = file.filename().string();
    t.width = fb.width;
    t.height = fb.height;
    t.pixels.resize(static_cast<size_t>(fb.width) * static_cast<size_t>(fb.height) * 4);
    // Textures run from the bottom row; the framebuffer from the top.
    for (int y = 0; y < fb.height; ++y)
        for (int x = 0; x < fb.width; ++x) {
            // In a picture 720 high, texture row 0 takes framebuffer row 719 and texture row 719
            // takes row 0.
            const Pixel p = fb.at(x, fb.height - 1 - y);
            uint8_t* d = &t.pixels[(static_cast<size_t>(y) * static_cast<size_t>(fb.width) + static_cast<size_t>(x)) * 4];
            d[0] = static_cast<uint8_t>(p >> 16);
            d[1] = static_cast<uint8_t>(p >> 8);
            d[2] = static_cast<uint8_t>(p);
            d[3] = 255;
        }
    return engine::WritePng(t, file, why);
}

}  // namespace render
