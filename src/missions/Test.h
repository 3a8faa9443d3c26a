// A diagnostic for character art: when its scene starts it logs the warning
// "hello", then one warning listing every skinned mesh renderer on its object
// and below (active ones, in order), each followed by its mesh's blend shapes
// indented by four spaces. Not placed in the shipped scenes.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class Test : public engine::Behaviour {
    CARSIM_COMPONENT(Test, engine::Behaviour)

public:
    static void declare(engine::Class<Test>& c);
    Test() = default;
    Test(const Test&) = default;

    void Start() override;
};

}  // namespace carsim
