// What the player sees of a running game, drawn into a framebuffer on the
// CPU: the world through the active camera (or the map from above), then the
// user interface laid out at the framebuffer's size. `carsim play`, `carsim
// shot`, the rendering tests and the benchmark all draw through this one path.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/ui/layout.h"
#include "platform/render/font.h"
#include "platform/render/framebuffer.h"
#include "platform/render/looks.h"
#include "platform/render/ui_renderer.h"
#include "platform/render/world_renderer.h"

namespace engine {
class Camera;
class Engine;
class Scene;
}  // namespace engine

namespace render {

// The camera the player looks through: the live camera on an object tagged
// "MainCamera", else a live camera below such an object (a slope camera on
// the driving rig), else the first live camera; null when none is live.
const engine::Camera* activeCamera(engine::Engine& e);

class FrameRenderer {
public:
    // Reads `dataDir`/looks.json when it exists; its problems are in problems().
    explicit FrameRenderer(const std::filesystem::path& dataDir);

    // The map: the world straight from above, north up, around the vehicle.
    bool mapView = false;

    // Draws the current state of `e` into `fb` (its size is the screen's).
    void render(engine::Engine& e, Framebuffer& fb);

    const engine::UiLayout& layout() const { return layout_; }
    const Looks& looks() const { return looks_; }
    Font& font() { return font_; }
    const WorldStats& worldStats() const { return world_.stats(); }
    const std::vector<std::string>& problems() const { return problems_; }

private:
    void drawMapMarker(engine::Engine& e, Framebuffer& fb);

    Looks looks_;
    std::vector<std::string> problems_;
    Font font_;
    WorldRenderer world_{looks_};
    UiRenderer ui_{looks_, font_};
    engine::UiLayout layout_;
};

}  // namespace render
