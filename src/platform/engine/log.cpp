/*
 * Stamps each message with frame and time, stores it and passes it to the sinks in the order they
 * were added.
 */
#include "platform/engine/log.h"

namespace engine {

void Log::write(LogLevel level, std::string text) {
    // Without a clock, lines carry frame 0 and time 0.
    auto [frame, time] = now_ ? now_() : std::pair<uint64_t, double>{0, 0.0};
    lines_.push_back({frame, time, level, std::move(text)});
    for (const auto& s : sinks_) s(lines_.back());
}

std::string_view levelName(LogLevel l) {
    switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

}  // namespace engine
