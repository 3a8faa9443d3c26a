/*
 * Converts between textures, stored bottom row first as RGBA, and image files, stored top row
 * first. Both directions check sizes before touching pixels, flip the rows, and report failure
 * through the why text.
 */
#include "platform/engine/texture_io.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {
namespace {

constexpr int kMaxSide = 8192;

// Called by the encoder with a piece of output; appending keeps the result right however many
// pieces come.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool WritePng(const Texture& texture, const std::filesystem::path& file, std::string& why) {
    // Negative sizes become 0 before the cast, which would otherwise wrap them to huge values. The
    // pixel count must match exactly: 2x2 needs 16 bytes.
    const size_t w = static_cast<size_t>(std::max(0, texture.width)), h = static_cast<size_t>(std::max(0, texture.height));
    if (w == 0 || h == 0 || texture.pixels.size() != w * h * 4) {
        why = "texture '" + texture.name + "' has no pixels";
        return false;
    }
    // Textures keep their rows from the bottom; image files from the top.
    const size_t stride = w * 4;
    std::vector<unsigned char> flipped(texture.pixels.size());
    // With h = 4, output row 0 comes from texture row 3.
    for (size_t y = 0; y < h; ++y) std::memcpy(flipped.data() + y * stride, texture.pixels.data() + (h - 1 - y) * stride, stride);
    std::vector<unsigned char> png;
    if (!stbi_write_png_to_func(appendBytes, &png, static_cast<int>(w), static_cast<int>(h), 4, flipped.data(),
                                static_cast<int>(stride)) ||
        png.empty()) {
        why = "the PNG encoder failed";
        return false;
    }
    // Written beside the file and renamed over it, so nobody reads half a picture.
    std::filesystem::path part = file;
    // The process id keeps two processes writing the same picture out of each other's partial
    // file.
    part += ".part-" + std::to_string(::getpid());
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) {
        why = "cannot write " + file.string();
        return false;
    }
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffer, so a full disk shows in the stream state before the rename is
    // decided.
    out.close();
    std::error_code ec;
    if (out) std::filesystem::rename(part, file, ec);
    if (!out || ec) {
        std::filesystem::remove(part, ec);
        why = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool ReadImage(const std::filesystem::path& file, Texture& out, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot read " + file.string();
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, channels = 0;
    // The decoder takes its length as an int. This call reads only the header, so the size is
    // known before any pixels are decoded.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX) ||
        !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
        why = file.string() + " is not an image file";
        return false;
    }
    // Limits the decoded image to 8192 x 8192 x 4 bytes, which is 256 MiB.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        why = file.string() + " is " + std::to_string(w) + "x" + std::to_string(h) + "; images may be 1 to " +
              std::to_string(kMaxSide) + " texels a side";
        return false;
    }
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count.
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        why = file.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot be decoded");
        return false;
    }
    const size_t stride = static_cast<size_t>(w) * 4;
    // The first write to out, after the last failure return, so a rejected file leaves it
    // unchanged.
    out.width = w;
    out.height = h;
    out.pixels.resize(stride * static_cast<size_t>(h));
    for (size_t y = 0; y < static_cast<size_t>(h); ++y)
        std::memcpy(out.pixels.data() + y * stride, data + (static_cast<size_t>(h) - 1 - y) * stride, stride);
    stbi_image_free(data);
    return true;
}

}  // namespace engine
