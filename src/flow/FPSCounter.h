// Frame-rate label: while stored "ShowFPS" is 1, shows the frames of each
// half second of real time, scaled to frames per second.
#pragma once

#include <string_view>

#include "platform/engine/behaviour.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class FPSCounter : public engine::Behaviour {
    CARSIM_COMPONENT(FPSCounter, engine::Behaviour)

public:
    static void declare(engine::Class<FPSCounter>& c);
    FPSCounter() = default;
    FPSCounter(const FPSCounter&) = default;

    static constexpr float fpsMeasurePeriod = 0.5f;  // seconds of real time per measurement
    static constexpr std::string_view display = "{0} FPS";

    int m_FpsAccumulator = 0;    // frames counted in the current period
    float m_FpsNextPeriod = 0;   // end of the current period, real seconds since launch
    int m_CurrentFps = 0;        // last measured rate
    engine::Ref<engine::Text> m_Text;  // the label on this object; found at start

    void Start() override;
    void Update() override;
};

}  // namespace carsim
