/*
 * Drives a material's texture offset from the physics clock while the player's vehicle has
 * scrollable vinyls. The offset is computed from total time, not accumulated, so scrolling that
 * resumes after a break jumps to where the clock puts it.
 */
#include "missions/Scroll_Texture.h"

#include "garage/PlayerVehicle_Settings.h"
#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(Scroll_Texture)

engine::Ref<Scroll_Texture> Scroll_Texture::instance;

void Scroll_Texture::declare(engine::Class<Scroll_Texture>& c) {
    c.field("Scroll_X", &Scroll_Texture::Scroll_X)
        .field("Scroll_Y", &Scroll_Texture::Scroll_Y)
        .field("ScrollTheTexture", &Scroll_Texture::ScrollTheTexture)
        .field("material", &Scroll_Texture::material);
}

void Scroll_Texture::OnEnable() { instance = this; }

void Scroll_Texture::FixedUpdate() {
    const PlayerVehicle_Settings* vehicle = PlayerVehicle_Settings::instance.get();
    if (!vehicle || !vehicle->hasScrollableVinyls || !material) return;
    const double t = clock_.of(*this).fixedTime();
    // At 0.1 widths per second, 25 s gives an offset of 2.5.
    material->mainTextureOffset = {static_cast<float>(t * Scroll_X), static_cast<float>(t * Scroll_Y), 0};
}

// Reports the missing material that FixedUpdate passes over in silence.
void Scroll_Texture::validate(std::vector<std::string>& problems) const {
    if (!material) problems.emplace_back("material: no material to scroll");
}

}  // namespace carsim
