// carsim play: the game in a window. The engine runs on the window's
// backends (a clock paced to 60 frames a second of real time, SDL's events
// through the interface, a presenter that draws every frame); everything
// else is the headless game as `run` and `tour` play it.
#include <algorithm>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "app/commands.h"
#include "app/game_scenes.h"
#include "app/runner.h"
#include "app/scenario.h"
#include "app/session_recorder.h"
#include "core/GameManifest.h"
#include "flow/FullScreenOption.h"
#include "platform/culture/wall_clock.h"
#include "platform/engine/prefs.h"
#include "platform/window/paced_clock.h"
#include "platform/window/window.h"

namespace carsim::app {

namespace {

// A script's input, sent through the window's own event queue so that it
// takes the way a player's does (and is recorded as a player's would be).
class WindowSink final : public InputSink {
public:
    WindowSink(engine::Engine& e, window::Window& w, window::WindowInput& in) : engine_(e), window_(w), input_(in) {}

    // Each event goes into SDL's queue and is handed on at once, so it acts
    // at its step, as a script's input does headless.
    void key(engine::KeyCode k, bool down) override {
        if (int sym = window::sdlKeyOf(k)) window_.pushKey(sym, down);
        input_.pump();
    }
    void pointer(Phase phase, engine::Vec2 p) override {
        push(phase, p);
        input_.pump();
    }
    void tap(engine::Vec2 p) override {
        push(Phase::Down, p);
        push(Phase::Up, p);
        input_.pump();
    }
    // A tap at the centre of the button's rect, when the button is what lies there.
    bool press(engine::GameObject& button) override {
        engine::UiInput& ui = engine_.service<engine::UiInput>();
        const engine::UiLayout& l = ui.layout();
        const engine::UiNode* n = l.find(&button);
        if (!n || !n->visible) return false;
        const engine::Vec2 c = n->rect.center();
        for (const engine::UiNode* h = l.hit(c); h; h = h->parent >= 0 ? &l.nodes()[static_cast<size_t>(h->parent)] : nullptr)
            if (h->object == &button) {
                tap(c);
                return true;
            }
        return false;  // covered: the runner presses it as a script would
    }

private:
    void push(Phase phase, engine::Vec2 p) {
        int x = 0, y = 0;
        input_.toWindow(p, x, y);
        if (phase == Phase::Move) window_.pushMouseMotion(x, y);
        else window_.pushMouseButton(x, y, phase == Phase::Down);
    }

