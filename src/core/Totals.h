// Reading the cash and diamond totals for display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace carsim {

// The stored total under `key` as a display shows it. The game never stores
// a negative total; one found there (a damaged or hand-edited store) shows
// as 0 and is logged once per `warned` flag. The store itself is left alone.
int32_t displayTotal(engine::Engine& e, std::string_view key, bool& warned);
std::string displayTotalText(engine::Engine& e, std::string_view key, bool& warned);

}  // namespace carsim
