#include "platform/toast/toast.h"

#include <cmath>

namespace toast {

void ToastService::Show(std::string text, Position position, float seconds) {
    if (text.empty()) return;
    if (!std::isfinite(seconds) || seconds < 0) seconds = kDefaultSeconds;
    engine_.note(engine::TimelineEvent::Kind::Toast, text);
    current_ = Toast{std::move(text), position, engine_.time().unscaledTime() + seconds};
    ++shown_;
}

void ToastService::beginFrame() {
    // Frame start: the clock has moved on, so a toast whose time is up goes.
    if (current_ && engine_.time().unscaledTime() >= current_->until) current_.reset();
}

}  // namespace toast
