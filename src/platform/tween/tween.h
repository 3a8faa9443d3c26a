// Stand-in for the tweening package: a TweenAnimation configured on a scene
// object animates its transform over a duration, and the TweenService steps
// every playing animation once per frame on the engine clock, so a run on
// the virtual clock is repeatable frame for frame.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/engine.h"
#include "platform/engine/math.h"

namespace tween {

// PunchScale: the scale swings out by `amount` and settles back where it
// started, `vibrato` swings over the duration. Scale: from the starting
// scale to `amount`, linearly, and stays there.
enum class TweenType { PunchScale, Scale };

class TweenAnimation;

class TweenService final : public engine::Service {
public:
    explicit TweenService(engine::Engine& e) : engine_(e) {}

    // Rewinds the animation to its beginning (the transform back to its
    // starting scale) and plays it from there.
    void restart(TweenAnimation& a);
    void kill(TweenAnimation& a);
    size_t playingCount() const;

    // Advances every playing animation of a live component by this frame's
    // delta time (unscaled for animations that ignore the time scale).
    void beginFrame() override;

private:
    engine::Engine& engine_;
    std::vector<engine::Ref<TweenAnimation>> playing_;
};

class TweenAnimation final : public engine::Behaviour {
    CARSIM_COMPONENT(TweenAnimation, engine::Behaviour)

public:
    static void declare(engine::Class<TweenAnimation>& c);
    TweenAnimation() = default;
    TweenAnimation(const TweenAnimation&) = default;

    TweenType type = TweenType::PunchScale;
    engine::Vec3 amount{0.2f, 0.2f, 0.2f};  // punch strength, or the end scale
    float duration = 0.5f;                  // seconds; 0 or less jumps to the end
    float delay = 0.0f;                     // seconds before the motion begins
    int vibrato = 1;                        // swings of a punch, at least 1
    bool autoPlay = false;                  // plays when the object becomes active
    bool unscaledTime = true;               // keeps moving while the game is paused

    // Replays from the beginning.
    void Restart();
    bool isPlaying() const { return playing_; }
    float elapsed() const { return elapsed_; }

    void OnEnable() override;

private:
    friend class TweenService;
    void begin();
    // Moves on by `dt` seconds; false once the animation has ended.
    bool advance(float dt);
    void apply(float t);

    engine::Vec3 startScale_{1, 1, 1};
    bool haveStart_ = false;
    bool playing_ = false;
    float elapsed_ = 0.0f;  // since Restart, the delay included
};

}  // namespace tween

CARSIM_ENUM(tween::TweenType, "PunchScale", "Scale")
