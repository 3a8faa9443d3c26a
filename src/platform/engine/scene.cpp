/*
 * Keeps a scene's root objects and templates in two owning lists. Roots enter through addRoot,
 * which sets the scene on their whole subtree; takeFrom hands either kind back to the caller.
 * Lookups go by name, in list order.
 */
#include "platform/engine/scene.h"

namespace engine {
namespace {

void assignScene(GameObject& go, Scene* s, void (*set)(GameObject&, Scene*)) {
    set(go, s);
    for (const auto& c : go.children()) assignScene(*c, s, set);
}

std::unique_ptr<GameObject> takeFrom(std::vector<std::unique_ptr<GameObject>>& list, GameObject* go) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != go) continue;
        // Moved out first, so that erase destroys an empty pointer and not the object.
        std::unique_ptr<GameObject> out = std::move(*it);
        list.erase(it);
        return out;
    }
    return nullptr;
}

}  // namespace

Scene::~Scene() = default;

GameObject* Scene::find(std::string_view path) const {
    // "/Canvas/LoadingPanel" and "Canvas/LoadingPanel" both give root "Canvas" and rest
    // "LoadingPanel".
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view root = path.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->name != root) continue;
        if (slash == std::string_view::npos) return r.get();
        // A miss below this root goes on to later roots of the same name.
        if (GameObject* g = r->find(path.substr(slash + 1))) return g;
    }
    return nullptr;
}

GameObject* Scene::addRoot(std::unique_ptr<GameObject> go) {
    GameObject* raw = go.get();
    raw->linkParent(nullptr);
    assignScene(*raw, this, [](GameObject& g, Scene* s) { g.scene_ = s; });
    roots_.push_back(std::move(go));
    return raw;
}

// Null when `go` is not a root here; a detached tree's scene_ is left as it was.
std::unique_ptr<GameObject> Scene::detachRoot(GameObject* go) { return takeFrom(roots_, go); }

std::unique_ptr<GameObject> Scene::removeTemplate(GameObject* t) { return takeFrom(templates_, t); }

GameObject* Scene::findTemplate(std::string_view name) const {
    for (const auto& t : templates_)
        if (t->name == name) return t.get();
    return nullptr;
}

}  // namespace engine
