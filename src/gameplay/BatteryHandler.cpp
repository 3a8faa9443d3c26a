#include "gameplay/BatteryHandler.h"

#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

CARSIM_REGISTER(BatteryHandler)

engine::Ref<BatteryHandler> BatteryHandler::instance;

namespace {
constexpr float kZeroTenths = 1e-4f;
}  // namespace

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

    milliCount -= 10.0f * engine().time().deltaTime();
    // Within float rounding of zero counts as zero: 54 frames of 1/60 s leave
    // 9 tenths a few millionths above 0, which would stretch every tick by a
    // frame and each unit from 5.4 s to 5.5 s.
    if (milliCount <= kZeroTenths) {
        secondCount -= 1;
        milliCount = 9.0f;
    }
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
