// Scenario scripts are outside input: any text must parse or give errors
// with line numbers, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<carsim::app::ParseError> errors;
    carsim::app::Script s = carsim::app::parseScenario(text, "fuzz.txt", errors);
    // Every error has its line, and is one line of bounded length whatever
    // the tokens it names.
    for (const auto& e : errors)
        if (e.line < 1 || carsim::app::formatError("fuzz.txt", e).find('\n') != std::string::npos ||
            e.message.size() > 2000)
            __builtin_trap();
    if (!errors.empty()) return 0;
    // A script that parses names only things that exist.
    for (const auto& step : s.steps)
        if (const auto* c = std::get_if<carsim::app::step::Call>(&step.action); c && (!c->cls || !c->op))
            __builtin_trap();
    return 0;
}
