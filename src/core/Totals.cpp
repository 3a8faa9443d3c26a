/*
 * Changes and reads the stored int32 totals through the engine's prefs. Payments go through
 * addToTotal, so they get the same limits as every other change here, and the display functions
 * only read.
 */
#include "core/Totals.h"

#include "core/PrefKeys.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"

#include <algorithm>
#include <limits>

namespace carsim {

int32_t addToTotal(engine::Engine& e, std::string_view key, int64_t delta) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // Limiting delta to the full int32 span first keeps the 64-bit addition from overflowing, yet
    // still lets one change cross the whole range. 2147483000 plus 1000 ends at 2147483647.
    const int64_t sum = std::clamp(int64_t{e.prefs().GetInt(key)} + std::clamp(delta, lo - hi, hi - lo), lo, hi);
    const auto total = static_cast<int32_t>(sum);
    e.prefs().SetInt(key, total);
    return total;
}

std::optional<int32_t> payCash(engine::Engine& e, int32_t price) {
    if (e.prefs().GetInt(keys::TotalCash) < price) return std::nullopt;
    return addToTotal(e, keys::TotalCash, -int64_t{price});
}

int32_t displayTotal(engine::Engine& e, std::string_view key, bool& warned) {
    int32_t v = e.prefs().GetInt(key);
    if (v >= 0) return v;
    if (!warned) {
        warned = true;
        e.log().warning("stored " + std::string(key) + " = " + std::to_string(v) + " is negative; shown as 0");
    }
    return 0;
}

std::string displayTotalText(engine::Engine& e, std::string_view key, bool& warned) {
    return std::to_string(displayTotal(e, key, warned));
}

}  // namespace carsim
