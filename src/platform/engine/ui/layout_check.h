// Checks a laid-out interface for what a player could not use: a widget
// partly off the screen, and two interactable controls (buttons, on-screen
// pedals) that overlap where they show together, so one would take the
// other's taps.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace engine {

class Scene;

// Appends one line per problem at a width × height screen:
//   "Canvas/Panel/Btn: outside the 1280 × 720 screen (x -20..180, y 10..66)"
//   "Canvas/Panel: Btn and Other overlap at 1560 × 720"
// Controls are compared within their panel (the nearest object marked
// "panel", else the canvas), counting those active in the data as the panel
// shows them; alternatives shown one at a time (one of them inactive) may
// share a place.
void checkLayout(std::span<Scene* const> scenes, float width, float height, std::vector<std::string>& problems);

}  // namespace engine
