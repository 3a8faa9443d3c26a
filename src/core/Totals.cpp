#include "core/Totals.h"

#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"

namespace carsim {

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
