// The 3D world from a camera: every live Renderer in its shape and material,
// the colliders of objects that have no renderer below them in the looks of
// data/looks.json, trigger volumes translucent, the ground as tiles that fade
// into the sky colour with distance. Flat-shaded by one sun.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/math.h"
#include "platform/render/framebuffer.h"
#include "platform/render/looks.h"

namespace engine {
class GameObject;
class Scene;
struct Texture;
}  // namespace engine

namespace render {

struct CameraView {
    engine::Vec3 position{};
    engine::Quat rotation{};
    float fieldOfView = 60;  // vertical, degrees
    engine::Color sky{0.49f, 0.71f, 0.90f, 1};
    float nearZ = 0.3f, farZ = 1500;
    bool fog = true;  // distance haze into the sky colour (the map has none)
    int groundTiles = 24;  // checker tiles across the square around the camera
};

struct WorldStats {
    int items = 0, drawn = 0, triangles = 0;
    uint64_t pixels = 0;
};

class WorldRenderer {
public:
    explicit WorldRenderer(const Looks& looks) : looks_(looks) {}

    // Clears to the sky and draws the world of `scenes` as `camera` sees it.
    void draw(Framebuffer& fb, std::span<engine::Scene* const> scenes, const CameraView& camera);
    const WorldStats& stats() const { return stats_; }

    // Where a world point lands on the framebuffer of the last draw; false
    // when it is behind the camera.
    bool project(engine::Vec3 world, float& x, float& y) const;

private:
    struct Item {
        engine::Vec3 position;   // world pose of the shape's object
        engine::Quat rotation;
        engine::Vec3 scale;
        engine::Vec3 center, size;  // the shape, in the object's space
        engine::MeshShape mesh = engine::MeshShape::Cube;
        engine::Color color;
        const engine::Texture* texture = nullptr;
        bool ground = false;
        float viewZ = 0;
    };
    bool collect(engine::GameObject& go, engine::Vec3 pos, engine::Quat rot, engine::Vec3 scale);
    void addRenderer(const engine::GameObject& go, const engine::Renderer& r, engine::Vec3 pos, engine::Quat rot,
                     engine::Vec3 scale);
    void addColliders(const engine::GameObject& go, engine::Vec3 pos, engine::Quat rot, engine::Vec3 scale);
    void drawItem(const Item& it, bool translucent);
    void drawGround(const Item& it);
    float fogAt(float distance) const;  // 0 clear .. 1 all sky

    const Looks& looks_;
    std::vector<Item> items_;
    WorldStats stats_;
    // The frame being drawn.
    Framebuffer* fb_ = nullptr;
    CameraView cam_;
    engine::Quat toView_;
    float focal_ = 1, aspect_ = 1;
};

}  // namespace render
