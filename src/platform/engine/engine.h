// The runtime: one world of scenes, its clock and its subsystems.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/input.h"
#include "platform/engine/lifecycle.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"
#include "platform/engine/timeline.h"

namespace engine {

class AssetLibrary;
class AudioSystem;
class PhysicsSystem;
class PrefStore;
class TemplateLibrary;

// Platform stand-ins (ad SDK, vehicle package, ...) hang off the engine as
// services, created on first use and destroyed with it.
class Service {
public:
    virtual ~Service() = default;
    virtual void beginFrame() {}
};

struct EngineOptions {
    std::filesystem::path dataDir;   // holds scenes/, templates/, assets.json; empty = nothing to load
    std::string prefsPath = ":memory:";
    bool virtualClock = true;
    double frameStep = 1.0 / 60.0;    // virtual clock only
    uint64_t seed = 1;
    double sceneLoadSeconds = 0.5;    // real time a background load takes to reach 0.9
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // One frame. The order, written down once:
    //   input → Start of new behaviours → fixed steps (physics, trigger and
    //   collision messages, FixedUpdate) → Update → routines and invokes →
    //   LateUpdate → audio → deferred destroys → scene switch → store commit
    //   (the frame's store writes go to the store's writer thread as one
    //   transaction; the frame never waits for the disk).
    void frame();
    void runFrames(uint64_t n);
    // Runs whole frames until `seconds` of real (clock) time have passed.
    void runFor(double seconds);

    const EngineOptions& options() const { return options_; }
    Log& log() { return log_; }
    Time& time() { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Screen& screen() { return screen_; }
    QualitySettings& quality() { return quality_; }
    Application& application() { return application_; }
    Timeline& timeline() { return timeline_; }
    RoutineScheduler& routines() { return routines_; }
    Lifecycle& lifecycle() { return lifecycle_; }
    SceneManager& scenes() { return scenes_; }
    PrefStore& prefs() { return *prefs_; }
    void replacePrefs(std::unique_ptr<PrefStore> store);
    AssetLibrary& assets() { return *assets_; }
    TemplateLibrary& templates() { return *templates_; }
    AudioSystem& audio() { return *audio_; }
    PhysicsSystem& physics() { return *physics_; }
    VirtualClock* virtualClock() { return virtualClock_; }

    template <class T>
    T& service() {
        for (auto& [type, s] : services_)
            if (type == typeid(T)) return static_cast<T&>(*s);
        services_.emplace_back(typeid(T), std::make_unique<T>(*this));
        return static_cast<T&>(*services_.back().second);
    }

    // Scene objects. A copy joins `parent`, or else the active scene, and
    // wakes at once if it is active there. With a pose, the pose is in world
    // space; without, the copy keeps the original's local pose under `parent`.
    GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    void Destroy(GameObject* go);
    void Destroy(Component* c);
    // Finds an object by absolute path in the active, then the persistent scene.
    GameObject* Find(std::string_view path) const;

    // Adds a timeline event stamped with the current frame and time.
    void note(TimelineEvent::Kind kind, std::string text);

private:
    // Hands a new tree to `parent` or to the active scene.
    GameObject* place(std::unique_ptr<GameObject> go, Transform* parent);

    EngineOptions options_;
    Log log_;
    Time time_;
    std::unique_ptr<Clock> clock_;
    VirtualClock* virtualClock_ = nullptr;
    Input input_;
    Random random_;
    Screen screen_;
    QualitySettings quality_;
    Application application_;
    Timeline timeline_;
    RoutineScheduler routines_{time_};
    Lifecycle lifecycle_{*this};
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<AssetLibrary> assets_;
    std::unique_ptr<TemplateLibrary> templates_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<PhysicsSystem> physics_;
    std::vector<std::pair<std::type_index, std::unique_ptr<Service>>> services_;  // creation order
    SceneManager scenes_{*this};  // last: its scenes go first, while the subsystems still exist
};

}  // namespace engine
