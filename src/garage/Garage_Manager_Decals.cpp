// The garage's decal panel: the buttons and sliders that drive the decal
// brush. Stamps land where the brush, hanging in front of the garage camera,
// points; a save keeps the painted body for the rest of the run (against an
// interstitial request), and leaving unsaved clears it.
#include "core/steps.h"
#include "garage/BrushPaint.h"
#include "garage/Garage_Manager.h"
#include "platform/engine/engine.h"

namespace carsim {

using steps::setActive;

BrushPaint* Garage_Manager::brush(const char* op) const {
    BrushPaint* b = BrushPaint::instance.get();
    if (!b) engine().log().error(std::string("Garage_Manager.") + op + ": no decal brush in the garage; nothing done");
    return b;
}

void Garage_Manager::ModifyPanel_Decal() {
    SaveTheDecals = false;
    click();
    setActive(ModificationPanel, false);
    setActive(DecalsPanel, true);
    setActive(Brush, true);
}

void Garage_Manager::Decals_SelectDecal(int index) {
    click();
    if (BrushPaint* b = brush("Decals_SelectDecal")) b->SelectSticker(index);
}

void Garage_Manager::BrushSize() {
    if (engine::Slider* s = BrushSizeSlider.get())
        if (BrushPaint* b = brush("BrushSize")) b->BrushSize = s->value();
}

void Garage_Manager::Opacity() {
    if (engine::Slider* s = OpacitySlider.get())
        if (BrushPaint* b = brush("Opacity")) b->Alpha = s->value();
}

void Garage_Manager::Decals_ApplySticker() {
    click();
    if (BrushPaint* b = brush("Decals_ApplySticker")) b->ApplySticker();
}

void Garage_Manager::Decals_Clear() {
    click();
    if (BrushPaint* b = brush("Decals_Clear")) b->Clear();
}

void Garage_Manager::Decals_Save_Btn() {
    click();
    setActive(DecalsPanel, false);
    setActive(Decals_ConfirmationPanel, true);
}

// The save does not wait for the advertisement.
void Garage_Manager::Decals_WatchAd() {
    click();
    steps::showInterstitial(engine(), "Garage_Manager");
    setActive(Decals_ConfirmationPanel, false);
    Decals_Save();
}

void Garage_Manager::Decals_Save() {
    SaveTheDecals = true;
    setActive(Decals_ConfirmationPanel, false);
    if (BrushPaint* b = brush("Decals_Save")) b->Save();
    setActive(DecalsPanel, true);
}

void Garage_Manager::Decals_Confirmation_Back() {
    click();
    setActive(DecalsPanel, true);
    setActive(Decals_ConfirmationPanel, false);
}

void Garage_Manager::Decals_Back() {
    click();
    if (!SaveTheDecals)
        if (BrushPaint* b = brush("Decals_Back")) b->Clear();
    setActive(ModificationPanel, true);
    setActive(DecalsPanel, false);
    setActive(Brush, false);
}

}  // namespace carsim
