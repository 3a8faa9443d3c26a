// Colour strings: the text form of a colour in templates, scene buttons and
// the store ("FF8000" orange, "FF800080" the same at about half opacity).
#pragma once

#include <optional>
#include <string_view>

#include "platform/engine/math.h"

namespace carsim {

// Hexadecimal digits (either case), two per channel in the order red, green,
// blue and optionally alpha, no leading mark; each channel is the pair's
// value / 255. The alpha pair is read only from a text of eight characters
// or more (alpha is 1 otherwise), and what follows the pairs read is ignored:
// "FF00007" is red. Fewer than six characters, or a digit that is not
// hexadecimal among those read, gives nullopt.
std::optional<engine::Color> parseColorString(std::string_view text);

// The value (0..255) of exactly two hexadecimal digits; -1 for anything else.
int hexByte(std::string_view twoDigits);

}  // namespace carsim
