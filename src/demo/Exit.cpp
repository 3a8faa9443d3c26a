/*
 * Offers the demo's three scene actions as named operations.
 */
#include "demo/Exit.h"

#include "demo/CarController.h"
#include "garage/BrushPaint.h"
#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(Exit)

void Exit::declare(engine::Class<Exit>& c) {
    c.op("ExitGame", &Exit::ExitGame).op("RetryGame", &Exit::RetryGame).op("Garage", &Exit::Garage);
}

void Exit::ExitGame() { engine().application().Quit(); }

void Exit::RetryGame() { engine().scenes().LoadScene(kGameScene); }

void Exit::Garage() {
    // Handed over before the load, so the painting scene finds the texture in place when it
    // starts; it travels through static pointers.
    if (CarController::bloodTexture) BrushPaint::paintedTexture = CarController::bloodTexture;
    engine().scenes().LoadScene(kPaintingScene);
}

}  // namespace carsim
