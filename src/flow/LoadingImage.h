// The dots of the loading panel: each lights up 0.5 s (game time) after the
// one before; 0.5 s after the last, all go out and the first lights again in
// the same frame.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"

namespace carsim {

class LoadingImage : public engine::Behaviour {
    CARSIM_COMPONENT(LoadingImage, engine::Behaviour)

public:
    static void declare(engine::Class<LoadingImage>& c);
    LoadingImage() = default;
    LoadingImage(const LoadingImage&) = default;

    std::vector<engine::Ref<engine::GameObject>> Dots;

    static constexpr float kDotSeconds = 0.5f;

    // The dots start over whenever the panel is shown: normally once, since
    // the scene changes behind it; again only after a load that could not start.
    void OnEnable() override;

private:
    engine::Routine StartDots();
    void setAll(bool on);
};

}  // namespace carsim
