/*
 * Unpauses the listener unless the stored Audio value is exactly 1; an absent key counts as 0.
 */
#include "core/AudioPause.h"

#include "core/PrefKeys.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"

namespace carsim {

void resumeAudioRespectingSetting(engine::Engine& e) {
    e.audio().setPause(e.prefs().GetInt(keys::Audio) == 1);
}

}  // namespace carsim
