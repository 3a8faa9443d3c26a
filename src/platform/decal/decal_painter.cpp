/*
 * Turns a projector pose into paint on a target's texture and manages which texture receives it. A
 * stamp is checked, its ray is intersected with the surface's box in local space, and the hit
 * point becomes the centre of a world-space projection that is handed to stampOntoBox. Before
 * painting, the material is made to show a canvas owned by the DecalSurface, copied from whatever
 * it showed before. Saving records the shown textures and makes the surface forget its canvases,
 * so later stamps start new ones and Restore can put the recorded ones back.
 */
#include "platform/decal/decal_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "platform/decal/decal_surface.h"
#include "platform/decal/stamp.h"
#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"

namespace decal {
namespace {

using engine::Vec3;

// Samples the transform at the origin and at the three unit points; the differences are the images
// of the axes, with scale and rotation included.
Affine affineOf(const engine::Transform& t) {
    const Vec3 o = t.TransformPoint({0, 0, 0});
    return {o, t.TransformPoint({1, 0, 0}) - o, t.TransformPoint({0, 1, 0}) - o, t.TransformPoint({0, 0, 1}) - o};
}

// Where a line from `from` along `dir` (box space) first meets the box, as
// the line parameter; 0 when it starts inside. False when it misses.
bool enterBox(const Box& box, Vec3 from, Vec3 dir, float& t) {
    // Intersects the line's parameter ranges between the three pairs of faces. For a unit box at
    // the origin, a start at z = -3 looking along +z gives 2.5 to 3.5, so t is 2.5. As tmin starts
    // at 0, a box wholly behind the start leaves tmax negative and counts as a miss.
    const Vec3 lo = box.center - box.half(), hi = box.center + box.half();
    float tmin = 0, tmax = 1e30f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing would blow up, and the line can only hit if it
        // already lies between them.
        if (std::fabs(dir[i]) < 1e-12f) {
            if (from[i] < lo[i] || from[i] > hi[i]) return false;
            continue;
        }
        float t0 = (lo[i] - from[i]) / dir[i], t1 = (hi[i] - from[i]) / dir[i];
        if (t0 > t1) std::swap(t0, t1);
        tmin = std::max(tmin, t0);
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return false;
    }
    t = tmin;
    return true;
}

// What an unpainted property looks like: white for colour, a flat normal for a bump map.
engine::Color blankOf(std::string_view property) {
    return property == "_BumpMap" ? engine::Color{0.5f, 0.5f, 1.0f, 1.0f} : engine::Color::white();
}

// Fills `canvas` from `source`, scaled to the canvas (nearest texel); blank without a source.
void copyInto(engine::Texture& canvas, const engine::Texture* source, std::string_view property) {
    // The copies below assume four bytes per texel, so a source whose buffer does not match its
    // size is treated as absent.
    const bool usable = source && source->width > 0 && source->height > 0 &&
                        source->pixels.size() == static_cast<size_t>(source->width) * static_cast<size_t>(source->height) * 4;
    if (!usable) {
        canvas.resize(canvas.width, canvas.height, blankOf(property));
        return;
    }
    if (source->width == canvas.width && source->height == canvas.height) {
        std::memcpy(canvas.pixels.data(), source->pixels.data(), canvas.pixels.size());
        return;
    }
    for (int y = 0; y < canvas.height; ++y) {
        // Integer scaling stays inside the source: with 256 rows into 512, row 511 reads 511 * 256
        // / 512 = 255. The product is taken in 64 bits.
        const int sy = static_cast<int>(static_cast<int64_t>(y) * source->height / canvas.height);
        const uint8_t* srow = source->pixels.data() + static_cast<size_t>(sy) * static_cast<size_t>(source->width) * 4;
        uint8_t* drow = canvas.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(canvas.width) * 4;
        for (int x = 0; x < canvas.width; ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * source->width / canvas.width);
            std::memcpy(drow + x * 4, srow + sx * 4, 4);
        }
    }
}

}  // namespace

engine::Texture* DecalPainter::canvasFor(engine::GameObject& target, DecalSurface& surface, engine::Material& material,
                                         const std::string& property) {
    engine::Texture* shown = material.GetTexture(property);
    // A reference into the map, so assigning a new texture below also records it as the surface's
    // canvas.
    engine::Texture*& own = surface.canvases_.byProperty[property];
    // Owning a canvas is not enough: after a restore the material may show another texture, and
    // then the canvas is refilled from that one.
    if (own && shown == own) return own;
    const int res = std::clamp(surface.resolution, 16, 4096);
    if (!own || own->width != res || own->height != res)
        own = &engine_.assets().addTexture(fmt::format("{} {} (Painted)", target.path(), property), res, res);
    copyInto(*own, shown, property);
    material.SetTexture(property, own);
    return own;
}

