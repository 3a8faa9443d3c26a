// Fuel on the gameplay controller: the gauge colours, kept every frame, and
// the filling-station operations.
#include <cmath>

#include "ads/AdsManager.h"
#include "core/PrefKeys.h"
#include "core/Totals.h"
#include "gameplay/Filling_Point.h"
#include "gameplay/Gameplay_Handler.h"
#include "core/steps.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"

namespace carsim {

using steps::setActive;
using steps::setKinematic;

namespace {

// Thresholds in gauge units (the gauges run 0..100).
engine::Color fuelColour(float v) {
    if (v >= 70) return {0, 1, 0, 1};
    if (v >= 30) return {1, 0.92156863f, 0.015686275f, 1};  // 235/255 green, 4/255 blue
    return {1, 0, 0, 1};
}

constexpr float kFillStepUnits = 5.0f;
constexpr float kFillStepSeconds = 3.0f;

}  // namespace

void Gameplay_Handler::colourFuelGauges() {
    const engine::Slider* gauge = FuelSlider_MainPanel.get();
    if (!gauge) return;
    const engine::Color c = fuelColour(gauge->value());
    for (const auto* fill : {&MainSlider_FillArea, &StationSlider_FillArea, &ProcessingSlider_FillArea})
        if (auto* img = fill->get()) img->color = c;
}

void Gameplay_Handler::FillingStation_Accept() {
    engine::Engine& e = engine();
    CanUseFuelCounter = false;
    const int cash = e.prefs().GetInt(keys::TotalCash);
    if (cash < Filling_Point::kRefillPrice) {
        // The refill neither waits for the advertisement nor depends on it.
        if (auto* ads = AdsManager::instance.get()) ads->_ShowInterstitialAd();
        else e.log().error("Gameplay_Handler: no AdsManager in this scene; ad request dropped");
    } else {
        addToTotal(e, keys::TotalCash, -Filling_Point::kRefillPrice);
        UpdateGameplayUI();
    }
    if (auto* sound = itemSoundEffect.get()) sound->PlayOneShot(CashCollected);
    StartCoroutine(StartFillingProcess());
}

void Gameplay_Handler::FillingStation_Cancel() {
    setActive(MobileControls, true);
    CanUseFuelCounter = true;
    setActive(FillingStationPanel, false);
    setKinematic(CurrentVehicle, false);
}

engine::Routine Gameplay_Handler::StartFillingProcess() {
    float level = 0;
    if (const auto* fuel = FuelSlider_MainPanel.get()) level = std::trunc(fuel->value());
    setActive(FillingProcessPanel, true);
    setActive(FillingStationPanel, false);
    for (;;) {
        co_await engine::WaitForSeconds{kFillStepSeconds};
        level += kFillStepUnits;
        // Each gauge keeps the value within its own range.
        for (const auto* gauge : {&FuelSlider_MainPanel, &FillingSlider_StationPanel, &FillingSlider_ProcessPanel})
            if (auto* s = gauge->get()) s->setValue(level);
        // The filling panel's gauge says when the tank is full; a scene without
        // it falls back to the display gauge, and without either the filling
        // ends after one step rather than never.
        const engine::Slider* judge = FillingSlider_ProcessPanel.get();
        if (!judge) judge = FuelSlider_MainPanel.get();
        if (!judge || judge->value() >= judge->maxValue()) break;
    }
    setActive(FillingProcessPanel, false);
    setActive(MobileControls, true);
    setKinematic(CurrentVehicle, false);
    CanUseFuelCounter = true;
}

void Gameplay_Handler::declareFuelOps(engine::Class<Gameplay_Handler>& c) {
    c.op("FillingStation_Accept", &Gameplay_Handler::FillingStation_Accept)
        .op("FillingStation_Cancel", &Gameplay_Handler::FillingStation_Cancel)
        .op("StartFillingProcess", &Gameplay_Handler::StartFillingProcess);
}

}  // namespace carsim
