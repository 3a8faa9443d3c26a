// A scene: the root objects of one loaded scene file, plus its local templates.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"

namespace engine {

class Engine;

class Scene {
public:
    Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return engine_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // Object by absolute path ("Canvas/LoadingPanel"); null when absent.
    GameObject* find(std::string_view path) const;
    GameObject* addRoot(std::unique_ptr<GameObject> go);
    std::unique_ptr<GameObject> detachRoot(GameObject* go);

    // Scene-local templates (copied by Instantiate, never active themselves).
    GameObject* findTemplate(std::string_view name) const;
    void addTemplate(std::unique_ptr<GameObject> t) {
        t->isTemplate_ = true;
        templates_.push_back(std::move(t));
    }
    std::unique_ptr<GameObject> removeTemplate(GameObject* t);
    const std::vector<std::unique_ptr<GameObject>>& templates() const { return templates_; }

    // Visits every object of the scene tree, depth first.
    template <class F>
    void forEach(F&& f) const {
        for (const auto& r : roots_) visit(*r, f);
    }

private:
    template <class F>
    static void visit(GameObject& go, F& f) {
        f(go);
        for (const auto& c : go.children()) visit(*c, f);
    }

    Engine& engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::unique_ptr<GameObject>> templates_;
};

}  // namespace engine
