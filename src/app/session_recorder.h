// A played session written down as a scenario, so `carsim run FILE` plays
// it again to the same state:
//
//   start Splash with TotalCash 1200 SelectedCar 1     the store as the session found it
//   screen 1280 720                                    the window's size
//   frames 611
//   press MainMenuUI/Canvas/MainBGPanel/PlayBtn        a click on a button
//   frames 40
//   key UpArrow down                                   keys and the pointer the game saw
//   pointer down 1183.5 117.5
//   ...
//   frames 95
//   expect scene Gameplay                              where it ended
//   expect pref TotalCash 1450
//   expect pref TotalDiamond 3
//
// A click the interface turned into a button's operations is written as
// `press`; pointer events a button held with no effect (a press that slid
// off) are left out; everything else is written as it came, at the frame it
// came before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/window/window.h"

namespace carsim::app {

class SessionRecorder {
public:
    explicit SessionRecorder(engine::Engine& e) : engine_(e) {}

    // The first lines: the scene the session starts in, on the store as it is now.
    void begin(const std::string& scene, uint64_t seed);
    // An event the window handed on, before the frame that takes it.
    void event(const window::PlayerEvent& ev);
    // The scenario so far, ended with where the game is now.
    std::string text() const;
    // Writes text() to `file` whole (a temporary beside it, then renamed).
    bool write(const std::filesystem::path& file, std::string& why) const;

private:
    void line(std::string l);

    engine::Engine& engine_;
    std::vector<std::string> lines_;
    uint64_t framesWritten_ = 0;
};

}  // namespace carsim::app
