// The cash and diamond totals: changing them and reading them for display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace carsim {

// Adds `delta` (negative to charge) to the stored total under `key` in one
// read-change-write step and returns the new total. The sum saturates at the
// int32 limits instead of wrapping: a store near the limit keeps its player
// rich rather than turning the total negative.
int32_t addToTotal(engine::Engine& e, std::string_view key, int64_t delta);

// A purchase: takes `price` from the stored "TotalCash" when the cash covers
// it and returns the cash left; nullopt, with nothing changed, when it does
// not. Cash exactly equal to the price buys and leaves 0.
std::optional<int32_t> payCash(engine::Engine& e, int32_t price);

// The stored total under `key` as a display shows it. The game never stores
// a negative total; one found there (a damaged or hand-edited store) shows
// as 0 and is logged once per `warned` flag. The store itself is left alone.
int32_t displayTotal(engine::Engine& e, std::string_view key, bool& warned);
std::string displayTotalText(engine::Engine& e, std::string_view key, bool& warned);

}  // namespace carsim
