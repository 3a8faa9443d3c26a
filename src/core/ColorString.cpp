/*
 * Turns hexadecimal text into a colour: parseColorString cuts it into pairs, and hexByte values
 * each pair through hexDigit. A bad digit travels up as -1 and ends as nullopt.
 */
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

int hexByte(std::string_view twoDigits) {
    if (twoDigits.size() != 2) return -1;
    const int hi = hexDigit(twoDigits[0]), lo = hexDigit(twoDigits[1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

std::optional<engine::Color> parseColorString(std::string_view text) {
    if (text.size() < 6) return std::nullopt;
    // The fourth entry stays 1 when only three pairs are read.
    float channel[4] = {1, 1, 1, 1};
    const size_t pairs = text.size() >= 8 ? 4 : 3;
    for (size_t i = 0; i < pairs; ++i) {
        const int v = hexByte(text.substr(2 * i, 2));
        if (v < 0) return std::nullopt;
        // "80" is 8 * 16 + 0 = 128, giving about 0.502.
        channel[i] = static_cast<float>(v) / 255.0f;
    }
    return engine::Color{channel[0], channel[1], channel[2], channel[3]};
}

}  // namespace carsim
