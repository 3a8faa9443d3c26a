// Marks an object as a decal target: the box its texture wraps (see
// box_unwrap.h) and the resolution of the texture the painter paints into.
// The object also needs a Renderer; decals go into its own material.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/decal/box_unwrap.h"
#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"

namespace decal {

class DecalPainter;

class DecalSurface final : public engine::Behaviour {
    CARSIM_COMPONENT(DecalSurface, engine::Behaviour)

public:
    static void declare(engine::Class<DecalSurface>& c);
    DecalSurface() = default;
    DecalSurface(const DecalSurface&) = default;

    engine::Vec3 center{};         // of the painted box, in this object's space
    engine::Vec3 size{1, 1, 1};    // of the painted box
    int resolution = 512;          // width and height of the painted texture, texels (16..4096)

    Box box() const { return {center, size}; }
    void validate(std::vector<std::string>& problems) const override;

private:
    friend class DecalPainter;
    // The textures this surface paints into, one per shader property. Only
    // these are painted in place; any other texture the material shows
    // (a shared asset, a texture saved for restore, another body's paint) is
    // copied first, so painting never changes what another object shows.
    struct Canvases {
        Canvases() = default;
        Canvases(const Canvases&) {}  // a copied body paints into textures of its own
        Canvases& operator=(const Canvases&) = delete;
        std::map<std::string, engine::Texture*, std::less<>> byProperty;
    };
    Canvases canvases_;
};

}  // namespace decal
