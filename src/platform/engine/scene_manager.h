// Loading scenes by name. The names are the game's (GameManifest::scenes);
// a name is never a path.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene.h"

namespace engine {

class Engine;

// A background load. Progress climbs to 0.9 while the scene is prepared and
// stays there until activation is allowed; then the scene switches at the end
// of that frame, progress reads 1 and isDone true.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return name_; }

private:
    friend class SceneManager;
    std::string name_;
    std::unique_ptr<Scene> staged_;
    float progress_ = 0;
    bool done_ = false;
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
    // Starts a background load; null (and a logged error) as above.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    // Starts the game on a scene now, without a frame boundary (the runner's
    // first scene and tests).
    bool loadNow(std::string_view name);
    // Same, for a scene built in code (tests, benchmarks).
    Scene& adoptNow(std::unique_ptr<Scene> scene);

    void DontDestroyOnLoad(GameObject& go);

    // Frame loop: advances background loads and switches scenes.
    void endOfFrame();
    // Seconds of real time a background load takes to reach 0.9.
    void setLoadSeconds(double s) { loadSeconds_ = s > 0 ? s : 0; }
    bool switchPending() const { return pending_ != nullptr; }
    void unloadAll();

private:
    std::unique_ptr<Scene> prepare(std::string_view name);
    void activate(std::unique_ptr<Scene> scene);

    Engine& engine_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> pending_;
    std::vector<std::shared_ptr<AsyncOperation>> loads_;
    double loadSeconds_ = 0.5;
};

}  // namespace engine
