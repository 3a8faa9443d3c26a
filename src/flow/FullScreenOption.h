// Desktop only: F5 switches between full screen at the display's own
// resolution and a 1280 × 720 window.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class FullScreenOption : public engine::Behaviour {
    CARSIM_COMPONENT(FullScreenOption, engine::Behaviour)

public:
    static void declare(engine::Class<FullScreenOption>& c);
    FullScreenOption() = default;
    FullScreenOption(const FullScreenOption&) = default;

    static constexpr int kWindowWidth = 1280, kWindowHeight = 720;

    void Update() override;
};

}  // namespace carsim
