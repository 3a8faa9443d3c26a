// Ending the global audio pause of a pause menu or a failure panel.
#pragma once

namespace engine {
class Engine;
}

namespace carsim {

// Ends a pause the game set itself without overriding the player's setting:
// the listener's global pause becomes (stored "Audio" == 1), so "all sound
// off" chosen in the main menu stays in force after resume, restart or home.
void resumeAudioRespectingSetting(engine::Engine& e);

}  // namespace carsim
