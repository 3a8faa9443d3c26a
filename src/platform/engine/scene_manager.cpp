#include "platform/engine/scene_manager.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/engine/scene_loader.h"

namespace engine {

const std::vector<std::string>& SceneManager::sceneNames() const { return engine_.options().game.scenes; }

bool SceneManager::isSceneName(std::string_view name) const { return engine_.options().game.hasScene(name); }

// What the worker of a background load hands to the main thread. Written by
// the worker before `finished`; read by the main thread after it.
struct AsyncOperation::Work {
    std::thread thread;
    std::atomic<float> fraction{0};  // of the work done, 0..1
    std::atomic<bool> finished{false};
    std::unique_ptr<Scene> scene;
    std::vector<std::string> errors;

    void join() {
        if (thread.joinable()) thread.join();
    }
};

AsyncOperation::AsyncOperation() = default;

AsyncOperation::~AsyncOperation() {
    if (work_) work_->join();
}

SceneManager::~SceneManager() { unloadAll(); }

Scene& SceneManager::persistentScene() {
    if (!persistent_) persistent_ = std::make_unique<Scene>(engine_, "DontDestroyOnLoad");
    return *persistent_;
}

std::filesystem::path SceneManager::sceneFile(std::string_view name) const {
    return engine_.options().dataDir / "scenes" / (std::string(name) + ".json");
}

bool SceneManager::admissible(std::string_view name, std::filesystem::path& file) {
    if (!isSceneName(name)) {
        engine_.log().error("Scene '" + std::string(name) +
                            "' couldn't be loaded because it is not one of the game's scenes");
        return false;
    }
    file = sceneFile(name);
    std::error_code ec;
    auto st = std::filesystem::status(file, ec);
    if (!std::filesystem::is_regular_file(st)) {
        reportFailure(name, {file.string() + (std::filesystem::is_directory(st) ? ": is a directory, not a file"
                                                                                 : ": cannot be read (no such file)")});
        return false;
    }
    return true;
}

void SceneManager::reportFailure(std::string_view name, const std::vector<std::string>& errors) {
    engine_.log().error("Scene '" + std::string(name) + "' couldn't be loaded: " +
                        (errors.empty() ? std::string("unknown error") : errors.front()) +
                        (errors.size() > 1 ? " (+" + std::to_string(errors.size() - 1) + " more)" : ""));
}

std::unique_ptr<Scene> SceneManager::prepare(std::string_view name) {
    std::filesystem::path file;
    if (!admissible(name, file)) return nullptr;
    std::vector<std::string> errors;
    auto scene = SceneLoader(engine_).loadFile(name, file, errors);
    if (!scene) reportFailure(name, errors);
    return scene;
}

bool SceneManager::LoadScene(std::string_view name) {
    auto scene = prepare(name);
    if (!scene) return false;
    pending_ = std::move(scene);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    std::filesystem::path file;
    if (!admissible(name, file)) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    op->name_ = std::string(name);
    op->work_ = std::make_unique<AsyncOperation::Work>();
    AsyncOperation::Work* work = op->work_.get();
    Engine* engine = &engine_;
    auto job = [engine, work, name = op->name_, file] {
        BackgroundObjects background;
        LoadPhases phases;
        phases.progress = &work->fraction;
        try {
            work->scene = SceneLoader(*engine).loadFile(name, file, work->errors, &phases);
        } catch (const std::exception& e) {  // out of memory, most likely
            work->scene.reset();
            work->errors.push_back(file.string() + ": " + e.what());
        }
        work->fraction.store(1.0f, std::memory_order_relaxed);
        work->finished.store(true, std::memory_order_release);
    };
    try {
        work->thread = std::thread(job);
    } catch (const std::system_error&) {
        job();  // no thread to be had: load here and now
    }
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
    Scene& s = *scene;
    activate(std::move(scene));
    return s;
}

void SceneManager::DontDestroyOnLoad(GameObject& go) {
    GameObject* root = &go;
    while (root->parent()) root = root->parent();
    Scene* from = root->scene();
    if (!from || from == &persistentScene()) return;
    if (auto owned = from->detachRoot(root)) persistentScene().addRoot(std::move(owned));
}

void SceneManager::activate(std::unique_ptr<Scene> scene) {
    // The old scene goes first, with OnDisable and OnDestroy, so that every
    // reference into it (static instances included) reads null before the
    // new scene wakes.
    if (active_) {
        Lifecycle& lc = engine_.lifecycle();
        while (!active_->roots().empty()) lc.destroyNow(*active_->roots().back());
        active_.reset();
    }
    active_ = std::move(scene);
    engine_.note(TimelineEvent::Kind::Scene, active_->name());
    // Awake and OnEnable of every object before any Start (Start runs at the
    // beginning of the next frame).
    std::vector<GameObject*> roots;
    for (const auto& r : active_->roots()) roots.push_back(r.get());
    for (GameObject* r : roots) engine_.lifecycle().activationChanged(*r);
}

void SceneManager::advance(AsyncOperation& op, double dt) {
    AsyncOperation::Work& w = *op.work_;
    if (engine_.virtualClock()) {
        float step = loadSeconds_ > 0 ? static_cast<float>(0.9 * dt / loadSeconds_) : 0.9f;
        op.progress_ = std::min(0.9f, op.progress_ + step);
        if (op.progress_ >= 0.9f) collect(op);  // waits for the worker: a defined point
        return;
    }
    op.progress_ = std::max(op.progress_, std::min(0.9f, 0.9f * w.fraction.load(std::memory_order_relaxed)));
    if (w.finished.load(std::memory_order_acquire)) collect(op);
}

void SceneManager::collect(AsyncOperation& op) {
    AsyncOperation::Work& w = *op.work_;
    w.join();
    if (w.scene) {
        op.staged_ = std::move(w.scene);
        op.progress_ = 0.9f;
        op.ready_ = true;
    } else {
        reportFailure(op.name_, w.errors);
        op.failed_ = op.done_ = true;
    }
}

void SceneManager::endOfFrame() {
    double dt = engine_.time().unscaledDeltaTime();
    // Loads progress one after another; a load held back blocks the ones behind it.
    if (!loads_.empty()) {
        auto& op = loads_.front();
        if (!op->ready_) advance(*op, dt);
        if (op->failed_) {
            loads_.erase(loads_.begin());
        } else if (op->ready_ && op->allowSceneActivation) {
            auto staged = std::move(op->staged_);
            op->progress_ = 1.0f;
            op->done_ = true;
            loads_.erase(loads_.begin());
            pending_.reset();
            activate(std::move(staged));
            return;
        }
    }
    if (pending_) activate(std::move(pending_));
}

void SceneManager::unloadAll() {
    // A worker still reading uses the engine: it finishes first.
    for (auto& op : loads_)
        if (op->work_) op->work_->join();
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
