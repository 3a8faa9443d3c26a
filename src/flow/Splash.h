// The first scene: keeps the phone awake and loads the next scene behind a
// timed bar that fills in ten seconds of frame time. The scene switches on
// the first frame on which the bar is full and the load has reached 0.9.
#pragma once

#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class Splash : public engine::Behaviour {
    CARSIM_COMPONENT(Splash, engine::Behaviour)

public:
    static void declare(engine::Class<Splash>& c);
    Splash() = default;
    Splash(const Splash&) = default;

    std::string LoadingSceneName;           // the scene after the splash
    engine::Ref<engine::Slider> LoadingSlider;  // 0..1; the widget stops it at 1
    engine::Ref<engine::Text> LoadingText;      // the bar's value in per cent

    static constexpr float kFillPerSecond = 0.1f;

    void Start() override;

private:
    engine::Routine LoadScene();
};

// A float as the platform's default number text: shortest form that reads
// back the same ("0", "0.9", "1E-05").
std::string defaultNumberText(float v);
// Rounded to a whole number, halves away from zero ("F0").
std::string wholeNumberText(double v);

}  // namespace carsim
