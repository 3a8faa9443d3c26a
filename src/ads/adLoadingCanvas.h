// On the ad-loading panel: hides the panel 5 seconds of real time after it
// is shown, so no caller ever has to. Showing it again while it is up does
// not restart the 5 seconds.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"

namespace carsim {

class adLoadingCanvas : public engine::Behaviour {
    CARSIM_COMPONENT(adLoadingCanvas, engine::Behaviour)

public:
    static void declare(engine::Class<adLoadingCanvas>& c);
    adLoadingCanvas() = default;
    adLoadingCanvas(const adLoadingCanvas&) = default;

    static constexpr float kShownSeconds = 5.0f;  // real time, so it also hides while the game is paused

    void OnEnable() override;

private:
    engine::Routine HideLater();
};

}  // namespace carsim
