/*
 * Turns the active objects of the given scenes into a flat list of posed shapes, then culls, sorts
 * and rasterizes that list. draw() stores the framebuffer, camera and projection values first,
 * because culling, fog, shading and project() all read them from the members. The recursive walk
 * passes world poses down and reports back whether a renderer was found, which decides if
 * colliders are shown instead. The ground is painted before everything else since it neither tests
 * nor writes depth; other opaque shapes follow, then translucent ones.
 */
#include "platform/render/world_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/decal/decal_surface.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/scene.h"
#include "platform/render/raster.h"

namespace render {
namespace {

using engine::Color;
using engine::Quat;
using engine::Vec3;

// A rotation with a scale, as a matrix: p' = M p.
struct Mat3 {
    // Each column is where one scaled local axis ends up, so a point is scaled first and rotated
    // second, with no quaternion work per vertex.
    Vec3 c0, c1, c2;  // columns
    Vec3 operator*(Vec3 p) const { return c0 * p.x + c1 * p.y + c2 * p.z; }
    static Mat3 of(Quat q, Vec3 s) { return {q * Vec3{s.x, 0, 0}, q * Vec3{0, s.y, 0}, q * Vec3{0, 0, s.z}}; }
};

// One flat-shaded triangle of a mesh that fits the unit cube around the origin; drawItem stretches
// it by the item's size.
struct Tri {
    Vec3 p[3];
    Vec3 n;  // outward
};

// Builds a sphere of diameter 1 from 8 rings of 14 quads. Both halves of a quad share the normal
// through its middle, so they are lit as one facet.
std::vector<Tri> makeSphere() {
    constexpr int kRings = 8, kSegments = 14;
    std::vector<Tri> out;
    auto at = [](int ring, int seg) {
        const float th = 3.14159265f * static_cast<float>(ring) / kRings;
        const float ph = 2 * 3.14159265f * static_cast<float>(seg) / kSegments;
        return Vec3{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)} * 0.5f;
    };
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            Vec3 a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            Vec3 n = engine::normalize(a + b + c + d);
            // At the north pole a and d coincide, so this half would have no area; at the south
            // pole b and c do, which drops the other half. That leaves 196 triangles.
            if (r > 0) out.push_back({{a, b, d}, n});
            if (r < kRings - 1) out.push_back({{b, c, d}, n});
        }
    return out;
}

// Builds a cylinder of diameter 1 and height 1 along y. Each of the 18 segments gives two side
// triangles and one for each cap, 72 in all.
std::vector<Tri> makeCylinder() {
    constexpr int kSegments = 18;
    std::vector<Tri> out;
    auto rim = [](int s, float y) {
        const float ph = 2 * 3.14159265f * static_cast<float>(s) / kSegments;
        return Vec3{std::cos(ph) * 0.5f, y, std::sin(ph) * 0.5f};
    };
    for (int s = 0; s < kSegments; ++s) {
        Vec3 a = rim(s, -0.5f), b = rim(s + 1, -0.5f), c = rim(s + 1, 0.5f), d = rim(s, 0.5f);
        // The sum of the two rim points without y points through the middle of the side panel, so
        // the panel is lit as one flat strip.
        Vec3 n = engine::normalize(Vec3{a.x + b.x, 0, a.z + b.z});
        out.push_back({{a, b, c}, n});
        out.push_back({{a, c, d}, n});
        out.push_back({{Vec3{0, 0.5f, 0}, d, c}, {0, 1, 0}});
        out.push_back({{Vec3{0, -0.5f, 0}, b, a}, {0, -1, 0}});
    }
    return out;
}

// The meshes are built once, on the first call. Any shape other than Sphere gets the cylinder, so
// cubes must be handled before calling this, as drawItem does.
const std::vector<Tri>& unitMesh(engine::MeshShape m) {
    static const std::vector<Tri> sphere = makeSphere(), cylinder = makeCylinder();
    return m == engine::MeshShape::Sphere ? sphere : cylinder;
}

