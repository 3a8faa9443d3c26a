/*
 * Recolours four lists of garage buttons to mark one chosen item in each. Every handler reads an
 * index from the current PlayerVehicle_Settings and passes it to the shared highlight helper,
 * which resets the whole list before marking one entry. The plain handlers use the index held in
 * the vehicle's fields, the two Show handlers the one in the preferences. Nothing is remembered
 * between calls, so a handler must be called again after a choice changes.
 */
#include "garage/ButtonsSelection_Handler.h"

#include "core/PrefKeys.h"
#include "garage/PlayerVehicle_Settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"

namespace carsim {

CARSIM_REGISTER(ButtonsSelection_Handler)

engine::Ref<ButtonsSelection_Handler> ButtonsSelection_Handler::instance;

void ButtonsSelection_Handler::declare(engine::Class<ButtonsSelection_Handler>& c) {
    using B = ButtonsSelection_Handler;
    c.field("Selected", &B::Selected)
        .field("NotSelected", &B::NotSelected)
        .field("RimsBtn_image", &B::RimsBtn_image)
        .field("TiresBtn_text", &B::TiresBtn_text)
        .field("SkoopersBtn_image", &B::SkoopersBtn_image)
        .field("SpoilerBtn_image", &B::SpoilerBtn_image)
        .op("checkButtonsColor", &B::checkButtonsColor)
        .op("Rims_Btn", &B::Rims_Btn)
        .op("RimsShow_Btn", &B::RimsShow_Btn)
        .op("Tires_Btn", &B::Tires_Btn)
        .op("TiresShow_Btn", &B::TiresShow_Btn)
        .op("Skoopers_Btn", &B::Skoopers_Btn)
        .op("Spoiler_Btn", &B::Spoiler_Btn);
}

namespace {

// Every entry takes `rest`, then entry `chosen` (when there is one and it
// names a button) takes `highlight`.
template <class Widget>
void highlight(const std::vector<engine::Ref<Widget>>& buttons, std::optional<int32_t> chosen, engine::Color rest,
               engine::Color highlight) {
    // Resetting the full list first means the earlier choice need not be known. Unset references
    // are skipped but still occupy their index.
    for (const auto& b : buttons)
        if (Widget* w = b.get()) w->color = rest;
    // With four buttons, 2 marks the third, while -1, 4 or no value leaves all of them at rest.
    // The negative test precedes the cast to an unsigned type.
    if (!chosen || *chosen < 0 || static_cast<size_t>(*chosen) >= buttons.size()) return;
    if (Widget* w = buttons[static_cast<size_t>(*chosen)].get()) w->color = highlight;
}

// The stored number under the vehicle's key, 0 when absent.
int32_t stored(const PlayerVehicle_Settings& p, const keys::VehicleKeySuffix& suffix) {
    // An absent key reads as 0, so the Show handlers then mark the first button.
    return p.engine().prefs().GetInt(keys::vehicleKey(p.VehicleName, suffix));
}

}  // namespace

// The instance is null until Start has run, so callers that may come earlier must check it.
void ButtonsSelection_Handler::Start() { instance = this; }

void ButtonsSelection_Handler::checkButtonsColor() {
    Rims_Btn();
    Tires_Btn();
    Skoopers_Btn();
    Spoiler_Btn();
}

// Without a vehicle nothing is fitted: every button shows as not chosen.
void ButtonsSelection_Handler::Rims_Btn() {
    const PlayerVehicle_Settings* p = PlayerVehicle_Settings::instance.get();
    // A null vehicle becomes nullopt, not index 0, which would mark the first rim.
    highlight(RimsBtn_image, p ? std::optional(p->currentRim_index) : std::nullopt, NotSelected, Selected);
}

void ButtonsSelection_Handler::RimsShow_Btn() {
    const PlayerVehicle_Settings* p = PlayerVehicle_Settings::instance.get();
    highlight(RimsBtn_image, p ? std::optional(stored(*p, keys::CurrentRim_index)) : std::nullopt, NotSelected,
              Selected);
}

void ButtonsSelection_Handler::Tires_Btn() {
    const PlayerVehicle_Settings* p = PlayerVehicle_Settings::instance.get();
    // The labels rest at white instead of NotSelected, so they stand out only if Selected is
    // another colour.
    highlight(TiresBtn_text, p ? std::optional(p->currentTire_index) : std::nullopt, engine::Color::white(),
              Selected);
}

void ButtonsSelection_Handler::TiresShow_Btn() {
    const PlayerVehicle_Settings* p = PlayerVehicle_Settings::instance.get();
    highlight(TiresBtn_text, p ? std::optional(stored(*p, keys::CurrentTire_index)) : std::nullopt,
              engine::Color::white(), Selected);
}

void ButtonsSelection_Handler::Skoopers_Btn() {
    const PlayerVehicle_Settings* p = PlayerVehicle_Settings::instance.get();
    // The index counts only while hasSkooper is true; otherwise a leftover index would mark a
    // skooper that is not fitted. Spoiler_Btn does the same with hasSpoiler.
    highlight(SkoopersBtn_image, p && p->hasSkooper ? std::optional(p->currentskooper_index) : std::nullopt,
              NotSelected, Selected);
}

void ButtonsSelection_Handler::Spoiler_Btn() {
    const PlayerVehicle_Settings* p = PlayerVehicle_Settings::instance.get();
    highlight(SpoilerBtn_image, p && p->hasSpoiler ? std::optional(p->currentspoiler_index) : std::nullopt,
              NotSelected, Selected);
}

}  // namespace carsim
