// The loading screen every change of scene goes through:
// LoadingManager::instance->LoadScene(name). The panel stays up for a fixed
// 5 seconds of game time (the time scale is set back to 1 first), then the
// scene loads in the background behind the bar, which follows the load.
//
// States: idle (panel hidden, loading and loadScene false) → waiting (panel
// up, custom banner requested, 5 s wait running) → loading (loadScene true,
// bar up, load running). The object goes with its scene when the new one
// activates; if the scene cannot be loaded at all it returns to idle and the
// current scene goes on.
#pragma once

#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class LoadingManager : public engine::Behaviour {
    CARSIM_COMPONENT(LoadingManager, engine::Behaviour)

public:
    static void declare(engine::Class<LoadingManager>& c);
    LoadingManager() = default;
    LoadingManager(const LoadingManager&) = default;

    // Set when the object's scene starts, never cleared: the last one started.
    static engine::Ref<LoadingManager> instance;

    bool loadScene = false;               // the background load has been started
    std::string SceneName;                // named by the last LoadScene
    engine::Ref<engine::GameObject> LoadingPanel;  // hidden until a request arrives
    engine::Ref<engine::Slider> sliderBar;         // its object is hidden until the load begins
    bool loading = false;                 // the fixed wait is over

    static constexpr float kWaitSeconds = 5.0f;  // game time the panel shows before the load

    // Returns at once; the scene changes some seconds later. A second call
    // while waiting replaces the name; once the load has begun it only
    // shows the panel and requests the custom banner again.
    void LoadScene(std::string Scene);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine Delay();
    engine::Routine LoadNewScene(std::string sceneName);
    void backToIdle();
};

}  // namespace carsim