// Goes from a at t = 0 to b at t = 1, but keeps the alpha of a: fogging a colour does not change
// its opacity.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

uint32_t alphaOf(const Color& c) { return static_cast<uint32_t>(std::clamp(c.a, 0.0f, 1.0f) * 256.0f + 0.5f); }

}  // namespace

// Visits children before the object itself, because the object's colliders are added only when no
// renderer was found beneath it. Returns whether this subtree holds a live renderer; colliders do
// not count. The caller has already checked that go is active.
bool WorldRenderer::collect(engine::GameObject& go, Vec3 pos, Quat rot, Vec3 scale) {
    const engine::Transform& t = go.transform();
    // The parent's scale and rotation apply to the local offset: under an unrotated parent at x =
    // 10 with scale 2, a child at local x = 3 lands at 16. Scales multiply per axis, so a pose
    // stays position, rotation and scale, without shear.
    const Vec3 p = pos + rot * engine::mul(scale, t.localPosition());
    const Quat q = rot * t.localRotation();
    const Vec3 s = engine::mul(scale, t.localScale());
    bool drawnBelow = false;
    // The recursive call stands left of the ||, so every active child is still visited after one
    // has reported a renderer.
    for (const auto& c : go.children())
        if (c->activeSelf()) drawnBelow = collect(*c, p, q, s) || drawnBelow;
    const engine::Renderer* r = go.GetComponent<engine::Renderer>();
    if (r && r->isLive()) {
        addRenderer(go, *r, p, q, s);
        return true;
    }
    // A collider stands for its object's looks only where no renderer below does.
    if (!drawnBelow) addColliders(go, p, q, s);
    return drawnBelow;
}

// Queues one shape for a renderer. A decal surface, else a box collider, else a sphere collider on
// the same object replaces the renderer's own mesh and bounds; without a material the shape stays
// white and untextured.
void WorldRenderer::addRenderer(const engine::GameObject& go, const engine::Renderer& r, Vec3 pos, Quat rot,
                                Vec3 scale) {
    Item it{pos, rot, scale, r.meshCenter, r.meshSize, r.mesh, Color::white(), nullptr};
    if (const auto* surface = go.GetComponent<decal::DecalSurface>()) {
        it.center = surface->center;
        it.size = surface->size;
        it.mesh = engine::MeshShape::Cube;
    } else if (const auto* box = go.GetComponent<engine::BoxCollider>()) {
        it.center = box->center;
        it.size = box->size;
        it.mesh = engine::MeshShape::Cube;
    } else if (const auto* sphere = go.GetComponent<engine::SphereCollider>()) {
        it.center = sphere->center;
        it.size = Vec3::one() * (sphere->radius * 2);
        it.mesh = engine::MeshShape::Sphere;
    }
    if (const engine::Material* m = r.currentMaterial()) {
        it.color = m->color;
        it.texture = m->mainTexture();
    }
    items_.push_back(it);
}

void WorldRenderer::addColliders(const engine::GameObject& go, Vec3 pos, Quat rot, Vec3 scale) {
    const WorldLook* look = nullptr;
    // The first component whose class name has a look decides for all colliders of the object; the
    // trigger and static looks are fallbacks.
    for (const auto& c : go.components())
        if ((look = looks_.component(c->classInfo().name))) break;
    for (const auto& c : go.components()) {
        const auto* col = dynamic_cast<const engine::Collider*>(c.get());
        if (!col || !col->isLive()) continue;
        const WorldLook& l = look ? *look : col->isTrigger ? looks_.triggerLook : looks_.staticLook;
        // Colliders that are neither box nor sphere keep this unit size and the look's mesh.
        Item it{pos, rot, scale, col->center, Vec3::one(), l.mesh, l.color, nullptr};
        if (const auto* box = dynamic_cast<const engine::BoxCollider*>(col)) it.size = box->size * l.scale;
        else if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(col)) {
            it.size = Vec3::one() * (sphere->radius * 2 * l.scale);
            // A look chosen by component name keeps its own mesh even on a sphere collider; only
            // the fallback looks are turned into spheres.
            if (!look) it.mesh = engine::MeshShape::Sphere;
        }
        // A vast static slab facing up is the ground.
        const Vec3 extent = engine::mul(engine::vabs(scale), it.size);
        const Vec3 up = rot * Vec3::up();
        // Triggers, bodies that can move and objects with a look of their own are excluded. An
        // up.y above 0.999 allows a tilt of about 2.5 degrees, which matters because drawGround
        // paints a level top.
        it.ground = !col->isTrigger && !col->attachedRigidbody() && !look && extent.x >= looks_.ground.minFootprint &&
                    extent.z >= looks_.ground.minFootprint && up.y > 0.999f;
        items_.push_back(it);
    }
}

