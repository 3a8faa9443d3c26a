// Scrolls a vehicle's vinyl: every physics step, while the player's vehicle
// offers scrollable vinyls, the main texture offset of `material` is
// (t x Scroll_X, t x Scroll_Y), t the game time since launch in seconds. The
// garage's vinyl panel writes ScrollTheTexture; it does not gate the
// scrolling.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "missions/ambience.h"
#include "platform/engine/behaviour.h"

namespace carsim {

class Scroll_Texture : public engine::Behaviour {
    CARSIM_COMPONENT(Scroll_Texture, engine::Behaviour)

public:
    static void declare(engine::Class<Scroll_Texture>& c);
    Scroll_Texture() = default;
    Scroll_Texture(const Scroll_Texture&) = default;

    // The one that became active last; reads null once its scene is gone.
    static engine::Ref<Scroll_Texture> instance;

    float Scroll_X = 0.1f;  // texture widths per second
    float Scroll_Y = 0.1f;
    bool ScrollTheTexture = false;
    engine::Material* material = nullptr;  // shared: every user of it scrolls

    void OnEnable() override;
    void FixedUpdate() override;

    void validate(std::vector<std::string>& problems) const override;

private:
    ambience::FrameClock clock_;
};

}  // namespace carsim
