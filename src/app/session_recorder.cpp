/*
 * Turns a live play session into a scenario script that can be replayed. The scene and stored
 * values at the start become the opening `start` line, then player input is appended as script
 * lines, with `frames N` lines between them carrying the timing. The start must be recorded before
 * any event, because it sets the frame count that later gaps are measured from. The finished text
 * closes with checks on the scene and currency reached, and is saved through a temporary file.
 */
#include "app/session_recorder.h"

#include <unistd.h>

#include <fstream>

#include <fmt/format.h>

#include "app/scenario.h"
#include "core/PrefKeys.h"
#include "platform/engine/game_object.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"

namespace carsim::app {

namespace {

// A stored string is always quoted, so that "12" stays text.
std::string storedValue(const engine::PrefEntry& p) { return p.isString ? quote(p.stringValue) : std::to_string(p.intValue); }

// fmt prints the shortest digits that read back as the same float, so positions lose no precision
// in the script.
std::string point(engine::Vec2 p) { return fmt::format("{} {}", p.x, p.y); }

}  // namespace

void SessionRecorder::begin(const std::string& scene, uint64_t seed) {
    lines_.push_back(fmt::format("# A session of carsim play, recorded; replay it with: carsim --seed {} run FILE", seed));
    std::string start = fmt::format("start {}", scene);
    const std::vector<engine::PrefEntry> store = engine_.prefs().dump();
    if (!store.empty()) start += " with";
    for (const auto& p : store) start += fmt::format(" {} {}", quoteIfNeeded(p.key), storedValue(p));
    lines_.push_back(std::move(start));
    framesWritten_ = engine_.time().frameCount();
}

// With 100 frames written and the engine at 130, `frames 30` goes in before the event; a second
// event in that same frame adds no `frames` line.
void SessionRecorder::line(std::string l) {
    // Events come between frames: the frames run since the last ones go first.
    const uint64_t done = engine_.time().frameCount();
    if (done > framesWritten_) lines_.push_back(fmt::format("frames {}", done - framesWritten_));
    framesWritten_ = done;
    lines_.push_back(std::move(l));
}

void SessionRecorder::event(const window::PlayerEvent& ev) {
    using Kind = window::PlayerEvent::Kind;
    using Taken = engine::UiInput::Taken;
    if (ev.kind == Kind::ScreenSize) return line(fmt::format("screen {} {}", ev.width, ev.height));
    if (ev.kind == Kind::Scroll) return line(fmt::format("axis \"Mouse ScrollWheel\" {}", ev.value));
    // A click is stored as the button's path rather than as pointer positions; only input taken by
    // the game or a widget is written raw below.
    switch (ev.outcome.taken) {
    case Taken::Pressed: return;  // held by a button, to no effect
    case Taken::Click: {
        engine::GameObject* b = ev.outcome.button;
        if (!b) return;
        const std::string path = b->path();
        if (engine_.Find(path) != b)
            engine_.log().warning("recording: another object is also at " + path + "; the replay presses the first");
        return line("press " + quoteIfNeeded(path));
    }
    case Taken::Game:
    case Taken::Widget: break;
    }
    switch (ev.kind) {
    case Kind::Key: return line(fmt::format("key {} {}", engine::keyName(ev.key), ev.down ? "down" : "up"));
    case Kind::PointerDown: return line("pointer down " + point(ev.position));
    case Kind::PointerMove: return line("pointer move " + point(ev.position));
    case Kind::PointerUp: return line("pointer up " + point(ev.position));
    default: return;
    }
}

// Leaves framesWritten_ alone, so the trailing frames are not marked as written and recording can
// go on after a call.
std::string SessionRecorder::text() const {
    std::string out;
    for (const auto& l : lines_) out += l + "\n";
    const uint64_t done = engine_.time().frameCount();
    if (done > framesWritten_) out += fmt::format("frames {}\n", done - framesWritten_);
    if (const engine::Scene* s = engine_.scenes().activeScene()) out += "expect scene " + s->name() + "\n";
    for (const engine::PrefKey& key : {keys::TotalCash, keys::TotalDiamond})
        out += fmt::format("expect pref {} {}\n", key.name, engine_.prefs().GetInt(key));
    return out;
}

bool SessionRecorder::write(const std::filesystem::path& file, std::string& why) const {
    // Sits beside the target so the rename stays within one directory; the process id keeps two
    // running processes from sharing a name.
    const std::filesystem::path part = file.string() + ".part-" + std::to_string(getpid());
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text();
        // Pushes buffered data out so that a failed write shows in the stream state tested next.
        out.flush();
        if (!out) {
            why = "cannot write " + part.string();
            std::error_code ec;
            std::filesystem::remove(part, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    if (ec) {
        why = "cannot write " + file.string() + ": " + ec.message();
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

}  // namespace carsim::app
