/*
 * Starts a real-time wait whenever the panel is enabled, then deactivates the panel's own object
 * once the wait ends.
 */
#include "ads/adLoadingCanvas.h"

#include "platform/engine/game_object.h"

namespace carsim {

CARSIM_REGISTER(adLoadingCanvas)

void adLoadingCanvas::declare(engine::Class<adLoadingCanvas>&) {}

void adLoadingCanvas::OnEnable() { StartCoroutine(HideLater()); }

engine::Routine adLoadingCanvas::HideLater() {
    co_await engine::WaitForSecondsRealtime{kShownSeconds};
    gameObject()->SetActive(false);
}

}  // namespace carsim
