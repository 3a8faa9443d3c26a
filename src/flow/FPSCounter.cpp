#include "flow/FPSCounter.h"

#include <fmt/format.h>

#include "core/PrefKeys.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/prefs.h"

namespace carsim {

CARSIM_REGISTER(FPSCounter)

void FPSCounter::declare(engine::Class<FPSCounter>& c) {
    c.field("m_FpsAccumulator", &FPSCounter::m_FpsAccumulator)
        .field("m_FpsNextPeriod", &FPSCounter::m_FpsNextPeriod)
        .field("m_CurrentFps", &FPSCounter::m_CurrentFps)
        .field("m_Text", &FPSCounter::m_Text);
}

void FPSCounter::Start() {
    m_FpsNextPeriod = static_cast<float>(engine().time().realtimeSinceStartup()) + fpsMeasurePeriod;
    m_Text = GetComponent<engine::Text>();
    if (!m_Text) engine().log().warning("FPSCounter on '" + gameObject()->path() + "': no Text label to show the rate on");
}

void FPSCounter::Update() {
    engine::Text* label = m_Text.get();
    if (!label) return;
    bool show = engine().prefs().GetInt(keys::ShowFPS) == 1;
    double now = engine().time().realtimeSinceStartup();
    if (show && label->enabled()) {
        ++m_FpsAccumulator;
        if (now > m_FpsNextPeriod) {
            m_CurrentFps = static_cast<int>(static_cast<float>(m_FpsAccumulator) / fpsMeasurePeriod);
            m_FpsAccumulator = 0;
            m_FpsNextPeriod += fpsMeasurePeriod;
            label->text = fmt::format(fmt::runtime(display), m_CurrentFps);
        }
    } else if (show) {
        label->setEnabled(true);
        // The periods stood still while the label was hidden; without a fresh
        // start the label would catch up one frame per period and show a
        // rate near zero for as long as it had been hidden.
        m_FpsAccumulator = 0;
        m_FpsNextPeriod = static_cast<float>(now) + fpsMeasurePeriod;
    } else if (label->enabled()) {
        label->setEnabled(false);
    }
}

}  // namespace carsim
