// The decal painter's restore data on a target: for each material of the
// target's renderer, the textures by shader property at the last save.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"

namespace decal {

using TextureByProperty = std::vector<std::map<std::string, engine::Texture*, std::less<>>>;

class DecalRestoreContainer final : public engine::Behaviour {
    CARSIM_COMPONENT(DecalRestoreContainer, engine::Behaviour)

public:
    static void declare(engine::Class<DecalRestoreContainer>& c);
    DecalRestoreContainer() = default;
    DecalRestoreContainer(const DecalRestoreContainer&) = default;

    // Made by the painter at run time, never in scene data. Textures are
    // assets and live for the whole run.
    TextureByProperty textureByProperty;
};

}  // namespace decal
