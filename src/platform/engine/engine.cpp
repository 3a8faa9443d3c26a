#include "platform/engine/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/assets.h"
#include "platform/engine/audio.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_loader.h"

namespace engine {

bool GameManifest::hasScene(std::string_view name) const {
    return std::find(scenes.begin(), scenes.end(), name) != scenes.end();
}

std::shared_ptr<Clock> DefaultBackend<Clock>::create(Engine& e) {
    if (e.options().virtualClock) return std::make_shared<VirtualClock>(e.options().frameStep);
    return std::make_shared<RealClock>();
}

Engine::Engine(EngineOptions options) : options_(std::move(options)), random_(options_.seed) {
    // A virtual frame that takes no time would never end a timed run.
    bool badStep = !std::isfinite(options_.frameStep) || options_.frameStep <= 0;
    if (badStep) options_.frameStep = 1.0 / 60.0;
    log_.setClock([this] { return std::pair<uint64_t, double>{time_.frameCount(), time_.time()}; });
    log_.addSink([this](const LogLine& l) {
        timeline_.add({TimelineEvent::Kind::Log, l.frame, l.time, time_.unscaledTime(), l.text});
    });
    scenes_.setLoadSeconds(options_.sceneLoadSeconds);
    prefs_ = PrefStore::open(options_.prefsPath, [this](const std::string& line) { log_.warning(line); });
    assets_ = std::make_unique<AssetLibrary>();
    templates_ = std::make_unique<TemplateLibrary>(*this);
    audio_ = std::make_unique<AudioSystem>(*this);
    physics_ = std::make_unique<PhysicsSystem>(*this);
    if (!options_.dataDir.empty()) {
        std::vector<std::string> errors;
        // A missing file is an error too: scenes name their clips, sprites and
        // materials there.
        assets_->load(options_.dataDir / "assets.json", errors);
        templates_->loadDirectory(options_.dataDir / "templates", errors);
        for (const auto& e : errors) log_.error(e);
    }
    if (badStep) log_.warning("Frame step must be a positive number of seconds; using 1/60");
    if (options_.game.backends) options_.game.backends(*this);
}

Engine::~Engine() { scenes_.unloadAll(); }

void Engine::replacePrefs(std::unique_ptr<PrefStore> store) {
    if (store) prefs_ = std::move(store);
}

VirtualClock* Engine::virtualClock() { return dynamic_cast<VirtualClock*>(&service<Clock>()); }

void Engine::frame() {
    // What the player did since the last frame is handed over before the
    // clock moves on, as a scenario's steps between frames are: a button a
    // window clicks here sees the same time as one a script presses.
    service<InputSource>().poll(input_);
    time_.beginFrame(service<Clock>().tick());
    input_.beginFrame();
    services_.beginFrame();
    lifecycle_.runStarts();
    for (int i = time_.fixedStepsDue(); i > 0; --i) {
        time_.beginFixedStep();
        input_.beginFixedStep();
        physics_->step(Time::kFixedDeltaTime);  // delivers trigger and collision messages
        lifecycle_.fixedUpdate.run();
        input_.endFixedStep();
        time_.endFixedStep();
    }
    lifecycle_.update.run();
    routines_.run();
    lifecycle_.lateUpdate.run();
    audio_->update();
    // Last: anything destroyed during the frame could still be used by
    // callbacks that ran earlier in it.
    lifecycle_.flushDestroys();
    scenes_.endOfFrame();
    services_.endFrame();
    prefs_->commitFrame(time_.frameCount());
}

void Engine::runFrames(uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) frame();
}

void Engine::runFor(double seconds) {
    double end = time_.unscaledTime() + seconds - 1e-9;
    while (time_.unscaledTime() < end) frame();
}

GameObject* Engine::place(std::unique_ptr<GameObject> go, Transform* parent) {
    GameObject* raw = go.get();
    if (parent && parent->gameObject()) parent->gameObject()->addChild(std::move(go));
    else {
        Scene* s = scenes_.activeScene();
        if (!s) s = &scenes_.persistentScene();
        s->addRoot(std::move(go));
    }
    return raw;
}

GameObject* Engine::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    GameObject* raw = place(cloneTree(original), parent);
    raw->transform().setPositionAndRotation(position, rotation);
    lifecycle_.activationChanged(*raw);
    return raw;
}

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
    // The copy keeps the original's local pose, now relative to `parent`.
    GameObject* raw = place(cloneTree(original), parent);
    lifecycle_.activationChanged(*raw);
    return raw;
}

GameObject* Engine::CreateGameObject(std::string name, Transform* parent) {
    GameObject* raw = place(std::make_unique<GameObject>(std::move(name)), parent);
    lifecycle_.activationChanged(*raw);
    return raw;
}

void Engine::Destroy(GameObject* go) {
    if (go) lifecycle_.queueDestroy(*go);
}

void Engine::Destroy(Component* c) {
    if (c) lifecycle_.queueDestroy(*c);
}

GameObject* Engine::Find(std::string_view path) const {
    if (Scene* s = scenes_.activeScene())
        if (GameObject* g = s->find(path)) return g;
    return const_cast<SceneManager&>(scenes_).persistentScene().find(path);
}

void Engine::note(TimelineEvent::Kind kind, std::string text) {
    timeline_.add({kind, time_.frameCount(), time_.time(), time_.unscaledTime(), std::move(text)});
}

}  // namespace engine
