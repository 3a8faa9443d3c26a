// Textures to and from PNG files, so a painted body can be looked at and
// stickers can be drawn in an image editor.
#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/assets.h"

namespace engine {

// Writes the texture as an 8-bit RGBA PNG, top row first as image files
// are. False with a reason when it cannot (no pixels, the file not writable).
bool WritePng(const Texture& texture, const std::filesystem::path& file, std::string& why);

// Reads a PNG (or another image format the decoder knows) into `out`'s
// pixels, bottom row first. False with a reason; `out` is left as it was.
bool ReadImage(const std::filesystem::path& file, Texture& out, std::string& why);

}  // namespace engine
