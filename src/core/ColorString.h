// Colour strings: the text form of a colour in templates, scene buttons and
// the store ("FF8000" orange, "FF800080" the same at about half opacity).
#pragma once

#include <optional>
#include <string_view>

#include "platform/engine/math.h"

namespace carsim {

// Six or eight hexadecimal digits (either case), two per channel in the order
// red, green, blue and optionally alpha, no leading mark; each channel is the
// pair's value / 255. Alpha is 1 without the last pair. Anything else,
// including the empty string, gives nullopt.
std::optional<engine::Color> parseColorString(std::string_view text);

}  // namespace carsim