// Rises linearly between the two limits: with fogStart 100 and fogEnd 300, a distance of 150 gives
// 0.25. The limits must differ, as their difference is the divisor.
float WorldRenderer::fogAt(float distance) const {
    if (!cam_.fog) return 0;
    return std::clamp((distance - looks_.fogStart) / (looks_.fogEnd - looks_.fogStart), 0.0f, 1.0f);
}

// Uses the view kept from the last draw() and returns false before the first one. On false x and y
// are left untouched; on true they may still lie outside the framebuffer, since nothing clamps
// them. A point straight ahead lands at half the width and half the height.
bool WorldRenderer::project(Vec3 world, float& x, float& y) const {
    if (!fb_) return false;
    Vec3 v = toView_ * (world - cam_.position);
    if (v.z < cam_.nearZ) return false;
    x = (v.x / v.z * focal_ / aspect_ * 0.5f + 0.5f) * static_cast<float>(fb_->width);
    y = (0.5f - v.y / v.z * focal_ * 0.5f) * static_cast<float>(fb_->height);
    return true;
}

void WorldRenderer::draw(Framebuffer& fb, std::span<engine::Scene* const> scenes, const CameraView& camera) {
    fb_ = &fb;
    cam_ = camera;
    toView_ = camera.rotation.normalized().inverse();
    // The distance of an image plane whose half height is 1: a 60 degree view gives about 1.73.
    // The clamp keeps the tangent positive and finite.
    focal_ = 1.0f / std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * engine::kDegToRad * 0.5f);
    aspect_ = static_cast<float>(fb.width) / static_cast<float>(fb.height);
    stats_ = {};
    fb.clear(pack(camera.sky));
    items_.clear();
    for (engine::Scene* s : scenes) {
        if (!s) continue;
        for (const auto& r : s->roots())
            if (r->activeSelf()) collect(*r, Vec3::zero(), Quat::identity(), Vec3::one());
    }
    stats_.items = static_cast<int>(items_.size());
    // Cull by bounding sphere, then draw the opaque front to back (the depth
    // test rejects more) and the translucent back to front over them.
    std::vector<const Item*> opaque, translucent;
    const float kx = focal_ / aspect_, ky = focal_;
    // Lengths of the unnormalized side plane normals (kx, 0, 1) and (0, ky, 1). Scaling the radius
    // by them below saves dividing each plane distance.
    const float lx = std::sqrt(kx * kx + 1), ly = std::sqrt(ky * ky + 1);
    for (Item& it : items_) {
        if (alphaOf(it.color) == 0) continue;  // an invisible volume (a zone) draws nothing
        const Vec3 c = toView_ * (it.position + it.rotation * engine::mul(it.scale, it.center) - cam_.position);
        // Half the diagonal of the scaled box, about 0.87 for a unit cube. It encloses the sphere
        // and cylinder meshes too, so the test may keep an item outside the view but does not drop
        // a visible one.
        const float r = 0.5f * engine::length(engine::mul(engine::vabs(it.scale), it.size));
        if (c.z + r < cam_.nearZ || c.z - r > cam_.farZ) continue;
        if (kx * c.x + c.z < -r * lx || -kx * c.x + c.z < -r * lx) continue;
        if (ky * c.y + c.z < -r * ly || -ky * c.y + c.z < -r * ly) continue;
        // Sorting goes by the depth of the centre. The lists point into items_, so nothing may be
        // added to it until drawing is done.
        it.viewZ = c.z;
        (it.color.a < 0.999f ? translucent : opaque).push_back(&it);
    }
    std::sort(opaque.begin(), opaque.end(), [](const Item* a, const Item* b) { return a->viewZ < b->viewZ; });
    std::sort(translucent.begin(), translucent.end(), [](const Item* a, const Item* b) { return a->viewZ > b->viewZ; });
    for (const Item* it : opaque)
        if (it->ground) drawGround(*it);
    for (const Item* it : opaque)
        if (!it->ground) drawItem(*it, false);
    for (const Item* it : translucent) drawItem(*it, true);
    stats_.drawn = static_cast<int>(opaque.size() + translucent.size());
}

