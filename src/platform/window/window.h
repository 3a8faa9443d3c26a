// A desktop window on SDL2 showing what the renderer draws, and the two
// backends of `carsim play` that live on it: the input source (SDL's events
// through the interface to the game) and the presenter (each frame drawn
// and shown). SDL picks its video driver at run time: a desktop's, Xvfb's,
// or "offscreen" (SDL_VIDEODRIVER=offscreen) with no display at all.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/ui/ui_input.h"
#include "platform/render/frame_renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace window {

class Window {
public:
    struct Options {
        int width = 1280, height = 720;  // pixels
        bool fullScreen = false;
        std::string title = "carsim";
    };
    // Null, with the reason, when there is no display to open a window on.
    static std::unique_ptr<Window> open(const Options& o, std::string& why);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The picture's size in pixels (more than the window's on a high-density display).
    void drawableSize(int& w, int& h) const;
    // The display's own mode, for full screen.
    void displaySize(int& w, int& h) const;
    // Window positions (events) to drawable pixels.
    float pixelScale() const;
    bool fullScreen() const;
    void setFullScreen(bool on);
    void resize(int w, int h);
    void setTitle(const std::string& title);
    void present(const render::Framebuffer& fb);
    // The next queued event, if any.
    bool poll(SDL_Event& e);
    // Events as the desktop would send them (window coordinates), for a
    // script that plays through the window: they are read in the next poll.
    void pushKey(int sdlKey, bool down);
    void pushMouseButton(int x, int y, bool down);
    void pushMouseMotion(int x, int y);

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
};

// One thing the player did, as the input source handed it on.
struct PlayerEvent {
    enum class Kind { Key, PointerDown, PointerMove, PointerUp, Scroll, ScreenSize } kind;
    engine::KeyCode key = engine::KeyCode::None;
    bool down = false;
    engine::Vec2 position{};  // screen pixels, (0, 0) bottom-left
    float value = 0;          // Scroll: the wheel's axis value
    int width = 0, height = 0;
    engine::UiInput::Outcome outcome{};
};

// SDL's events, read at the start of each frame: the mouse's left button
// is the pointer, keys are keys, the wheel is "Mouse ScrollWheel", the
// close button quits, a resize changes the screen. M toggles the map view
// (the window's own; the game never sees it). Pointer events and keys go
// through the interface first (engine::UiInput).
class WindowInput final : public engine::InputSource {
public:
    WindowInput(engine::Engine& e, Window& w) : engine_(e), window_(w) {}
    void poll(engine::Input& input) override;
    // Hands on what SDL has queued now, between frames (poll does it at
    // each frame's start): a script's events take effect at its step.
    void pump();

    // Called at the start of every poll, then with every event handed on.
    std::function<void()> onPoll;
    std::function<void(const PlayerEvent&)> onEvent;
    bool mapView = false;

    // A screen position (y up) as the window's event coordinates, for
    // events a script pushes into SDL's queue.
    void toWindow(engine::Vec2 p, int& x, int& y) const;
    // Whether the game's screen is still the size the window was when last read.
    bool screenIsWindow() const { return engine_.screen().width == syncedW_ && engine_.screen().height == syncedH_; }

private:
    engine::Vec2 toScreen(int x, int y) const;
    void pass(PlayerEvent ev);
    void syncScreen();

    engine::Engine& engine_;
    Window& window_;
    bool scrolled_ = false;  // the wheel moved last frame: it goes back to 0
    bool pointerDown_ = false;
    int syncedW_ = 0, syncedH_ = 0;  // the window's size as the screen last took it
};

// Draws each frame at its start (what the last one left) and shows it;
// keeps the window's size and full-screen state and the game's screen in step.
class WindowPresenter final : public engine::Service {
public:
    WindowPresenter(engine::Engine& e, Window& w, WindowInput& input);
    void beginFrame() override;
    render::FrameRenderer& renderer() { return renderer_; }
    // Seconds each frame spent drawing, and handing the picture to the display.
    const std::vector<float>& drawTimes() const { return drawTimes_; }
    const std::vector<float>& presentTimes() const { return presentTimes_; }

private:
    engine::Engine& engine_;
    Window& window_;
    WindowInput& input_;
    render::FrameRenderer renderer_;
    render::Framebuffer fb_;
    double titleAt_ = 0;
    uint64_t titleFrames_ = 0;
    std::vector<float> drawTimes_, presentTimes_;
};

// SDL's key for one of ours, and back; SDLK_UNKNOWN / KeyCode::None for none.
int sdlKeyOf(engine::KeyCode k);
engine::KeyCode keyOfSdl(int sym);

}  // namespace window
