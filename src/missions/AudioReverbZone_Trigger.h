// A volume that switches a reverberation zone (a tunnel's, an underpass's)
// on while the player's vehicle is inside it.
#pragma once

#include "missions/ProximitySwitch.h"

namespace carsim {

class AudioReverbZone_Trigger : public ProximitySwitch {
    CARSIM_COMPONENT(AudioReverbZone_Trigger, ProximitySwitch)

public:
    static void declare(engine::Class<AudioReverbZone_Trigger>& c);
    AudioReverbZone_Trigger() = default;
    AudioReverbZone_Trigger(const AudioReverbZone_Trigger&) = default;

    engine::Ref<engine::GameObject> ReverbZone;

protected:
    const engine::Ref<engine::GameObject>& switched() const override { return ReverbZone; }
};

}  // namespace carsim
