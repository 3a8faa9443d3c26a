// Mission operations of the gameplay controller: accepting, confirming,
// continuing, restarting and leaving missions, and the mission volumes and
// speed cameras they switch.
#include "gameplay/Gameplay_Handler.h"

namespace carsim {

void Gameplay_Handler::declareMissionOps(engine::Class<Gameplay_Handler>& c) {
    // The mission operations are declared here as they are added.
    (void)c;
}

}  // namespace carsim
