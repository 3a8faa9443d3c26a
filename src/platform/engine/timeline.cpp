/*
 * Hands each event to the sinks in the order they were added, then stores it if recording is on.
 */
#include "platform/engine/timeline.h"

namespace engine {

std::string_view kindName(TimelineEvent::Kind k) {
    switch (k) {
    case TimelineEvent::Kind::Scene: return "scene";
    case TimelineEvent::Kind::Log: return "log";
    case TimelineEvent::Kind::Ad: return "ad";
    case TimelineEvent::Kind::Pref: return "pref";
    case TimelineEvent::Kind::Panel: return "panel";
    case TimelineEvent::Kind::Link: return "link";
    case TimelineEvent::Kind::Toast: return "toast";
    case TimelineEvent::Kind::Note: return "note";
    }
    return "note";
}

void Timeline::add(TimelineEvent e) {
    for (const auto& s : sinks_) s(e);
    // Comes after the sinks because the move empties the event; with recording off they still
    // received it.
    if (recording_) events_.push_back(std::move(e));
}

}  // namespace engine
