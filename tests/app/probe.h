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

    int held = 0;        // frames seen while pressed (a held control)
    bool pressed = false;
    float dragged = 0;   // the pointer's horizontal movement seen, in "Mouse X" units
    std::string pointer; // per frame while the pointer is down: B(egan) S(tationary) M(oved) E(nded)

    void Update() override {
        ++ticks;
        auto& in = engine().input();
        if (in.GetKeyDown(engine::KeyCode::F5)) ++f5;
        if (pressed) ++held;
        if (in.touchCount() > 0) pointer += "BMSE"[static_cast<int>(in.GetTouch(0).phase)];
        if (in.GetMouseButton(0) || in.GetMouseButtonUp(0)) dragged += in.GetAxis("Mouse X");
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
    void Hide(engine::Ref<engine::GameObject> go) {
        if (auto* g = go.get()) g->SetActive(false);
    }
    void Say(std::string line) { engine().log().info(std::move(line)); }
    void Request(std::string ad) { engine().note(engine::TimelineEvent::Kind::Ad, std::move(ad)); }
    void Pause() { engine().time().setTimeScale(0); }
    void Throw() { throw std::runtime_error("boom"); }
    void Place(engine::Ref<engine::GameObject> go, int n) {
        target = go;
        count = n;
    }
    void Press() { pressed = true; }
    void Release() { pressed = false; }
    void Toast(std::string text) { engine().note(engine::TimelineEvent::Kind::Toast, std::move(text)); }
    void Open(std::string url) { engine().note(engine::TimelineEvent::Kind::Link, std::move(url)); }
    void Quit() { engine().application().Quit(); }
};

}  // namespace carsim::test
