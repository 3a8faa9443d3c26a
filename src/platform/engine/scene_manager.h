// Loading scenes by name. The names are the game's (GameManifest::scenes);
// a name is never a path.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene.h"

namespace engine {

class Engine;

// A background load. The file is read, parsed and built on a worker thread;
// only the switch runs on the main thread, at the end of a frame. Progress
// climbs to 0.9 while the scene is prepared and stays there until activation
// is allowed; then the scene switches at the end of that frame, progress
// reads 1 and isDone true. With a real clock progress follows the work done;
// with the virtual clock it follows a fixed schedule (the engine's
// sceneLoadSeconds) and the main thread waits for the worker when the
// schedule reaches 0.9, so a headless run is the same run however fast the
// worker is. A file that does not load ends the operation with failed() (and
// a logged error) at that same point; the current scene goes on.
class AsyncOperation {
public:
    AsyncOperation();
    ~AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return name_; }

private:
    friend class SceneManager;
    struct Work;
    std::string name_;
    std::unique_ptr<Work> work_;  // the worker and what it hands over
    std::unique_ptr<Scene> staged_;
    float progress_ = 0;
    bool ready_ = false;  // staged_ holds the built scene
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager {
public:
    explicit SceneManager(Engine& e) : engine_(e) {}
    ~SceneManager();

    // The scenes of the game, as its manifest lists them.
    const std::vector<std::string>& sceneNames() const;
    bool isSceneName(std::string_view name) const;

    Scene* activeScene() const { return active_.get(); }
    Scene& persistentScene();  // objects marked to survive scene changes

    // Replaces the active scene at the end of this frame. False (and a logged
    // error) for an unknown name or a scene file that does not load; the
    // current scene goes on.
    bool LoadScene(std::string_view name);
    // Starts a background load; null (and a logged error) for an unknown name
    // or a missing file. A file with errors fails later (AsyncOperation).
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    // Starts the game on a scene now, without a frame boundary (the runner's
    // first scene and tests).
    bool loadNow(std::string_view name);
    // Same, for a scene built in code (tests, benchmarks).
    Scene& adoptNow(std::unique_ptr<Scene> scene);

    void DontDestroyOnLoad(GameObject& go);

    // Frame loop: advances background loads and switches scenes.
    void endOfFrame();
    // Seconds a background load takes to reach 0.9 under the virtual clock.
    void setLoadSeconds(double s) { loadSeconds_ = s > 0 ? s : 0; }
    bool switchPending() const { return pending_ != nullptr; }
    void unloadAll();

private:
    std::filesystem::path sceneFile(std::string_view name) const;
    bool admissible(std::string_view name, std::filesystem::path& file);
    void reportFailure(std::string_view name, const std::vector<std::string>& errors);
    std::unique_ptr<Scene> prepare(std::string_view name);
    void advance(AsyncOperation& op, double dt);
    void collect(AsyncOperation& op);
    void activate(std::unique_ptr<Scene> scene);

    Engine& engine_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> pending_;
    std::vector<std::shared_ptr<AsyncOperation>> loads_;
    double loadSeconds_ = 0.5;
};

}  // namespace engine
