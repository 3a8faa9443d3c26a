// Stand-in for the platform's toast message service: a short text shown over
// the game for a while, outside any scene. One toast is on screen at a time;
// a newer one replaces it. Each shown toast is noted on the timeline (kind
// "toast", the text itself), so runs and scenarios can see what the player read.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/engine.h"

namespace toast {

enum class Position { Bottom, Center, Top };

struct Toast {
    std::string text;
    Position position = Position::Bottom;
    double until = 0;  // real seconds since launch at which it goes away
};

class ToastService final : public engine::Service {
public:
    explicit ToastService(engine::Engine& e) : engine_(e) {}

    // The game's toasts sit at the bottom of the screen for two seconds.
    static constexpr float kDefaultSeconds = 2.0f;

    // Shows `text` for `seconds` of real time: a toast stays up while the
    // game is paused, as the platform's own does. Empty text shows nothing.
    void Show(std::string text, Position position = Position::Bottom, float seconds = kDefaultSeconds);

    // The toast on screen now, if any.
    const std::optional<Toast>& current() const { return current_; }
    // How many toasts were shown in this run.
    size_t shownCount() const { return shown_; }

    void beginFrame() override;

private:
    engine::Engine& engine_;
    std::optional<Toast> current_;
    size_t shown_ = 0;
};

// The one call the game makes: toast::show(engine, "Not Enough Cash").
inline void show(engine::Engine& e, std::string text) { e.service<ToastService>().Show(std::move(text)); }

}  // namespace toast
