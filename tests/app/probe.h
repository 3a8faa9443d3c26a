// A component for the scenario tests: fields of every kind the language reads
// and operations of every argument kind it passes. Registered in runner_test.cpp.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui/widgets.h"

namespace carsim::test {
enum class ProbeMode { Idle, Busy };
}
CARSIM_ENUM(carsim::test::ProbeMode, "Idle", "Busy")

namespace carsim::test {

class ScenarioProbe final : public engine::Behaviour {
    CARSIM_COMPONENT(ScenarioProbe, engine::Behaviour)

public:
    static void declare(engine::Class<ScenarioProbe>& c);

    int count = 0;
    int ticks = 0;  // frames seen
    int f5 = 0;     // F5 presses seen
    float speed = 0;
    bool on = false;
    std::string name;
    ProbeMode mode = ProbeMode::Idle;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Text> label;
    std::vector<engine::Ref<engine::GameObject>> items;

    void Update() override {
        ++ticks;
        if (engine().input().GetKeyDown(engine::KeyCode::F5)) ++f5;
    }
    void Bump() { ++count; }
    void SetCount(int n) { count = n; }
    void SetName(std::string n) { name = std::move(n); }
    void SetOn(bool b) { on = b; }
    void SetSpeed(float s) { speed = s; }
    void SetMode(ProbeMode m) { mode = m; }
    void Show(engine::Ref<engine::GameObject> go) {
        if (auto* g = go.get()) g->SetActive(true);
    }
    void Say(std::string line) { engine().log().info(std::move(line)); }
    void Request(std::string ad) { engine().note(engine::TimelineEvent::Kind::Ad, std::move(ad)); }
    void Pause() { engine().time().setTimeScale(0); }
    void Throw() { throw std::runtime_error("boom"); }
};

}  // namespace carsim::test
