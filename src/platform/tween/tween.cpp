#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/transform.h"

namespace tween {

CARSIM_REGISTER(TweenAnimation)

void TweenAnimation::declare(engine::Class<TweenAnimation>& c) {
    c.field("type", &TweenAnimation::type)
        .field("amount", &TweenAnimation::amount)
        .field("duration", &TweenAnimation::duration)
        .field("delay", &TweenAnimation::delay)
        .field("vibrato", &TweenAnimation::vibrato)
        .field("autoPlay", &TweenAnimation::autoPlay)
        .field("unscaledTime", &TweenAnimation::unscaledTime)
        .op("Restart", &TweenAnimation::Restart);
}

void TweenAnimation::Restart() { engine().service<TweenService>().restart(*this); }

void TweenAnimation::OnEnable() {
    if (autoPlay) Restart();
}

void TweenAnimation::begin() {
    // The first play fixes the scale every replay starts from, so a restart
    // in the middle of a punch does not creep.
    if (!haveStart_) {
        startScale_ = transform().localScale();
        haveStart_ = true;
    }
    transform().setLocalScale(startScale_);
    elapsed_ = 0.0f;
    playing_ = true;
    if (duration <= 0.0f && delay <= 0.0f) {
        apply(1.0f);
        playing_ = false;
    }
}

bool TweenAnimation::advance(float dt) {
    if (!playing_) return false;
    elapsed_ += dt;
    float moving = elapsed_ - std::max(delay, 0.0f);
    if (moving < 0.0f) return true;
    float t = duration > 0.0f ? std::min(moving / duration, 1.0f) : 1.0f;
    apply(t);
    if (t >= 1.0f) playing_ = false;
    return playing_;
}

void TweenAnimation::apply(float t) {
    engine::Vec3 s = startScale_;
    switch (type) {
    case TweenType::PunchScale: {
        // A decaying swing that is back at zero at both ends.
        float swings = static_cast<float>(std::max(vibrato, 1));
        float k = t >= 1.0f ? 0.0f : std::sin(t * swings * std::numbers::pi_v<float>) * (1.0f - t);
        s = startScale_ + amount * k;
        break;
    }
    case TweenType::Scale: s = startScale_ + (amount - startScale_) * t; break;
    }
    transform().setLocalScale(s);
}

void TweenService::restart(TweenAnimation& a) {
    a.begin();
    if (!a.playing_) return;
    for (auto& r : playing_)
        if (r.get() == &a) return;
    playing_.push_back(&a);
}

void TweenService::kill(TweenAnimation& a) {
    a.playing_ = false;
    std::erase_if(playing_, [&](const engine::Ref<TweenAnimation>& r) { return r.get() == &a; });
}

size_t TweenService::playingCount() const {
    return static_cast<size_t>(std::count_if(playing_.begin(), playing_.end(), [](const auto& r) {
        return r.get() && r.get()->isPlaying();
    }));
}

void TweenService::beginFrame() {
    const engine::Time& time = engine_.time();
    // A snapshot: nothing an animation does may add to the list mid-walk, but
    // a finished one leaves it.
    std::vector<engine::Ref<TweenAnimation>> now = playing_;
    for (auto& r : now) {
        TweenAnimation* a = r.get();
        if (!a || !a->isLive()) continue;  // an inactive object holds its animation where it is
        a->advance(a->unscaledTime ? time.unscaledDeltaTime() : time.deltaTime());
    }
    std::erase_if(playing_, [](const engine::Ref<TweenAnimation>& r) { return !r.get() || !r.get()->isPlaying(); });
}

}  // namespace tween
