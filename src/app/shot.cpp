// carsim shot: one frame of the game drawn without a display. The game runs
// headless on the virtual clock, as `run` plays it; the frame is drawn by
// the renderer `carsim play` shows (no window, no SDL video).
#include <ostream>

#include <fmt/format.h>

#include "app/commands.h"
#include "app/runner.h"
#include "app/scenario.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/png.h"

namespace carsim::app {

int runShot(const ProgramOptions& o, const ShotOptions& s, std::ostream& out, std::ostream& err) {
    if (!knownScene(s.scene, err)) return 2;
    if (s.out.empty() || s.out.extension() != ".png") {
        err << "carsim: --out: the picture is written as a PNG file, FILE.png\n";
        return 2;
    }
    Script script;
    if (s.script && !loadScript(*s.script, nullptr, script, err)) return 2;
    // A shot starts from a fresh store unless one is named, as a run does.
    auto e = makeEngine(o, o.prefsGiven ? o.prefsPath : ":memory:", err);
    e->screen().width = s.width;
    e->screen().height = s.height;
    if (s.script) {
        ScenarioRunner runner(*e);
        runner.setTextureDir(o.textureDir);
        RunStart start;
        if (s.scene) start = {RunStart::Mode::Scene, *s.scene};
        RunOutcome r = runner.run(script, start);
        if (r.status != RunOutcome::Status::Passed) {
            err << r.message << "\n";
            return exitCode(r);
        }
    } else {
        const std::string scene = s.scene.value_or("Splash");
        if (!e->scenes().loadNow(scene)) {
            err << "carsim: scene '" << scene << "' does not load\n";
            return 2;
        }
        e->runFrames(s.frames);
    }
    render::FrameRenderer renderer(o.dataDir);
    for (const auto& p : renderer.problems()) err << "carsim: " << oneLine(p) << "\n";
    renderer.mapView = s.map;
    render::Framebuffer fb;
    fb.resize(s.width, s.height);
    renderer.render(*e, fb);
    std::string why;
    if (!render::writePng(fb, s.out, why)) {
        err << "carsim: --out: " << oneLine(why) << "\n";
        return 2;
    }
    out << fmt::format("{}: {} x {}, {} at {:.2f} s\n", s.out.string(), s.width, s.height,
                       e->scenes().activeScene() ? e->scenes().activeScene()->name() : "no scene", e->time().time());
    return 0;
}

}  // namespace carsim::app
