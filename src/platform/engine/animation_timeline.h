// An animation clip's timeline: a clip of fixed length that calls bound
// operations (animation events) at points of its timeline, as an animated
// panel, flash or indicator does. It plays each time its object becomes
// active, or, with `parameter` set, each time that boolean parameter of the
// object's Animator turns true (an animator state entered on a condition).
#pragma once

#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/ui/widgets.h"

namespace engine {

// One animation event: `op` of the component `component` on `target`, with
// an optional argument, called when the clip reaches `time` seconds.
struct AnimationEvent {
    static constexpr const char* kStructName = "AnimationEvent";
    static void declare(StructBuilder<AnimationEvent>& s);
    float time = 0;
    Ref<GameObject> target;
    std::string component;
    std::string op;
    DataScalar arg;
};

class AnimationTimeline final : public Behaviour {
    CARSIM_COMPONENT(AnimationTimeline, Behaviour)

public:
    static void declare(Class<AnimationTimeline>& c);
    AnimationTimeline() = default;
    AnimationTimeline(const AnimationTimeline&) = default;

    float length = 1.0f;               // seconds; the clip ends there
    std::vector<AnimationEvent> events;  // fired in time order, each once per play
    std::string parameter;             // empty: plays on activation
    bool unscaledTime = false;         // keeps playing while the game is paused

    // Plays from the start (a clip already playing starts over).
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    float playhead() const { return time_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void validate(std::vector<std::string>& problems) const override;

private:
    bool parameterOn() const;
    // Fires the events in (from, to]; false once the object went off.
    bool fire(float from, float to);

    Fresh<float> time_;
    Fresh<bool> playing_;
    Fresh<bool> fresh_;  // started this frame: events at time 0 are still due
};

}  // namespace engine
