/*
 * Registers the trigger and declares ReverbZone, the object it hands to ProximitySwitch for
 * switching.
 */
#include "missions/AudioReverbZone_Trigger.h"

namespace carsim {

CARSIM_REGISTER(AudioReverbZone_Trigger)

void AudioReverbZone_Trigger::declare(engine::Class<AudioReverbZone_Trigger>& c) {
    c.field("ReverbZone", &AudioReverbZone_Trigger::ReverbZone);
}

}  // namespace carsim