    engine::Engine& engine_;
    window::Window& window_;
    window::WindowInput& input_;
};

double percentile(std::vector<float> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void printFrameTimes(const window::PacedClock& clock, const window::WindowPresenter& presenter, std::ostream& out) {
    auto row = [&](const char* what, const std::vector<float>& v) {
        out << fmt::format("{:<16} p50 {:6.2f}  p90 {:6.2f}  p99 {:6.2f}  max {:6.2f} ms\n", what,
                           percentile(v, 0.5) * 1e3, percentile(v, 0.9) * 1e3, percentile(v, 0.99) * 1e3,
                           v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()) * 1e3);
    };
    double total = 0;
    for (float f : clock.intervals()) total += f;
    out << fmt::format("frames           {} in {:.1f} s of real time ({:.1f} per second)\n", clock.intervals().size() + 1,
                       total, total > 0 ? static_cast<double>(clock.intervals().size()) / total : 0.0);
    row("frame work", clock.workTimes());
    row("  drawing", presenter.drawTimes());
    row("  presenting", presenter.presentTimes());
    row("frame interval", clock.intervals());
}

}  // namespace

int runPlay(const ProgramOptions& o, const PlayOptions& p, std::ostream& out, std::ostream& err) {
    if (!knownScene(p.scene, err)) return 2;
    Script script;
    if (p.script && !loadScript(*p.script, nullptr, script, err)) return 2;

    std::string why;
    window::Window::Options wo;
    wo.width = p.width;
    wo.height = p.height;
    wo.fullScreen = p.fullScreen;
    std::unique_ptr<window::Window> win = window::Window::open(wo, why);
    if (!win) {
        err << "carsim: cannot open a window: " << oneLine(why)
            << " (no display? `carsim shot` draws a frame without one)\n";
        return 2;
    }

    auto clock = std::make_shared<window::PacedClock>();
    std::shared_ptr<window::WindowInput> input;
    std::shared_ptr<window::WindowPresenter> presenter;
    engine::EngineOptions eo;
    eo.game = carsim::gameManifest();
    eo.game.backends = [&](engine::Engine& e) {
        e.provide<engine::Clock>(clock);
        input = std::make_shared<window::WindowInput>(e, *win);
        e.provide<engine::InputSource>(input);
        presenter = std::make_shared<window::WindowPresenter>(e, *win, *input);
        e.provide<window::WindowPresenter>(presenter);
        // A player's dates are the device's: its clock and (unless --culture) its locale.
        e.provide<culture::WallClock>(std::make_shared<culture::SystemWallClock>());
    };
    installBackends(eo, o);
    eo.dataDir = o.dataDir;
    eo.prefsPath = o.prefsPath;
    eo.seed = o.seed;
    eo.virtualClock = false;
    engine::Engine e(eo);
    configureAdNetwork(e, o);
    for (const auto& l : e.log().lines())
        if (l.level != engine::LogLevel::Info) err << "carsim: " << oneLine(l.text) << "\n";

    engine::Screen& screen = e.screen();
    win->drawableSize(screen.width, screen.height);
    win->displaySize(screen.currentResolution.width, screen.currentResolution.height);
    screen.fullScreen = win->fullScreen();
    e.application().platform = engine::Application::Platform::Desktop;

    const std::string first = p.scene ? *p.scene : script.startScene.value_or("Splash");
    std::unique_ptr<SessionRecorder> recorder;
    if (p.record) {
        // What a script stores as it starts is part of the store the session starts on.
        std::vector<PrefValue> stored = script.startWith;
        if (p.scene)
            if (auto at = script.marker(*p.scene)) stored = std::get<step::At>(script.steps[*at].action).with;
        for (const PrefValue& v : stored) {
            if (v.intValue) e.prefs().SetInt(v.key, *v.intValue);
            else e.prefs().SetString(v.key, v.stringValue);
        }
        recorder = std::make_unique<SessionRecorder>(e);
        recorder->begin(first, o.seed);
        input->onEvent = [&](const window::PlayerEvent& ev) { recorder->event(ev); };
    }
    if (p.frames) {
        const uint64_t last = *p.frames;
        input->onPoll = [&e, last] {
            if (e.time().frameCount() >= last) e.application().Quit();
        };
    }

    int code = 0;
    if (p.script) {
        ScenarioRunner runner(e);
        runner.setTextureDir(o.textureDir);
        WindowSink sink(e, *win, *input);
        runner.setInputSink(&sink);
        RunStart start;
        if (p.scene) start = {RunStart::Mode::Scene, *p.scene};
        RunOutcome r = runner.run(script, start);
        code = exitCode(r);
        if (r.status != RunOutcome::Status::Passed) err << r.message << "\n";
    } else {
        // The splash leaves the display settings (F5 for full screen) for
        // every scene after it; a session that starts elsewhere gets them too.
        if (first != "Splash") {
            engine::GameObject* display = e.CreateGameObject("Display");
            display->AddComponent<carsim::FullScreenOption>();
            e.scenes().DontDestroyOnLoad(*display);
        }
        if (!e.scenes().loadNow(first)) {
            err << "carsim: scene '" << first << "' does not load\n";
            return 2;
        }
        // The game quits (the menu's exit, the window's close button) before its next frame.
        while (!e.application().quitRequested) {
            e.frame();
            if (p.frames && e.time().frameCount() >= *p.frames) break;
        }
    }
    if (recorder && !recorder->write(*p.record, why)) {
        err << "carsim: --record: " << oneLine(why) << "\n";
        code = code ? code : 1;
    }
    if (p.frameTimes) printFrameTimes(*clock, *presenter, out);
    // The last frames' writes are still on their way to the disk.
    if (!progressSaved(e, err)) return code ? code : 1;
    return code;
}

}  // namespace carsim::app
