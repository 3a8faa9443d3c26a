/*
 * Turns a scene object into indented text lines, reading each component's fields and operations
 * through its reflected class info. inspectScene checks the scene name, loads the scene without
 * running it, then hands one object or every root to describeObject, which collects lines that are
 * printed only at the end. It returns 2 for an unknown scene or path and 1 when the scene does not
 * load.
 */
#include "app/inspect.h"

#include <ostream>

#include <fmt/format.h>

#include "app/commands.h"
#include "app/game_scenes.h"
#include "app/scenario.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_loader.h"

namespace carsim::app {

using engine::Json;

std::string formatValue(const Json& v) {
    if (v.is_string()) return quote(v.get<std::string>());
    // JSON holds floats as doubles, so 0.1f comes back as 0.10000000149011612; narrowing to float
    // first lets fmt print the shortest form, 0.1.
    if (v.is_number_float()) return fmt::format("{}", static_cast<float>(v.get<double>()));
    if (v.is_array()) {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + formatValue(v[i]);
        return out + "]";
    }
    if (v.is_object()) {
        std::string out = "{";
        for (auto it = v.begin(); it != v.end(); ++it)
            out += (it == v.begin() ? "" : ", ") + it.key() + ": " + formatValue(it.value());
        return out + "}";
    }
    return v.dump();
}

namespace {

std::string vec(engine::Vec3 v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }

void describeOne(const engine::GameObject& go, bool live, std::vector<std::string>& out) {
    std::string state = go.activeSelf() ? "active" : "inactive";
    // Said only when the object's own flag is on, since otherwise "inactive" already explains why
    // it is not showing.
    if (live && go.activeSelf() && !go.activeInHierarchy()) state += ", hidden by an inactive parent";
    if (go.isPanel) state += ", panel";
    if (go.tag != "Untagged") state += ", tag " + go.tag;
    if (go.layer != 0) state += fmt::format(", layer {}", go.layer);
    out.push_back(fmt::format("{}  ({})", go.path(), state));
    const engine::Transform& t = go.transform();
    out.push_back(fmt::format("  Transform  position {}  rotation {}  scale {}", vec(t.position()), vec(t.eulerAngles()),
                              vec(t.lossyScale())));
    for (const auto& c : go.components()) {
        const engine::ClassInfo& cls = c->classInfo();
        // Marked only while the object is active in the hierarchy; under an inactive one every
        // component would be flagged, hiding which were switched off themselves.
        out.push_back(fmt::format("  {}{}", cls.name, live && !c->isLive() && go.activeInHierarchy() ? "  (disabled)" : ""));
        // The accessor's write goes from the component out to JSON, so this reads the field and
        // leaves the component as it was.
        for (const auto& f : cls.fields) out.push_back(fmt::format("    {} = {}", f.name, formatValue(f.access->write(c.get()))));
        if (!cls.ops.empty()) {
            std::string ops;
            for (const auto& o : cls.ops) {
                std::string kinds;
                for (const auto& p : o.params) kinds += (kinds.empty() ? "" : ", ") + std::string(engine::argKindName(p.kind));
                // An operation with two parameters reads name(kind, kind); one without parameters
                // is the bare name, with no empty brackets.
                ops += (ops.empty() ? "" : ", ") + o.name + (kinds.empty() ? "" : "(" + kinds + ")");
            }
            out.push_back("    operations: " + ops);
        }
    }
}

}  // namespace

void describeObject(const engine::GameObject& go, bool live, bool children, std::vector<std::string>& out) {
    describeOne(go, live, out);
    if (children)
        for (const auto& c : go.children()) describeObject(*c, live, true, out);
}

int inspectScene(const ProgramOptions& o, const std::string& name, const std::optional<std::string>& path,
                 std::ostream& out, std::ostream& err) {
    if (!isGameScene(name)) {
        err << "carsim: unknown scene '" << shown(name) << "' (scenes: " << gameSceneList() << ")\n";
        return 2;
    }
    auto e = makeEngine(o, ":memory:", err);
    std::vector<std::string> errors;
    // Loaded as its data sets it up, without waking: nothing has run yet.
    auto scene = engine::SceneLoader(*e).loadFile(name, o.dataDir / "scenes" / (name + ".json"), errors);
    // Load errors do not end the command by themselves: a scene that still came back is described,
    // and the result is 0.
    for (const auto& x : errors) err << "carsim: " << oneLine(x) << "\n";
    if (!scene) return 1;
    std::vector<std::string> lines;
    if (path) {
        const engine::GameObject* go = scene->find(*path);
        if (!go) {
            std::string roots;
            for (const auto& r : scene->roots()) roots += (roots.empty() ? "" : ", ") + r->name;
            err << "carsim: no object at '" << shown(*path) << "' in " << name << " (its top-level objects: " << roots
                << ")\n";
            return 2;
        }
        // Passing false for live leaves out the hidden and disabled notes, which mean nothing
        // before the scene has woken.
        describeObject(*go, false, true, lines);
    } else {
        for (const auto& r : scene->roots()) describeObject(*r, false, true, lines);
    }
    for (const auto& l : lines) out << oneLine(l) << "\n";
    return 0;
}

}  // namespace carsim::app