void WorldRenderer::drawItem(const Item& it, bool translucent) {
    Projection proj{focal_, aspect_, cam_.nearZ, fb_->width, fb_->height};
    Rasterizer ras(*fb_, proj);
    const Quat viewRot = toView_ * it.rotation;
    const Mat3 toViewM = Mat3::of(viewRot, it.scale);
    const Vec3 origin = toView_ * (it.position - cam_.position);
    // Normals are multiplied by the inverse scale so they stay perpendicular to a stretched
    // surface; a flattened axis gets 0 instead of a division by zero.
    const Vec3 inv{it.scale.x != 0 ? 1 / it.scale.x : 0, it.scale.y != 0 ? 1 / it.scale.y : 0,
                   it.scale.z != 0 ? 1 / it.scale.z : 0};
    auto shade = [&](Vec3 localNormal, Vec3 viewCentre) {
        const Vec3 nw = engine::normalize(it.rotation * engine::mul(localNormal, inv));
        // Ambient is the floor and the sun fills the rest: with ambient 0.4 and a cosine of 0.5
        // the light is 0.7. Faces turned away from the sun get ambient alone.
        const float light = looks_.ambient + (1 - looks_.ambient) * std::max(0.0f, engine::dot(nw, looks_.sun));
        return std::pair{light, fogAt(engine::length(viewCentre))};
    };
    const uint32_t alpha = translucent ? alphaOf(it.color) : 256;
    auto toView = [&](Vec3 local) { return origin + toViewM * local; };
    // Back faces first, so a translucent volume shows its far side through its near one.
    for (int pass = translucent ? 0 : 1; pass < 2; ++pass) {
        // Opaque items run only this second pass, so their back faces are skipped altogether.
        const bool front = pass == 1;
        if (it.mesh == engine::MeshShape::Cube) {
            const decal::Box box{it.center, it.size};
            for (int f = 0; f < decal::kFaceCount; ++f) {
                const auto face = static_cast<decal::Face>(f);
                ViewVertex q[4];
                const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                Vec3 centre{};
                for (int k = 0; k < 4; ++k) {
                    q[k].p = toView(box.pointOn(face, st[k][0], st[k][1]));
                    centre += q[k].p * 0.25f;
                }
                const Vec3 nView = engine::normalize(viewRot * engine::mul(decal::frameOf(face).normal, inv));
                // The camera is the origin of view space, so centre is also the viewing ray, and a
                // normal pointing against it faces the camera. Using the normal rather than the
                // vertex order keeps this right under mirrored scales.
                const bool facing = engine::dot(nView, centre) < 0;
                if (facing != front) continue;
                auto [light, fog] = shade(decal::frameOf(face).normal, centre);
                Fill fill;
                fill.alpha = alpha;
                const Color lit{it.color.r * light, it.color.g * light, it.color.b * light, 1};
                fill.color = pack(mix(lit, cam_.sky, fog));
                if (it.texture && it.texture->width > 0) {
                    // Each face shows its own pixel rectangle of the texture. With a width of 256
                    // and a tile 64 wide starting at 64, u runs from 0.25 to 0.5.
                    const decal::TileRect tile = decal::tileOf(face, it.texture->width, it.texture->height);
                    const float w = static_cast<float>(it.texture->width), h = static_cast<float>(it.texture->height);
                    for (int k = 0; k < 4; ++k) {
                        q[k].u = (static_cast<float>(tile.x0) + st[k][0] * static_cast<float>(tile.width())) / w;
                        q[k].v = (static_cast<float>(tile.y0) + st[k][1] * static_cast<float>(tile.height())) / h;
                    }
                    fill.texture = it.texture;
                    fill.textureTint = mix(lit, cam_.sky, fog);
                }
                ras.triangle(q[0], q[1], q[2], fill);
                ras.triangle(q[0], q[2], q[3], fill);
                stats_.triangles += 2;
            }
            continue;
        }
        for (const Tri& t : unitMesh(it.mesh)) {
            ViewVertex v[3];
            Vec3 centre{};
            for (int k = 0; k < 3; ++k) {
                v[k].p = toView(it.center + engine::mul(t.p[k], it.size));
                centre += v[k].p * (1.0f / 3);
            }
            // The mesh is stretched by size before the object's scale applies, so the normal is
            // divided by both, here by size and later through inv. A zero size counts as 1.
            const Vec3 nLocal{t.n.x / (it.size.x != 0 ? it.size.x : 1), t.n.y / (it.size.y != 0 ? it.size.y : 1),
                              t.n.z / (it.size.z != 0 ? it.size.z : 1)};
            const Vec3 nView = engine::normalize(viewRot * engine::mul(nLocal, inv));
            if ((engine::dot(nView, centre) < 0) != front) continue;
            auto [light, fog] = shade(nLocal, centre);
            Fill fill;
            fill.alpha = alpha;
            fill.color = pack(mix({it.color.r * light, it.color.g * light, it.color.b * light, 1}, cam_.sky, fog));
            ras.triangle(v[0], v[1], v[2], fill);
            ++stats_.triangles;
        }
    }
    stats_.pixels += ras.pixelsDrawn();
}

