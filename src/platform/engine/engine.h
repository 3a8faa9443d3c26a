// The runtime: one world of scenes, its clock and its subsystems.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/input.h"
#include "platform/engine/lifecycle.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/services.h"
#include "platform/engine/time.h"
#include "platform/engine/timeline.h"

namespace engine {

class AssetLibrary;
class AudioSystem;
class PhysicsSystem;
class PrefStore;
class TemplateLibrary;

// What a game hands the engine: the scenes it loads by name and the platform
// backends it runs on. The engine itself names no scene and no backend.
struct GameManifest {
    // The scenes, each the file scenes/<name>.json of the data directory. A
    // name is never a path: LoadScene refuses anything not listed here.
    std::vector<std::string> scenes;
    // Installs the program's backends (Engine::provide) as soon as the engine
    // is built, before anything uses them. Unset: the registered stand-ins.
    std::function<void(Engine&)> backends;

    bool hasScene(std::string_view name) const;
};

struct EngineOptions {
    GameManifest game;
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
    //   input source → clock → input → backends' beginFrame (a window draws
    //   here) → Start of new behaviours → fixed steps (physics, trigger and
    //   collision messages, FixedUpdate) → Update → routines and invokes →
    //   LateUpdate → audio → deferred destroys → scene switch → backends'
    //   endFrame → store commit (the frame's store writes go to the store's
    //   writer thread as one transaction; the frame never waits for the disk).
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
    // The clock's virtual-clock controls; null when the clock is not virtual.
    VirtualClock* virtualClock();

    // The backend serving interface I (services.h): the one provided, else
    // the registered default, built on first use.
    template <class I>
    I& service() {
        if (I* s = services_.find<I>()) return *s;
        if constexpr (HasDefaultBackend<I>) {
            return services_.provide<I>(std::shared_ptr<I>(DefaultBackend<I>::create(*this)));
        } else {
            static_assert(!std::is_abstract_v<I>, "an interface needs a registered default: specialise DefaultBackend");
            return services_.provide<I>(std::make_shared<I>(*this));
        }
    }
    // The same, shared: for a default that serves several interfaces with one object.
    template <class I>
    std::shared_ptr<I> sharedService() {
        service<I>();
        return services_.share<I>();
    }
    // Installs `backend` for interface I; callers that ask from now on get it.
    // Provide before the first frame: a backend replaced later stays alive but
    // is no longer asked.
    template <class I, class Impl>
    Impl& provide(std::shared_ptr<Impl> backend) {
        return services_.provide<I>(std::move(backend));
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
    ServiceRegistry services_;
    SceneManager scenes_{*this};  // last: its scenes go first, while the subsystems still exist
};

}  // namespace engine
