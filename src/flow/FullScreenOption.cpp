/*
 * Polls F5 each frame and picks the new mode from the screen's own fullScreen flag, so it keeps no
 * copy that could disagree with it.
 */
#include "flow/FullScreenOption.h"

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(FullScreenOption)

void FullScreenOption::declare(engine::Class<FullScreenOption>&) {}

void FullScreenOption::Update() {
    engine::Engine& e = engine();
    if (!e.input().GetKeyDown(engine::KeyCode::F5)) return;
    engine::Screen& s = e.screen();
    if (!s.fullScreen) s.SetResolution(s.currentResolution.width, s.currentResolution.height, true);
    else s.SetResolution(kWindowWidth, kWindowHeight, false);
}

}  // namespace carsim
