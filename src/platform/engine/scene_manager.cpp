/*
 * Builds scenes by name and swaps them in at controlled moments. A request builds its scene at
 * once and parks it, either in the single pending_ slot or in the queue of background loads.
 * endOfFrame then hands at most one parked scene per frame to activate, while loadNow and adoptNow
 * go there directly. Objects that must outlive a switch are moved to a separate persistent scene,
 * which activate leaves alone.
 */
#include "platform/engine/scene_manager.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/scene_loader.h"

namespace engine {

const std::vector<std::string>& SceneManager::sceneNames() const { return engine_.options().game.scenes; }

bool SceneManager::isSceneName(std::string_view name) const { return engine_.options().game.hasScene(name); }

// Runs OnDestroy code through the engine's lifecycle, so that must still be alive when this runs.
SceneManager::~SceneManager() { unloadAll(); }

Scene& SceneManager::persistentScene() {
    if (!persistent_) persistent_ = std::make_unique<Scene>(engine_, "DontDestroyOnLoad");
    return *persistent_;
}

std::unique_ptr<Scene> SceneManager::prepare(std::string_view name) {
    // The name becomes part of a file path below, so only names on the game's list get that far.
    if (!isSceneName(name)) {
        engine_.log().error("Scene '" + std::string(name) +
                            "' couldn't be loaded because it is not one of the game's scenes");
        return nullptr;
    }
    std::filesystem::path file = engine_.options().dataDir / "scenes" / (std::string(name) + ".json");
    std::vector<std::string> errors;
    auto scene = SceneLoader(engine_).loadFile(name, file, errors);
    if (!scene) {
        // The log shows the first problem and counts the others: three errors print the first and
        // "(+2 more)".
        engine_.log().error("Scene '" + std::string(name) + "' couldn't be loaded: " +
                            (errors.empty() ? std::string("unknown error") : errors.front()) +
                            (errors.size() > 1 ? " (+" + std::to_string(errors.size() - 1) + " more)" : ""));
        return nullptr;
    }
    return scene;
}

bool SceneManager::LoadScene(std::string_view name) {
    auto scene = prepare(name);
    if (!scene) return false;
    // A second call in the same frame replaces the scene parked by the first; a failed call leaves
    // it parked.
    pending_ = std::move(scene);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto scene = prepare(name);
    if (!scene) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    op->name_ = std::string(name);
    // The scene is already fully built here, so the file work happens inside this call. What
    // progress shows afterwards is only time counted by endOfFrame.
    op->staged_ = std::move(scene);
    loads_.push_back(op);
    return op;
}

bool SceneManager::loadNow(std::string_view name) {
    auto scene = prepare(name);
    if (!scene) return false;
    activate(std::move(scene));
    return true;
}

Scene& SceneManager::adoptNow(std::unique_ptr<Scene> scene) {
    // Taken before the move, which leaves the parameter null; the scene object itself stays at the
    // same address. The caller must not pass null.
    Scene& s = *scene;
    activate(std::move(scene));
    return s;
}

void SceneManager::DontDestroyOnLoad(GameObject& go) {
    // Whole trees move, not single objects, so a call on a child keeps its root and all siblings
    // too.
    GameObject* root = &go;
    while (root->parent()) root = root->parent();
    Scene* from = root->scene();
    // Objects outside any scene, such as template parts, have no root list to leave.
    if (!from || from == &persistentScene()) return;
    if (auto owned = from->detachRoot(root)) persistentScene().addRoot(std::move(owned));
}

void SceneManager::activate(std::unique_ptr<Scene> scene) {
    // The old scene goes first, with OnDisable and OnDestroy, so that every
    // reference into it (static instances included) reads null before the
    // new scene wakes.
    if (active_) {
        // The loop ends only because destroyNow takes each root out of the list; roots go last to
        // first.
        Lifecycle& lc = engine_.lifecycle();
        while (!active_->roots().empty()) lc.destroyNow(*active_->roots().back());
        active_.reset();
    }
    active_ = std::move(scene);
    engine_.note(TimelineEvent::Kind::Scene, active_->name());
    // Awake and OnEnable of every object before any Start (Start runs at the
    // beginning of the next frame).
    std::vector<GameObject*> roots;
    // A copy of the list, because waking scripts can change roots() during the walk, for instance
    // by calling DontDestroyOnLoad.
    for (const auto& r : active_->roots()) roots.push_back(r.get());
    for (GameObject* r : roots) engine_.lifecycle().activationChanged(*r);
}

void SceneManager::endOfFrame() {
    double dt = engine_.time().unscaledDeltaTime();
    // Loads progress one after another; a load held back blocks the ones behind it.
    if (!loads_.empty()) {
        auto& op = loads_.front();
        // With the default 0.5 s and a frame of 1/60 s the step is 0.9 / 60 / 0.5 = 0.03, so about
        // 30 frames reach 0.9. A load time of 0 gets there in one frame.
        float step = loadSeconds_ > 0 ? static_cast<float>(0.9 * dt / loadSeconds_) : 0.9f;
        op->progress_ = std::min(0.9f, op->progress_ + step);
        if (op->progress_ >= 0.9f && op->allowSceneActivation) {
            // The operation is finished and off the queue before activate runs, since scripts
            // waking there may start loads and change loads_. The reference op must not be used
            // after the erase.
            auto staged = std::move(op->staged_);
            op->progress_ = 1.0f;
            op->done_ = true;
            loads_.erase(loads_.begin());
            // A finished background load wins over a scene parked by LoadScene, which is dropped
            // without ever waking.
            pending_.reset();
            activate(std::move(staged));
            return;
        }
    }
    // pending_ is already null when the scripts wake, so a LoadScene call from Awake parks its
    // scene for the next endOfFrame.
    if (pending_) activate(std::move(pending_));
}

void SceneManager::unloadAll() {
    // Parked scenes never woke, so they are dropped without destroyNow. The persistent scene goes
    // last, so OnDestroy code in the active scene can still reach it. A second call finds nothing
    // to do.
    loads_.clear();
    pending_.reset();
    Lifecycle& lc = engine_.lifecycle();
    if (active_) {
        while (!active_->roots().empty()) lc.destroyNow(*active_->roots().back());
        active_.reset();
    }
    if (persistent_) {
        while (!persistent_->roots().empty()) lc.destroyNow(*persistent_->roots().back());
        persistent_.reset();
    }
}

}  // namespace engine
