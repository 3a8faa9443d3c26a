#include "gameplay/BatteryHandler.h"

#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

CARSIM_REGISTER(BatteryHandler)

engine::Ref<BatteryHandler> BatteryHandler::instance;

void BatteryHandler::declare(engine::Class<BatteryHandler>& c) {
    c.field("secondCount", &BatteryHandler::secondCount)
        .field("milliCount", &BatteryHandler::milliCount)
        .op("DefaultFuelValues", &BatteryHandler::DefaultFuelValues)
        .op("LevelFailed", &BatteryHandler::LevelFailed);
}

void BatteryHandler::Awake() { instance = this; }

void BatteryHandler::DefaultFuelValues() {
    secondCount = 6;
    milliCount = 10.0f;
}

// The first tick after a reset lasts 1 s and every later one 0.9 s (the
// overshoot below 0 is dropped), so units go after 5.5 s and then every 5.4 s.
// Scaled time: pausing the game stops the countdown with its counters kept.
void BatteryHandler::Update() {
    Gameplay_Handler* gameplay = Gameplay_Handler::instance.get();
    if (!gameplay || !gameplay->CanUseFuelCounter) return;

    // Counted with a tolerance: without it each unit would take 5.5 s, not 5.4 s.
    steps::countDownTenths(milliCount, secondCount, engine().time().deltaTime());
    if (secondCount >= 1) return;
    secondCount = 6;

    engine::Slider* gauge = gameplay->FuelSlider_MainPanel.get();
    if (!gauge) {
        if (!reportedNoGauge_)
            engine().log().error("BatteryHandler: Gameplay_Handler has no FuelSlider_MainPanel; no fuel is used");
        reportedNoGauge_ = true;
        return;
    }
    // The failure waits for a unit boundary with the tank already empty.
    if (gauge->value() <= 0) {
        gameplay->CanUseFuelCounter = false;
        LevelFailed();
        return;
    }
    gauge->setValue(gauge->value() - 1);
}

void BatteryHandler::LevelFailed() {
    engine::Engine& e = engine();
    if (Gameplay_Handler* gameplay = Gameplay_Handler::instance.get())
        if (auto* panel = gameplay->OutOfBetteryPanel.get()) panel->SetActive(true);
    e.time().setTimeScale(0);
    // The panel's restart and home buttons end this pause.
    e.audio().setPause(true);
}

}  // namespace carsim
