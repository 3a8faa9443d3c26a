/*
 * Draws one frame: the world through a chosen camera or from above, then the map marker if the map
 * is on, then the interface over both. render() collects the shown scenes once and gives the same
 * list to the world and to the layout. The order matters because each stage paints over the last,
 * and because the marker asks world_ to project points after it has been given this frame's view.
 */
#include "platform/render/frame_renderer.h"

#include <cmath>

#include "platform/engine/assets.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

namespace render {
namespace {

constexpr float kMapHeight = 260;     // metres above the vehicle
constexpr float kMapFieldOfView = 40;  // degrees: about 190 m from top to bottom

bool tagged(const engine::GameObject* go) {
    for (; go; go = go->parent())
        if (go->CompareTag("MainCamera")) return true;
    return false;
}

}  // namespace

// The search ends at the first scene with a tagged live camera, but `below` and `first` last
// across scenes. A tagged camera in a later scene therefore beats an untagged one in an earlier
// scene.
const engine::Camera* activeCamera(engine::Engine& e) {
    const engine::Camera* below = nullptr;
    const engine::Camera* first = nullptr;
    for (engine::Scene* s : engine::shownScenes(e)) {
        const engine::Camera* found = nullptr;
        s->forEach([&](engine::GameObject& go) {
            if (found) return;
            const auto* cam = go.GetComponent<engine::Camera>();
            if (!cam || !cam->isLive()) return;
            if (go.CompareTag("MainCamera")) found = cam;
            else if (!below && tagged(&go)) below = cam;
            else if (!first) first = cam;
        });
        if (found) return found;
    }
    return below ? below : first;
}

FrameRenderer::FrameRenderer(const std::filesystem::path& dataDir) {
    const auto file = dataDir / "looks.json";
    std::error_code ec;
    // A missing file is not reported and leaves the defaults in place; the error_code form of
    // exists() keeps a failed lookup from throwing.
    if (!dataDir.empty() && std::filesystem::exists(file, ec)) looks_.load(file, problems_);
    if (!font_.available()) problems_.push_back(font_.problem());
}

void FrameRenderer::render(engine::Engine& e, Framebuffer& fb) {
    const std::vector<engine::Scene*> scenes = engine::shownScenes(e);
    CameraView view;
    const engine::Camera* cam = activeCamera(e);
    if (cam) {
        view.position = cam->transform().position();
        view.rotation = cam->transform().rotation();
        view.fieldOfView = cam->fieldOfView;
        view.sky = cam->backgroundColor;
    }
    if (mapView) {
        engine::Vec3 centre = view.position;
        // Without a vehicle the map is centred on the camera, or on the default view position when
        // there is no camera either.
        if (auto* v = e.service<vehicle::VehiclePackage>().dashboardVehicle()) centre = v->transform().position();
        view.position = centre + engine::Vec3{0, kMapHeight, 0};
        view.rotation = engine::Quat::euler({90, 0, 0});  // looking down, north up
        view.fieldOfView = kMapFieldOfView;
        view.farZ = kMapHeight * 3;
        view.fog = false;
        view.groundTiles = 40;  // the checker out to the map's edges
    }
    if (cam || mapView) world_.draw(fb, scenes, view);
    else fb.clear(0xff000000u);  // no camera: the interface over black, as on a device
    if (mapView) drawMapMarker(e, fb);
    layout_.build(scenes, static_cast<float>(fb.width), static_cast<float>(fb.height));
    ui_.draw(fb, layout_, &e.assets());
}

void FrameRenderer::drawMapMarker(engine::Engine& e, Framebuffer& fb) {
    // The sizes below are for a screen 720 pixels high; at 1440, s is 2 and the disc's radius of
    // 14 becomes 28.
    const float s = static_cast<float>(fb.height) / 720.0f;
    if (auto* v = e.service<vehicle::VehiclePackage>().dashboardVehicle()) {
        float x = 0, y = 0;
        const engine::Vec3 p = v->transform().position();
        if (world_.project(p, x, y)) {
            const engine::Vec3 f = v->transform().forward();
            float hx = 0, hy = 0;
            // Flattened so that the dot keeps its distance when the vehicle points up or down a
            // slope. Nine metres is about 34 pixels at 720 high (9 * 720 / 189), clear of the
            // disc's rim at 16.
            world_.project(p + engine::normalize(engine::Vec3{f.x, 0, f.z}) * 9.0f, hx, hy);
            const float r = 14 * s;
            // A square whose corner radius is half its side comes out round. The larger dark one
            // goes first and is left showing as a rim.
            ui_.fillRounded(fb, x - r - 2 * s, y - r - 2 * s, x + r + 2 * s, y + r + 2 * s, r + 2 * s, {0.1f, 0.1f, 0.1f, 0.9f});
            ui_.fillRounded(fb, x - r, y - r, x + r, y + r, r, {1.0f, 0.84f, 0.1f, 1});
            const float k = 6 * s;
            ui_.fillRounded(fb, hx - k, hy - k, hx + k, hy + k, k, {1.0f, 0.84f, 0.1f, 1});
        }
    }
    // Below the frame rate, at the top centre, clear of the corner displays.
    const float x0 = static_cast<float>(fb.width) * 0.5f - 85 * s, y0 = 48 * s;
    ui_.fillRounded(fb, x0, y0, x0 + 170 * s, y0 + 40 * s, 10 * s, {0.05f, 0.08f, 0.12f, 0.75f});
    ui_.drawLabel(fb, "MAP  N \xE2\x86\x91", x0, y0, x0 + 170 * s, y0 + 40 * s, static_cast<int>(22 * s), true,
                  engine::Color::white());
}

}  // namespace render
