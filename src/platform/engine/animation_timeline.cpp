/*
 * Advances a clip's playhead on Update and calls the bound operations whose times it has just
 * passed. Play resets the state that Update reads, and OnEnable or a true Animator parameter
 * triggers it. fire resolves each due event against the scene at that moment and returns false if
 * the clip was stopped or its object went off, so Update goes no further. validate resolves the
 * same bindings without calling them.
 */
#include "platform/engine/animation_timeline.h"

#include <algorithm>

#include "platform/engine/animation.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/guarded.h"

namespace engine {

CARSIM_REGISTER(AnimationTimeline)

void AnimationEvent::declare(StructBuilder<AnimationEvent>& s) {
    s.field("time", &AnimationEvent::time)
        .field("target", &AnimationEvent::target)
        .field("component", &AnimationEvent::component)
        .field("op", &AnimationEvent::op)
        .field("arg", &AnimationEvent::arg);
}

void AnimationTimeline::declare(Class<AnimationTimeline>& c) {
    c.field("length", &AnimationTimeline::length)
        .field("events", &AnimationTimeline::events)
        .field("parameter", &AnimationTimeline::parameter)
        .field("unscaledTime", &AnimationTimeline::unscaledTime)
        .op("Play", &AnimationTimeline::Play)
        .op("Stop", &AnimationTimeline::Stop);
}

namespace {

ButtonBinding bindingOf(const AnimationEvent& ev) { return {ev.target, ev.component, ev.op, ev.arg}; }

}  // namespace

void AnimationTimeline::Play() {
    time_ = 0;
    playing_ = true;
    fresh_ = true;
}

void AnimationTimeline::Stop() { playing_ = false; }

bool AnimationTimeline::parameterOn() const {
    const auto* animator = GetComponent<Animator>();
    return animator && animator->GetBool(parameter);
}

void AnimationTimeline::OnEnable() {
    if (parameter.empty() || parameterOn()) Play();
}

// An object switched off stops its clip; it plays from the start next time.
void AnimationTimeline::OnDisable() { playing_ = false; }

void AnimationTimeline::Update() {
    // The parameter's present value is tested, not its change: while it stays true, a clip that
    // has ended starts over on the next Update.
    if (!playing_) {
        if (parameter.empty() || !parameterOn()) return;
        Play();
    }
    // The window excludes its lower end, so a fresh clip starts it at -1 to let an event at time 0
    // fire.
    const float from = fresh_ ? -1.0f : static_cast<float>(time_);
    fresh_ = false;
    const Time& clock = engine().time();
    // Clamping makes the last window end exactly at length: with length 1, playhead 0.9 and a step
    // of 0.25 it is (0.9, 1], so an event at 1 still fires.
    time_ = std::min(length, time_ + (unscaledTime ? clock.unscaledDeltaTime() : clock.deltaTime()));
    if (!fire(from, time_)) return;
    if (time_ >= length) playing_ = false;
}

bool AnimationTimeline::fire(float from, float to) {
    // Events in data order; a clip's events are few, so no sorting is kept.
    for (const AnimationEvent& ev : events) {
        if (!(ev.time > from && ev.time <= to)) continue;
        ResolvedCall call;
        std::string why;
        if (!resolveBinding(bindingOf(ev), gameObject()->scene(), call, why)) {
            engine().log().error("AnimationTimeline '" + gameObject()->path() + "': " + why);
            continue;
        }
        guarded(*call.component, call.op->name, [&] { call.op->call(*call.component, call.arg); });
        // An event may switch the animated object off (a panel hiding itself).
        if (!isLive() || !playing_) return false;
    }
    return true;
}

void AnimationTimeline::validate(std::vector<std::string>& problems) const {
    // Written as a negation so that NaN is reported too.
    if (!(length > 0)) problems.emplace_back("length: must be above 0");
    const Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string at = "events[" + std::to_string(i) + "]";
        if (events[i].time < 0 || events[i].time > length) problems.push_back(at + ".time: outside 0..length");
        ResolvedCall call;
        std::string why;
        // Without a scene a target path cannot be looked up, so that one complaint is dropped; the
        // match depends on the wording of resolveBinding's message.
        if (!resolveBinding(bindingOf(events[i]), scene, call, why) &&
            !(scene == nullptr && why.find("no object at path") != std::string::npos))
            problems.push_back(at + ": " + why);
    }
}

}  // namespace engine
