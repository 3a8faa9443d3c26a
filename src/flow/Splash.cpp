#include "flow/Splash.h"

#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(Splash)

void Splash::declare(engine::Class<Splash>& c) {
    c.field("LoadingSceneName", &Splash::LoadingSceneName)
        .field("LoadingSlider", &Splash::LoadingSlider)
        .required()
        .field("LoadingText", &Splash::LoadingText)
        .required();
}

std::string defaultNumberText(float v) {
    std::string s = fmt::format("{}", v);
    for (char& ch : s)
        if (ch == 'e') ch = 'E';
    return s;
}

std::string wholeNumberText(double v) {
    double r = std::round(v);
    if (r == 0) r = 0;  // no "-0"
    return fmt::format("{:.0f}", r);
}

void Splash::Start() {
    engine().screen().sleepTimeout = engine::Screen::kNeverSleep;
    StartCoroutine(LoadScene());
}

engine::Routine Splash::LoadScene() {
    co_await engine::NextFrame{};
    engine::Engine& e = engine();
    auto op = e.scenes().LoadSceneAsync(LoadingSceneName);
    if (!op) co_return;  // not a scene of the game; the platform has logged it
    op->allowSceneActivation = false;
    e.log().info("Pro :" + defaultNumberText(op->progress()));
    while (!op->isDone()) {
        engine::Slider* slider = LoadingSlider.get();
        if (!slider) {
            op->allowSceneActivation = true;  // no bar to wait for
            co_return;
        }
        slider->setValue(slider->value() + e.time().deltaTime() * kFillPerSecond);
        if (engine::Text* text = LoadingText.get())
            text->text = fmt::format("<size=14>{0}%</size>", wholeNumberText(slider->value() * 100.0f));
        // The bar, not the load, decides: a fast load still waits for a full bar.
        if (op->progress() >= 0.9f && slider->value() == 1.0f) op->allowSceneActivation = true;
        co_await engine::NextFrame{};
    }
}

}  // namespace carsim
