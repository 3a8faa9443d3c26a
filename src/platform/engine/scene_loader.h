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
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/reflection.h"
#include "platform/engine/scene.h"

namespace engine {

class Engine;

class SceneLoader {
public:
    explicit SceneLoader(Engine& engine) : engine_(engine) {}

    // Builds the scene, its objects not yet active. On errors returns null and
    // appends every problem found (not only the first).
    std::unique_ptr<Scene> loadFile(std::string_view sceneName, const std::filesystem::path& file,
                                    std::vector<std::string>& errors);
    std::unique_ptr<Scene> parse(std::string_view sceneName, const std::string& text, const std::string& file,
                                 std::vector<std::string>& errors);

    // Reads a file of shared templates into `holder` (a scene that never becomes active).
    void loadTemplates(Scene& holder, const std::filesystem::path& file, std::vector<std::string>& errors);

private:
    Engine& engine_;
};

// Shared templates, loaded once from data/templates/*.json.
class TemplateLibrary {
public:
    explicit TemplateLibrary(Engine& engine);
    ~TemplateLibrary();
    void loadDirectory(const std::filesystem::path& dir, std::vector<std::string>& errors);
    GameObject* find(std::string_view name) const;
    Scene& holder() { return *holder_; }

private:
    Engine& engine_;
    std::unique_ptr<Scene> holder_;
};

// Deep copy of an object tree. References inside the copy that point into
// the original tree are remapped to the copies; others are kept.
std::unique_ptr<GameObject> cloneTree(const GameObject& original);

}  // namespace engine
