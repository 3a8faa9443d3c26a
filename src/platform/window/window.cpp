/*
 * Connects the engine to an SDL window, in both directions. WindowInput empties SDL's event queue,
 * converts keys and pointer positions to the engine's terms, hands them to the UI input and passes
 * each as a PlayerEvent to an optional listener. WindowPresenter renders the game into a
 * framebuffer on the CPU, and Window copies that to the screen through a streaming texture. Both
 * sides use the window's drawable size in pixels, and syncScreen writes it into the engine's
 * screen, so drawing and pointer positions agree.
 */
#include "platform/window/window.h"

#include <chrono>

#include <SDL.h>
#include <fmt/format.h>

namespace window {
namespace {

constexpr size_t kKeptTimes = 1 << 20;  // about five hours of frames

struct KeyPair {
    engine::KeyCode key;
    SDL_Keycode sym;
};

// Keys outside the letter, digit and function key ranges. Both conversions below search this one
// table, so an entry added here works in both directions.
constexpr KeyPair kKeys[] = {
    {engine::KeyCode::Escape, SDLK_ESCAPE},       {engine::KeyCode::Space, SDLK_SPACE},
    {engine::KeyCode::Return, SDLK_RETURN},       {engine::KeyCode::Backspace, SDLK_BACKSPACE},
    {engine::KeyCode::Tab, SDLK_TAB},             {engine::KeyCode::UpArrow, SDLK_UP},
    {engine::KeyCode::DownArrow, SDLK_DOWN},      {engine::KeyCode::LeftArrow, SDLK_LEFT},
    {engine::KeyCode::RightArrow, SDLK_RIGHT},    {engine::KeyCode::LeftShift, SDLK_LSHIFT},
    {engine::KeyCode::LeftControl, SDLK_LCTRL},
};

}  // namespace

int sdlKeyOf(engine::KeyCode k) {
    using engine::KeyCode;
    const int i = static_cast<int>(k);
    // Relies on the letters being consecutive in both enums: C is 2 after A, which gives SDLK_a +
    // 2, SDL's code for c. The digits and function keys work the same way.
    if (k >= KeyCode::A && k <= KeyCode::Z) return SDLK_a + (i - static_cast<int>(KeyCode::A));
    if (k >= KeyCode::Alpha0 && k <= KeyCode::Alpha9) return SDLK_0 + (i - static_cast<int>(KeyCode::Alpha0));
    if (k >= KeyCode::F1 && k <= KeyCode::F12) return SDLK_F1 + (i - static_cast<int>(KeyCode::F1));
    for (const auto& p : kKeys)
        if (p.key == k) return p.sym;
    return SDLK_UNKNOWN;
}

engine::KeyCode keyOfSdl(int sym) {
    using engine::KeyCode;
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
    for (const auto& p : kKeys)
        if (p.sym == sym) return p.key;
    return KeyCode::None;
}

// Returns null and puts the reason in why if a step fails. The Window object is created only after
// SDL has started, because its destructor shuts the same subsystems down; from there on an early
// return releases whatever exists so far.
std::unique_ptr<Window> Window::open(const Options& o, std::string& why) {
    if (o.width < 1 || o.height < 1 || o.width > 16384 || o.height > 16384) {
        why = fmt::format("a window of {} x {} pixels", o.width, o.height);
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    // With high DPI allowed, the drawable area can have more pixels than the window's size in its
    // own units; pixelScale gives the ratio.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!w->window_) {
        why = SDL_GetError();
        return nullptr;
    }
    // The picture is drawn on the CPU; SDL only copies it to the screen, with
    // whatever it has (a GPU, or its own software renderer).
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) {
        why = SDL_GetError();
        return nullptr;
    }
    return w;
}

Window::~Window() {
    // The order matters: destroying the renderer also frees its textures, and the renderer depends
    // on the window.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::drawableSize(int& w, int& h) const {
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
    // Never below 1, so callers can size a framebuffer or divide by the result.
    w = std::max(w, 1);
    h = std::max(h, 1);
}

void Window::displaySize(int& w, int& h) const {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0) {
        w = mode.w;
        h = mode.h;
    } else {
        drawableSize(w, h);
    }
}

float Window::pixelScale() const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    drawableSize(dw, dh);
    // A window 800 units wide with 1600 drawable pixels gives 2. The width alone decides, and the
    // result is used for both axes.
    return ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
}

