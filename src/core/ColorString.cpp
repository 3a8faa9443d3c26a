#include "core/ColorString.h"

namespace carsim {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<engine::Color> parseColorString(std::string_view text) {
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    float channel[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        int hi = hexDigit(text[2 * i]), lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channel[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return engine::Color{channel[0], channel[1], channel[2], channel[3]};
}

}  // namespace carsim
