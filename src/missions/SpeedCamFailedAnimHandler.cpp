/*
 * Provides the steps of the too-slow display as registered operations, which share three parts and
 * rely on being called in order: current speed, required speed, reset. Each step hides only what
 * the step before it left showing, so a skipped step can leave a part visible.
 */
#include "missions/SpeedCamFailedAnimHandler.h"

#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"

namespace carsim {

CARSIM_REGISTER(SpeedCamFailedAnimHandler)

engine::Ref<SpeedCamFailedAnimHandler> SpeedCamFailedAnimHandler::instance;

using steps::setActive;

void SpeedCamFailedAnimHandler::declare(engine::Class<SpeedCamFailedAnimHandler>& c) {
    c.field("WarningText", &SpeedCamFailedAnimHandler::WarningText)
        .field("CurrentSpeed", &SpeedCamFailedAnimHandler::CurrentSpeed)
        .field("RequiredSpeed", &SpeedCamFailedAnimHandler::RequiredSpeed)
        .op("ShowCurrentSpeed", &SpeedCamFailedAnimHandler::ShowCurrentSpeed)
        .op("ShowRequiredSpeed", &SpeedCamFailedAnimHandler::ShowRequiredSpeed)
        .op("ResetAnimSettings", &SpeedCamFailedAnimHandler::ResetAnimSettings);
}

void SpeedCamFailedAnimHandler::Start() { instance = this; }

void SpeedCamFailedAnimHandler::ShowCurrentSpeed() {
    setActive(WarningText, false);
    setActive(CurrentSpeed, true);
}

void SpeedCamFailedAnimHandler::ShowRequiredSpeed() {
    // WarningText is not touched here; ShowCurrentSpeed has already hidden it.
    setActive(RequiredSpeed, true);
    setActive(CurrentSpeed, false);
}

// CurrentSpeed is not touched here, since ShowRequiredSpeed has hidden it by now.
void SpeedCamFailedAnimHandler::ResetAnimSettings() {
    setActive(WarningText, true);
    setActive(RequiredSpeed, false);
    // Without a gameplay controller the parts are still reset, but the display itself stays as it
    // is.
    if (Gameplay_Handler* gh = Gameplay_Handler::instance.get()) setActive(gh->SpeedCamFailedAnim, false);
}

}  // namespace carsim
