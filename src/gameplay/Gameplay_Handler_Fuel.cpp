// Fuel on the gameplay controller: the gauge colours, kept every frame, and
// the filling-station operations.
#include "gameplay/Gameplay_Handler.h"

namespace carsim {

namespace {

// Thresholds in gauge units (the gauges run 0..100).
engine::Color fuelColour(float v) {
    if (v >= 70) return {0, 1, 0, 1};
    if (v >= 30) return {1, 0.92156863f, 0.015686275f, 1};  // 235/255 green, 4/255 blue
    return {1, 0, 0, 1};
}

}  // namespace

void Gameplay_Handler::colourFuelGauges() {
    const engine::Slider* gauge = FuelSlider_MainPanel.get();
    if (!gauge) return;
    const engine::Color c = fuelColour(gauge->value());
    for (const auto* fill : {&MainSlider_FillArea, &StationSlider_FillArea, &ProcessingSlider_FillArea})
        if (auto* img = fill->get()) img->color = c;
}

void Gameplay_Handler::declareFuelOps(engine::Class<Gameplay_Handler>& c) {
    // The filling-station operations are declared here as they are added.
    (void)c;
}

}  // namespace carsim