// SDL's desktop full screen flag contains this bit, so the test covers both kinds of full screen.
bool Window::fullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::setFullScreen(bool on) { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

void Window::resize(int w, int h) {
    // Ignored in full screen, where the desktop decides the size.
    if (w > 0 && h > 0 && !fullScreen()) SDL_SetWindowSize(window_, w, h);
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::present(const render::Framebuffer& fb) {
    // The texture is kept between frames and made anew only when the picture changes size. If
    // creation fails, this frame is not shown and the next call tries again.
    if (!texture_ || textureW_ != fb.width || textureH_ != fb.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fb.width, fb.height);
        textureW_ = fb.width;
        textureH_ = fb.height;
    }
    if (!texture_) return;
    // The last argument is the length of a row in bytes: rows follow each other without padding,
    // and a pixel must have the texture's ARGB8888 layout.
    SDL_UpdateTexture(texture_, nullptr, fb.color.data(), fb.width * static_cast<int>(sizeof(render::Pixel)));
    SDL_RenderClear(renderer_);
    // Without rectangles the whole texture is stretched over the whole window, so a picture of
    // another size still fills it.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool Window::poll(SDL_Event& e) { return SDL_PollEvent(&e) != 0; }

// Puts a made-up key event into SDL's own queue, so it takes the same way through pump as a real
// one. The repeat field stays 0; pump would skip the event otherwise.
void Window::pushKey(int sdlKey, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sdlKey;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sdlKey);
    SDL_PushEvent(&e);
}

// The position is in window units with y down, as in SDL's own events; pump converts it with
// toScreen.
void Window::pushMouseButton(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// Has an effect in pump only between a press and its release, since motion without a held pointer
// is dropped there.
void Window::pushMouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window_);
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

engine::Vec2 WindowInput::toScreen(int x, int y) const {
    // Pixel centres, with y up from the bottom as the game counts.
    const float s = window_.pixelScale();
    // With scale 2 and a screen 1200 high, the window point (10, 20) becomes (21, 1159).
    return {(static_cast<float>(x) + 0.5f) * s, static_cast<float>(engine_.screen().height) - (static_cast<float>(y) + 0.5f) * s};
}

// The inverse of toScreen: (21, 1159) gives 10.5 and 20.5, and rounding down returns (10, 20). The
// half pixel added there keeps small rounding errors from reaching a neighbouring pixel.
void WindowInput::toWindow(engine::Vec2 p, int& x, int& y) const {
    const float s = window_.pixelScale();
    x = static_cast<int>(std::floor(p.x / s));
    y = static_cast<int>(std::floor((static_cast<float>(engine_.screen().height) - p.y) / s));
}

void WindowInput::pass(PlayerEvent ev) {
    if (onEvent) onEvent(ev);
}

void WindowInput::poll(engine::Input& input) {
    // Runs first, so events pushed by the callback are handled in this same poll.
    if (onPoll) onPoll();
    syncScreen();
    // SDL reports wheel steps but no end of scrolling, so the axis is set back to 0 on the next
    // poll. This happens before pump, where a new step can set it again.
    if (scrolled_) {
        input.queueAxis("Mouse ScrollWheel", 0);
        pass({PlayerEvent::Kind::Scroll});
        scrolled_ = false;
    }
    pump();
}

void WindowInput::pump() {
    engine::Input& input = engine_.input();
    engine::UiInput& ui = engine_.service<engine::UiInput>();
    SDL_Event e;
    while (window_.poll(e)) {
        // Repeated for each event, because a resize may come between two pointer events, and
        // toScreen needs the height that applies now.
        syncScreen();
        switch (e.type) {
        case SDL_QUIT: engine_.application().Quit(); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // SDL repeats key-down events while a key is held; only the first press counts.
            if (e.key.repeat) break;
            const bool down = e.type == SDL_KEYDOWN;
            const engine::KeyCode k = keyOfSdl(e.key.keysym.sym);
            if (k == engine::KeyCode::M) {
                // Neither the press nor the release of M reaches the UI input or the listener.
                if (down) mapView = !mapView;  // the window's own view: not the game's key
                break;
            }
            if (k == engine::KeyCode::None) break;
            PlayerEvent ev{PlayerEvent::Kind::Key};
            ev.key = k;
            ev.down = down;
            ev.outcome = ui.key(k, down);
            pass(ev);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // The left button plays the part of the single finger; other buttons are ignored.
            if (e.button.button != SDL_BUTTON_LEFT) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down == pointerDown_) break;  // a release we never saw go down (it began outside)
            pointerDown_ = down;
            PlayerEvent ev{down ? PlayerEvent::Kind::PointerDown : PlayerEvent::Kind::PointerUp};
            ev.position = toScreen(e.button.x, e.button.y);
            ev.outcome = down ? ui.pointerDown(ev.position) : ui.pointerUp(ev.position);
            pass(ev);
            break;
        }
        case SDL_MOUSEMOTION: {
            // Only a held pointer moves anything: a finger is never above the screen.
            if (!pointerDown_) break;
            PlayerEvent ev{PlayerEvent::Kind::PointerMove};
            ev.position = toScreen(e.motion.x, e.motion.y);
            ev.outcome = ui.pointerMove(ev.position);
            pass(ev);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // A purely horizontal wheel movement has no vertical step.
            if (e.wheel.y == 0) break;
            PlayerEvent ev{PlayerEvent::Kind::Scroll};
            // Only the direction is kept: a step of 3 counts as 1.
            ev.value = e.wheel.y > 0 ? 1.0f : -1.0f;
            input.queueAxis("Mouse ScrollWheel", ev.value);
            scrolled_ = true;
            pass(ev);
            break;
        }
        default: break;
        }
    }
    syncScreen();
}

