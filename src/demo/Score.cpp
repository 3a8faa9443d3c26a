/*
 * Writes the car controller's static score into a text label each frame, falling back to the label
 * on its own object when none is set.
 */
#include "demo/Score.h"

#include <string>

#include "demo/CarController.h"
#include "platform/engine/game_object.h"

namespace carsim {

CARSIM_REGISTER(Score)

void Score::declare(engine::Class<Score>& c) { c.field("text", &Score::text); }

void Score::Start() {
    if (!text) text = GetComponent<engine::Text>();
}

void Score::Update() {
    if (auto* label = text.get()) label->text = std::to_string(CarController::score);
}

}  // namespace carsim