void WorldRenderer::drawGround(const Item& it) {
    // The slab's top as tiles: a checker near the camera, then rings of ever
    // larger plain tiles, each fogged by its distance, so the ground fades
    // smoothly into the sky. Its sides lie beyond the horizon.

    Projection proj{focal_, aspect_, cam_.nearZ, fb_->width, fb_->height};
    Rasterizer ras(*fb_, proj);
    const Vec3 c = it.position + it.rotation * engine::mul(it.scale, it.center);
    const Vec3 half = engine::mul(engine::vabs(it.scale), it.size) * 0.5f;
    const float top = c.y + half.y;
    const float minX = c.x - half.x, maxX = c.x + half.x, minZ = c.z - half.z, maxZ = c.z + half.z;
    const GroundLook& g = looks_.ground;
    // The top's normal is straight up, so its cosine with the sun is just the sun's y, the same
    // for every tile.
    const float light = looks_.ambient + (1 - looks_.ambient) * std::max(0.0f, looks_.sun.y);
    const Color plain = mix(g.colors[0], g.colors[1], 0.5f);
    // Clips a tile to the slab's edges, which drops tiles wholly outside it, then shades and draws
    // it.
    auto quad = [&](float x0, float z0, float x1, float z1, Color col) {
        x0 = std::max(x0, minX);
        z0 = std::max(z0, minZ);
        x1 = std::min(x1, maxX);
        z1 = std::min(z1, maxZ);
        if (x0 >= x1 || z0 >= z1) return;
        ViewVertex q[4];
        const Vec3 corners[4] = {{x0, top, z0}, {x1, top, z0}, {x1, top, z1}, {x0, top, z1}};
        bool ahead = false;
        for (int k = 0; k < 4; ++k) {
            q[k].p = toView_ * (corners[k] - cam_.position);
            ahead = ahead || q[k].p.z >= cam_.nearZ;
        }
        // Only tiles with all four corners in front of the near plane's depth, towards or behind
        // the camera, are dropped; the tile under the camera still gets through.
        if (!ahead) return;
        const Vec3 mid{(x0 + x1) * 0.5f, top, (z0 + z1) * 0.5f};
        // The nearest point of the tile decides its fog, so a big far tile
        // does not jump ahead of the small ones around it.
        const Vec3 nearest{std::clamp(cam_.position.x, x0, x1), top, std::clamp(cam_.position.z, z0, z1)};
        // Averages the distances to the nearest point and to the middle: 40 and 60 fog like 50.
        const float fog = fogAt(engine::length(nearest - cam_.position) * 0.5f + engine::length(mid - cam_.position) * 0.5f);
        Fill fill;
        fill.color = pack(mix({col.r * light, col.g * light, col.b * light, 1}, cam_.sky, fog));
        // Without depth, later tiles and all other items simply paint over the ground, so it has
        // to be drawn first.
        fill.depthTest = fill.depthWrite = false;
        ras.triangle(q[0], q[1], q[2], fill);
        ras.triangle(q[0], q[2], q[3], fill);
        stats_.triangles += 2;
    };
    const float tile = g.tile;
    constexpr int kRings = 6;  // each ring doubles the tile and the reach
    // Clearing the lowest bit makes the count even, so half of it is exact: 25 becomes 24, and 1
    // is raised to 4.
    const int kTilesAcross = std::clamp(cam_.groundTiles, 4, 200) & ~1;
    float prevX0 = 0, prevX1 = 0, prevZ0 = 0, prevZ1 = 0;  // what the ring inside covered
    for (int ring = 0; ring < kRings; ++ring) {
        const float t = tile * static_cast<float>(1 << ring);
        // Snapping to whole tiles keeps the pattern fixed in the world as the camera moves. For
        // tile size 1, 24 across and the camera at x = 7.3, the ring starts at -5 and ends at 20.
        const float ox = std::floor(cam_.position.x / t) * t - t * (kTilesAcross / 2);
        const float oz = std::floor(cam_.position.z / t) * t - t * (kTilesAcross / 2);
        for (int iz = 0; iz <= kTilesAcross; ++iz)
            for (int ix = 0; ix <= kTilesAcross; ++ix) {
                const float x0 = ox + static_cast<float>(ix) * t, z0 = oz + static_cast<float>(iz) * t;
                const float x1 = x0 + t, z1 = z0 + t;
                // Only tiles wholly inside the previous ring are skipped; one that straddles its
                // edge is drawn, so no gap opens between rings.
                if (ring > 0 && x0 >= prevX0 && x1 <= prevX1 && z0 >= prevZ0 && z1 <= prevZ1) continue;
                // The parity of the summed tile indices picks the colour; masking the low bit also
                // works for negative indices.
                const int64_t checker = static_cast<int64_t>(std::floor(x0 / tile)) + static_cast<int64_t>(std::floor(z0 / tile));
                // The checker fades out with distance, before its tiles get
                // smaller than pixels and shimmer.
                const float d = std::hypot(x0 + t * 0.5f - cam_.position.x, z0 + t * 0.5f - cam_.position.z);
                // Full contrast up to 4 tiles away, none from 12 tiles on, and none in the outer
                // rings.
                const float contrast = ring == 0 ? std::clamp(1.5f - d / (tile * 8), 0.0f, 1.0f) : 0.0f;
                quad(x0, z0, x1, z1, mix(plain, g.colors[(checker & 1) != 0 ? 1 : 0], contrast));
            }
        prevX0 = ox;
        prevZ0 = oz;
        // The loops include the last index, so a ring is one tile wider than kTilesAcross.
        prevX1 = ox + t * (kTilesAcross + 1);
        prevZ1 = oz + t * (kTilesAcross + 1);
    }
    stats_.pixels += ras.pixelsDrawn();
}

}  // namespace render
