// What happened, in order, stamped with game time: the tour prints it and
// scenarios check it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct TimelineEvent {
    enum class Kind { Scene, Log, Ad, Pref, Panel, Link, Toast, Note };
    Kind kind;
    uint64_t frame;
    double time;       // game time
    double realTime;   // real time since launch
    std::string text;  // "MainMenu", "_ShowInterstitialAd", "TotalCash = 100", a toast's text, ...
};

std::string_view kindName(TimelineEvent::Kind k);

class Timeline {
public:
    using Sink = std::function<void(const TimelineEvent&)>;
    void add(TimelineEvent e);
    void addSink(Sink s) { sinks_.push_back(std::move(s)); }
    const std::vector<TimelineEvent>& events() const { return events_; }
    // Keeping every event is off by default: long runs would grow without bound.
    void setRecording(bool on) { recording_ = on; }

private:
    std::vector<TimelineEvent> events_;
    std::vector<Sink> sinks_;
    bool recording_ = false;
};

}  // namespace engine
