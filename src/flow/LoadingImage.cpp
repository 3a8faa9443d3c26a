/*
 * Lights a row of dots in an endless coroutine, which OnEnable starts after clearing the row; an
 * empty list ends it at once.
 */
#include "flow/LoadingImage.h"

namespace carsim {

CARSIM_REGISTER(LoadingImage)

void LoadingImage::declare(engine::Class<LoadingImage>& c) { c.field("Dots", &LoadingImage::Dots); }

void LoadingImage::setAll(bool on) {
    for (auto& d : Dots)
        if (engine::GameObject* go = d.get()) go->SetActive(on);
}

void LoadingImage::OnEnable() {
    setAll(false);
    StartCoroutine(StartDots());
}

engine::Routine LoadingImage::StartDots() {
    size_t i = 0;
    while (i < Dots.size()) {
        // An unset dot still takes its half second, so the rhythm stays even.
        if (engine::GameObject* dot = Dots[i].get()) dot->SetActive(true);
        co_await engine::WaitForSeconds{kDotSeconds};
        if (i + 1 >= Dots.size()) {
            setAll(false);
            i = 0;
        } else {
            ++i;
        }
    }
}

}  // namespace carsim