void WindowInput::syncScreen() {
    // The window's size is the screen's, from the moment it changes (a resize,
    // full screen): before the pointer positions that were measured on it.
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    engine::Screen& s = engine_.screen();
    // The screen is compared as well as the last synced size, so a screen size changed elsewhere
    // is also overwritten with the window's, and the listener is told.
    if (w == syncedW_ && h == syncedH_ && s.width == w && s.height == h) return;
    s.width = syncedW_ = w;
    s.height = syncedH_ = h;
    PlayerEvent ev{PlayerEvent::Kind::ScreenSize};
    ev.width = w;
    ev.height = h;
    pass(ev);
}

WindowPresenter::WindowPresenter(engine::Engine& e, Window& w, WindowInput& input)
    : engine_(e), window_(w), input_(input), renderer_(e.options().dataDir) {
    // Problems found while setting up the renderer are only logged; the presenter is still
    // constructed.
    for (const auto& p : renderer_.problems()) e.log().warning("renderer: " + p);
}

void WindowPresenter::beginFrame() {
    const engine::Screen& s = engine_.screen();
    // The game asked for full screen or a window of a size (F5): put it into
    // effect; the input source takes the size the window gets as the screen's.
    if (s.fullScreen != window_.fullScreen()) window_.setFullScreen(s.fullScreen);
    else if (!s.fullScreen && !input_.screenIsWindow()) window_.resize(s.width, s.height);
    // Measured after the possible change of mode or size above, so the framebuffer fits the window
    // as it is now.
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    if (fb_.width != w || fb_.height != h) fb_.resize(w, h);
    renderer_.mapView = input_.mapView;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point t0 = Clock::now();
    renderer_.render(engine_, fb_);
    const Clock::time_point t1 = Clock::now();
    window_.present(fb_);
    const Clock::time_point t2 = Clock::now();
    // One check serves both lists: they grow together, so equal indexes mean the same frame, and
    // recording stops when they are full.
    if (drawTimes_.size() < kKeptTimes) {
        drawTimes_.push_back(std::chrono::duration<float>(t1 - t0).count());
        presentTimes_.push_back(std::chrono::duration<float>(t2 - t1).count());
    }
    // The measured rate in the title, twice a second of real time.
    const double now = std::chrono::duration<double>(t2.time_since_epoch()).count();
    ++titleFrames_;
    if (now - titleAt_ >= 0.5) {
        // The first pass has no earlier moment to measure from and only starts the count. After
        // that, 30 frames in 0.5 s show as 60 fps.
        if (titleAt_ > 0) window_.setTitle(fmt::format("carsim  {:.0f} fps", static_cast<double>(titleFrames_) / (now - titleAt_)));
        titleAt_ = now;
        titleFrames_ = 0;
    }
}

}  // namespace window
