// A framebuffer as a PNG file.
#pragma once

#include <filesystem>
#include <string>

#include "platform/render/framebuffer.h"

namespace render {

// Writes the picture as an 8-bit RGBA PNG (opaque), whole or not at all.
bool writePng(const Framebuffer& fb, const std::filesystem::path& file, std::string& why);

}  // namespace render
