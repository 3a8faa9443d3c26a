// Scene files: JSON under data/scenes/, one per scene name, plus shared
// templates under data/templates/.
//
//   {"scene": "MainMenu",
//    "templates": [ OBJECT... ],            // scene-local, copied with Instantiate
//    "objects":   [ OBJECT... ]}
//   OBJECT = {"name": "LoadingPanel", "active": false, "tag": "Player", "layer": 5,
//             "panel": true, "position": [x,y,z], "rotation": [pitch,yaw,roll], "scale": [x,y,z],
//             "from": "TemplateName",         // start as a copy of a template
//             "components": [{"type": "LoadingManager", "SceneName": "", "LoadingPanel": "Canvas/LoadingPanel"}],
//             "children": [ OBJECT... ]}
// On a copy of a template, a component entry with "override": true sets the
// fields of the copy's own component of that type (once) instead of adding one.
//
// A reference is an object path from the root of its tree ("Canvas/LoadingPanel"),
// "@Template" for a template, or null. Inside a template, paths start at the
// template's own root. Every error names the file, the object path and the field.
//
// Templates may use ("from") and name ("@") each other in any order, across
// files; one that includes itself, directly or through others, is an error,
// and so is one that would make more than kMaxTemplateObjects objects.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/data_view.h"
#include "platform/engine/reflection.h"
#include "platform/engine/scene.h"

namespace engine {

class Engine;

// Where the time of one load went, in seconds (benchmarks report the split),
// and, when `progress` is set, how much of it is done (0..1) as it goes.
struct LoadPhases {
    double read = 0;     // the file into memory
    double parse = 0;    // JSON into a document
    double build = 0;    // objects, components and fields
    double resolve = 0;  // references
    double check = 0;    // required fields and each component's own checks
    std::atomic<float>* progress = nullptr;

    void reached(float fraction) const {
        if (progress) progress->store(fraction, std::memory_order_relaxed);
    }
};

class SceneLoader {
public:
    // Bounds on what one data file can make: a file that nests templates can
    // otherwise ask for more objects than memory holds.
    static constexpr uint64_t kMaxTemplateObjects = 20000;  // one template, copies of others included
    static constexpr uint64_t kMaxLoadObjects = 500000;     // one scene file, or all template files

    explicit SceneLoader(Engine& engine) : engine_(engine) {}

    // Builds the scene, its objects not yet active. On errors returns null and
    // appends every problem found (not only the first). Safe on a worker
    // thread while the main thread runs frames: it reads the engine's assets
    // and shared templates, nothing else of it.
    std::unique_ptr<Scene> loadFile(std::string_view sceneName, const std::filesystem::path& file,
                                    std::vector<std::string>& errors, LoadPhases* phases = nullptr);
    std::unique_ptr<Scene> parse(std::string_view sceneName, const std::string& text, const std::string& file,
                                 std::vector<std::string>& errors, LoadPhases* phases = nullptr);
    std::unique_ptr<Scene> build(std::string_view sceneName, const DataDocument& doc, const std::string& file,
                                 std::vector<std::string>& errors, LoadPhases* phases = nullptr);

private:
    Engine& engine_;
};

// Shared templates, loaded once from data/templates/*.json.
class TemplateLibrary {
public:
    explicit TemplateLibrary(Engine& engine);
    ~TemplateLibrary();
    // Reads every .json file of `dir` and builds all their templates.
    void loadDirectory(const std::filesystem::path& dir, std::vector<std::string>& errors);
    GameObject* find(std::string_view name) const;
    // Objects in the template and the copies it holds (for the bounds above).
    uint64_t objectCount(const GameObject* tmpl) const;
    // A template that was defined but could not be built (its errors were reported).
    bool failed(std::string_view name) const;
    // A template file that did not load at all: names from it are unknown.
    const std::string& brokenFile() const { return brokenFile_; }
    Scene& holder() { return *holder_; }

private:
    Engine& engine_;
    std::unique_ptr<Scene> holder_;
    std::unordered_map<const GameObject*, uint64_t> counts_;
    std::vector<std::string> failed_;
    std::string brokenFile_;
};

// Deep copy of an object tree. References inside the copy that point into
// the original tree are remapped to the copies; others are kept. Safe on any
// thread: copies are made one at a time.
std::unique_ptr<GameObject> cloneTree(const GameObject& original);

}  // namespace engine
