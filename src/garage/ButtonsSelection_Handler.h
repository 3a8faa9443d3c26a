// Colours the garage's item buttons so that the fitted (or previewed) rim,
// tire width, skooper and spoiler stand out from the others.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class ButtonsSelection_Handler : public engine::Behaviour {
    CARSIM_COMPONENT(ButtonsSelection_Handler, engine::Behaviour)

public:
    static void declare(engine::Class<ButtonsSelection_Handler>& c);
    ButtonsSelection_Handler() = default;
    ButtonsSelection_Handler(const ButtonsSelection_Handler&) = default;

    // The garage's highlighter; set when its scene starts.
    static engine::Ref<ButtonsSelection_Handler> instance;

    engine::Color Selected = engine::Color::white();     // the fitted item's button
    engine::Color NotSelected = engine::Color::white();  // the other rim, skooper and spoiler buttons
    // Item buttons, index = item number.
    std::vector<engine::Ref<engine::Image>> RimsBtn_image;
    std::vector<engine::Ref<engine::Text>> TiresBtn_text;  // labels; the unselected ones are white
    std::vector<engine::Ref<engine::Image>> SkoopersBtn_image;
    std::vector<engine::Ref<engine::Image>> SpoilerBtn_image;

    void Start() override;

    // All four kinds, for the choices of the vehicle shown now.
    void checkButtonsColor();
    // The previewed rim / tire width / skooper / spoiler of the vehicle.
    void Rims_Btn();
    void Tires_Btn();
    void Skoopers_Btn();
    void Spoiler_Btn();
    // The stored rim and tire width (0 when none is stored).
    void RimsShow_Btn();
    void TiresShow_Btn();
};

}  // namespace carsim