bool DecalPainter::CreateDecal(engine::GameObject& target, Vec3 position, engine::Quat rotation,
                               const engine::Texture* decal, const DecalOptions& options) {
    // Taken before any check, so a stamp that is skipped or misses also uses up the chosen
    // property and the next one paints the main texture.
    const std::string property = std::exchange(nextProperty_, std::string(kMainTex));
    auto skip = [&](std::string_view why) {
        engine_.log().warning(fmt::format("decal: {}: {}; nothing painted", target.path(), why));
        return false;
    };
    if (!decal) return skip("no sticker texture");
    if (decal->width <= 0 || decal->height <= 0) return skip(fmt::format("sticker '{}' has no pixels", decal->name));
    auto* surface = target.GetComponent<DecalSurface>();
    if (!surface) return skip("it has no DecalSurface");
    auto* renderer = target.GetComponent<engine::Renderer>();
    engine::Material* material = renderer ? renderer->material() : nullptr;
    if (!material) return skip("it has no Renderer with a material");
    // The negated comparison also rejects NaN, which a plain size <= 0 would let through.
    if (!(options.size > 0) || !std::isfinite(options.size)) return skip(fmt::format("decal size {} is not above 0", options.size));

    const Box box = surface->box();
    const engine::Transform& t = target.transform();
    const Vec3 forward = normalize(rotation * Vec3::forward());
    const Vec3 from = t.InverseTransformPoint(position);
    // Left unnormalised on purpose: forward has unit length in the world, so the hit parameter is
    // a world distance even on a scaled target. At scale 2 the local direction has length 0.5.
    const Vec3 dir = t.InverseTransformPoint(position + forward) - from;
    float hit = 0;
    if (!enterBox(box, from, dir, hit)) return false;  // the projector points past the body

    const float alpha = std::clamp(std::isfinite(options.alpha) ? options.alpha : 1.0f, 0.0f, 1.0f);
    const float opacity = alpha * std::clamp(options.color.a, 0.0f, 1.0f);
    // Counted before the opacity test, so a fully transparent stamp that hits the box still counts
    // as landed.
    ++landed_;
    if (opacity <= 0) return true;  // an invisible stamp: no texture needs to change

    // Turning about forward rotates the sticker's right and up axes in its plane and leaves the
    // projection direction alone.
    const engine::Quat spin = engine::Quat::angleAxis(std::isfinite(options.angle) ? options.angle : 0.0f, forward);
    Projection p;
    p.center = t.TransformPoint(from + dir * hit);
    p.forward = forward;
    p.right = normalize(spin * (rotation * Vec3::right()));
    p.up = normalize(spin * (rotation * Vec3::up()));
    p.size = options.size;
    // Paint reaches this far before and behind the hit point, so a size of 1.98 covers faces
    // within 0.99 units along the projection.
    p.depth = options.size * 0.5f;
    p.tint = {options.color.r, options.color.g, options.color.b, opacity};

    engine::Texture* canvas = canvasFor(target, *surface, *material, property);
    stampOntoBox(*canvas, box, affineOf(t), *decal, p);
    engine_.note(engine::TimelineEvent::Kind::Note, fmt::format("{} decal {}", target.path(), decal->name));
    return true;
}

void DecalPainter::SaveState(engine::GameObject& target) {
    auto* renderer = target.GetComponent<engine::Renderer>();
    auto* container = target.GetComponent<DecalRestoreContainer>();
    if (!container) container = target.AddComponent<DecalRestoreContainer>();
    // Emptied first, so saving a target without a material leaves nothing to restore and Restore
    // returns false.
    container->textureByProperty.clear();
    if (engine::Material* m = renderer ? renderer->material() : nullptr)
        container->textureByProperty.emplace_back(m->textures.begin(), m->textures.end());
    // What was saved is kept as it is: the next stamp paints into a new copy.
    if (auto* surface = target.GetComponent<DecalSurface>()) surface->canvases_.byProperty.clear();
}

void DecalPainter::AttachRestore(engine::GameObject& target, const TextureByProperty& saved) {
    auto* container = target.GetComponent<DecalRestoreContainer>();
    if (!container) container = target.AddComponent<DecalRestoreContainer>();
    container->textureByProperty = saved;
}

bool DecalPainter::Restore(engine::GameObject& target) {
    auto* container = target.GetComponent<DecalRestoreContainer>();
    auto* renderer = target.GetComponent<engine::Renderer>();
    engine::Material* m = renderer ? renderer->material() : nullptr;
    if (!container || container->textureByProperty.empty() || !m) return false;
    // Only the first entry is applied, matching SaveState, which records the renderer's one
    // material.
    for (const auto& [property, texture] : container->textureByProperty.front()) m->SetTexture(property, texture);
    return true;
}

}  // namespace decal
