/*
 * Registers the restore component and declares no fields for it.
 */
#include "platform/decal/restore_container.h"

namespace decal {

CARSIM_REGISTER(DecalRestoreContainer)

void DecalRestoreContainer::declare(engine::Class<DecalRestoreContainer>&) {}

}  // namespace decal
