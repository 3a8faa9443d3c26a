// Stand-in for the decal painting package: stamps stickers into the texture
// of a target object where a projector (a position looking along a
// rotation's forward axis) meets it, and keeps and puts back a target's
// painted textures. Painting is done on the CPU into the texture's pixels.
//
//   auto& painter = engine().service<decal::DecalPainter>();
//   painter.CreateDecal(*body, brush.position(), brush.rotation(), sticker,
//                       {.size = 1.98f, .alpha = 0.5f});
//
// A target needs a DecalSurface (the box its texture wraps) and a Renderer.
// The first stamp gives the renderer's own material a painted texture of the
// surface's resolution, made from the texture it showed; later stamps paint
// into that one until the state is saved for restore, after which the next
// stamp starts a new copy, so a saved texture never changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/decal/restore_container.h"
#include "platform/engine/engine.h"
#include "platform/engine/math.h"

namespace engine {
class GameObject;
struct Material;
struct Texture;
}  // namespace engine

namespace decal {

class DecalSurface;

inline constexpr std::string_view kMainTex = "_MainTex";

struct DecalOptions {
    float size = 1.0f;                            // world units across
    engine::Color color = engine::Color::white(); // multiplies the sticker
    float alpha = 1.0f;                           // normalised opacity, 0..1, times color.a
    float angle = 0.0f;                           // degrees about the projection axis
};

class DecalPainter final : public engine::Service {
public:
    explicit DecalPainter(engine::Engine& e) : engine_(e) {}

    // Stamps `decal` onto `target` where the line from `position` along
    // `rotation`'s forward axis first meets its surface (or around `position`
    // when that lies inside it). True when the stamp landed; a stamp that
    // misses, or an invisible one (alpha 0), changes no texture. A missing
    // sticker, surface or renderer is logged and paints nothing.
    bool CreateDecal(engine::GameObject& target, engine::Vec3 position, engine::Quat rotation,
                     const engine::Texture* decal, const DecalOptions& options = {});

    // The shader property the next decal paints into ("_BumpMap"); it goes
    // back to "_MainTex" after that decal.
    void SetPaintProperty(std::string property) { nextProperty_ = std::move(property); }

    // Records the target's textures in its DecalRestoreContainer (made when
    // missing). The recorded textures are never painted again.
    void SaveState(engine::GameObject& target);
    // Gives `target` a restore container holding `saved` (replacing its own).
    void AttachRestore(engine::GameObject& target, const TextureByProperty& saved);
    // Puts the textures of the target's restore container back on its
    // materials. False when it has none.
    bool Restore(engine::GameObject& target);

    uint64_t stampsLanded() const { return landed_; }

private:
    engine::Texture* canvasFor(engine::GameObject& target, DecalSurface& surface, engine::Material& material,
                               const std::string& property);

    engine::Engine& engine_;
    std::string nextProperty_{kMainTex};
    uint64_t landed_ = 0;
};

}  // namespace decal
