// The garage's paint, vinyl and tire-smoke panels. A pick previews on the
// vehicle at once; a save stores it; leaving without a save puts back what
// is stored. Paint and smoke are free and saved through a confirmation that
// requests an interstitial; vinyls are bought with cash.
#include "core/ColorString.h"
#include "core/steps.h"
#include "garage/Garage_Manager.h"
#include "garage/PlayerVehicle_Settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"
#include "platform/toast/toast.h"

namespace carsim {

using steps::setActive;

namespace {

// Material property names handed to SetTexture for the body and SetColor for the smoke. They have
// to match what those materials call the properties, spelling and case included.
constexpr std::string_view kMainTex = "_MainTex";
constexpr std::string_view kTintColor = "_TintColor";
// The smoke tint is always this see-through, whatever the colour string says.
constexpr float kSmokeAlpha = 0.2f;

}  // namespace

// ---------------------------------------------------------------------------
// Paint

void Garage_Manager::ModifyPanel_Paint() {
    // Cleared on opening, so leaving without a save goes through the repaint in PaintPanel_Back.
    // The save button stays hidden until PaintPanel_ApplyPaint has put a usable colour on the car.
    SavePaint = false;
    click();
    setActive(PaintSave_Btn, false);
    setActive(ModificationPanel, false);
    setActive(PaintPanel, true);
}

// Previews a colour and records its string in CurrentColorString, which PaintPanel_WatchAd later
// stores. PaintPanel_Back, VinylsPanel_RemoveVinyl and VinylsPanel_Back call it too, to put a
// colour back, so it must stay free of anything that belongs only to a player's pick.
void Garage_Manager::PaintPanel_ApplyPaint(std::string value) {
    click();
    PlayerVehicle_Settings* p = vehicle("PaintPanel_ApplyPaint");
    if (!p) return;
    // A string that is not a colour paints the factory colour, and that is
    // what a save would then store.
    std::optional<engine::Color> colour = parseColorString(value);
    if (!colour) {
        // colourOr receives the rejected text, so value is replaced after this call, not before.
        // From then on value and colour describe the same factory paint.
        colour = colourOr(value, p->initialColorValue, "body");
        value = p->initialColorValue;
        if (!colour) return;  // the factory colour is no colour either: the paint stays as it is
    }
    // A new preview cancels an earlier save. Save red, then pick blue without saving: SavePaint is
    // false again, and PaintPanel_Back repaints PrevColorString, which the save had set to red.
    SavePaint = false;
    setActive(PaintSave_Btn, true);
    CurrentColorString = std::move(value);
    if (p->BodyMaterial) p->BodyMaterial->color = *colour;
    // The body draws with the shared body material again, whatever copy of
    // it the renderer had made.
    if (engine::GameObject* body = p->Body.get())
        if (auto* r = body->GetComponent<engine::Renderer>()) r->setMaterial(p->BodyMaterial);
}

void Garage_Manager::PaintPanel_AdConfirmation_Btn() {
    click();
    setActive(PaintPanel, false);
    setActive(Paint_ConfirmationPanel, true);
}

// The save does not wait for the advertisement, nor depend on one being shown.
void Garage_Manager::PaintPanel_WatchAd() {
    SavePaint = true;
    click();
    steps::showInterstitial(engine(), "Garage_Manager");
    if (PlayerVehicle_Settings* p = vehicle("PaintPanel_WatchAd")) {
        // The string is parsed again because the save can be reached with nothing applied, when
        // CurrentColorString may hold no colour. In that case the stored paint and PrevColorString
        // both stay as they were.
        if (parseColorString(CurrentColorString)) {
            engine().prefs().SetString(keys::vehicleKey(p->VehicleName, keys::CurrentColor_index),
                                       CurrentColorString);
            // What a later back or vinyl removal returns to.
            PrevColorString = CurrentColorString;
        } else {
            engine().log().warning("Garage_Manager: no colour applied to save ('" + CurrentColorString + "')");
        }
    }
    // The panels switch back whether or not a colour was stored; a refused save shows up in the
    // log alone.
    setActive(PaintPanel, true);
    setActive(Paint_ConfirmationPanel, false);
}

void Garage_Manager::PaintPanel_Confirmation_Back() {
    click();
    setActive(PaintPanel, true);
    setActive(Paint_ConfirmationPanel, false);
}

void Garage_Manager::PaintPanel_Back() {
    // Reverting goes through the normal pick path, so CurrentColorString is reset along with the
    // material and an abandoned colour is not left behind as the current one. That call also turns
    // the save button on, which ModifyPanel_Paint turns off at the next opening.
    if (!SavePaint) PaintPanel_ApplyPaint(PrevColorString);
    click();
    setActive(PaintPanel, false);
    setActive(ModificationPanel, true);
}

// ---------------------------------------------------------------------------
// Vinyls

const keys::NumberedKey& Garage_Manager::vinylUnlock(const PlayerVehicle_Settings& p) const {
    // Chooses between two separate sets of unlock keys. The key depends on the vinyl number and
    // the isBolide flag, not on the vehicle's name: vinyl 3 bought on one ordinary vehicle is
    // owned on the other ordinary ones, but not on a bolide.
    return p.isBolide ? keys::UnlockedVinyl_index_bolide : keys::UnlockedVinyl_index;
}

void Garage_Manager::ModifyPanel_Vinyls() {
    SaveVinyl = false;
    click();
    setActive(VinylSave_Btn, false);
    setActive(VinylPurchase_Btn, false);
    if (PlayerVehicle_Settings* p = vehicle("ModifyPanel_Vinyls")) {
        // The remove button depends on the key being present, not on its value, because 0 is a
        // real vinyl number and could not stand for "none".
        setActive(RemoveVinyl_Btn, engine().prefs().HasKey(keys::vehicleKey(p->VehicleName, keys::CurrentVinyl_index)));
        // The lock icons and keys must be paired the same way as in vinylUnlock and the hideLock
        // call of the purchase, or the icons would disagree with what is owned.
        if (p->isBolide) showLocks(BolideVinylLocks, keys::UnlockedVinyl_index_bolide);
        else showLocks(VinylLocks, keys::UnlockedVinyl_index);
    }
    setActive(ModificationPanel, false);
    setActive(VinylsPanel, true);
}

void Garage_Manager::VinylsPanel_ApplyVinyl(int index) {
    click();
    PlayerVehicle_Settings* p = vehicle("VinylsPanel_ApplyVinyl");
    if (!p) return;
    // With 5 vinyls, 0 to 4 pass, while 5 and -1 are refused before any state changes, so the
    // earlier preview and its buttons stay.
    if (index < 0 || static_cast<size_t>(index) >= p->Vinyls.size()) {
        engine().log().warning("Garage_Manager: " + p->VehicleName + " has no vinyl " + std::to_string(index) +
                               " (it has " + std::to_string(p->Vinyls.size()) + "); nothing previewed");
        return;
    }
    SaveVinyl = false;
    setActive(RemoveVinyl_Btn, true);
    // SelectedItemIndex is shared with the rim, spoiler and skooper panels and picks the unlock
    // key; Vinyl_index belongs to the vinyls and is the number that gets stored. Both are set
    // together here, and the save relies on them agreeing.
    SelectedItemIndex = index;
    Vinyl_index = index;
    // A vinyl replaces the paint: the body turns white so the texture shows as drawn.
    if (p->BodyMaterial) {
        p->BodyMaterial->color = engine::Color::white();
        p->BodyMaterial->SetTexture(kMainTex, p->Vinyls[static_cast<size_t>(index)]);
    }
    // Exactly one of the two buttons shows after a pick: purchase for a locked vinyl, save for an
    // owned one.
    const bool bought = unlocked(vinylUnlock(*p)(SelectedItemIndex));
    setActive(VinylPurchase_Btn, !bought);
    setActive(VinylSave_Btn, bought);
    if (p->hasScrollableVinyls) setVinylScrolling(true);
}

void Garage_Manager::VinylsPanel_PurchaseVinyl() {
    PlayerVehicle_Settings* p = vehicle("VinylsPanel_PurchaseVinyl");
    if (!p) return;
    const keys::NumberedKey& unlock = vinylUnlock(*p);
    // When charge returns false the method ends with the vinyl still locked and the preview still
    // on the car. Everything below assumes the price was paid.
    if (!charge(VinylsPrice, "vinyl " + std::to_string(SelectedItemIndex))) return;
    setActive(VinylSave_Btn, true);
    setActive(VinylPurchase_Btn, false);
    // Unlocked before the save below, which saves only a bought vinyl.
    engine().prefs().SetInt(unlock(SelectedItemIndex), 1);
    hideLock(p->isBolide ? BolideVinylLocks : VinylLocks, SelectedItemIndex);
    toast::show(engine(), "Vinyl Purchased");
    VinylsPanel_WatchAd();
    UpdateUI();
}

// Vinyls are saved without an advertisement.
void Garage_Manager::VinylsPanel_AdConfirmation_Btn() {
    click();
    VinylsPanel_WatchAd();
}

// Stores the previewed vinyl for this vehicle; despite the name it requests no advertisement. Both
// the save button and the purchase end here, so ownership is checked here as well as by the
// buttons.
void Garage_Manager::VinylsPanel_WatchAd() {
    PlayerVehicle_Settings* p = vehicle("VinylsPanel_WatchAd");
    if (!p) return;
    const std::string unlock = vinylUnlock(*p)(SelectedItemIndex);
    if (!unlocked(unlock) || Vinyl_index < 0 || static_cast<size_t>(Vinyl_index) >= p->Vinyls.size()) {
        engine().log().warning("Garage_Manager: vinyl " + std::to_string(Vinyl_index) + " is not bought (" + unlock +
                               ") or not one of " + p->VehicleName + "'s; not saved");
        return;
    }
    // Set after the checks have passed, so a refused save leaves SaveVinyl false and
    // VinylsPanel_Back still restores the stored look.
    SaveVinyl = true;
    click();
    engine().prefs().SetInt(keys::vehicleKey(p->VehicleName, keys::CurrentVinyl_index), Vinyl_index);
    p->currentVinyl_index = Vinyl_index;
    setActive(VinylsPanel, true);
    setActive(Vinyls_ConfirmationPanel, false);
    setActive(VinylSave_Btn, false);
    setActive(VinylPurchase_Btn, false);
    engine().prefs().SetInt(unlock, 1);
}

void Garage_Manager::VinylPanel_Confirmation_Back() {
    click();
    setActive(VinylsPanel, true);
    setActive(Vinyls_ConfirmationPanel, false);
}

// Puts the body texture back to what the vehicle has without a vinyl: its own default texture if
// there is one, otherwise an empty slot with scrolling switched off. The colour is untouched and
// still white from the vinyl, so both callers follow with PaintPanel_ApplyPaint.
void Garage_Manager::showDefaultBodyTexture(PlayerVehicle_Settings& p) {
    if (!p.BodyMaterial) return;
    if (p.defaultTexture) {
        p.BodyMaterial->SetTexture(kMainTex, p.defaultTexture);
        return;
    }
    if (p.hasScrollableVinyls) setVinylScrolling(false);
    p.BodyMaterial->SetTexture(kMainTex, nullptr);
}

void Garage_Manager::VinylsPanel_RemoveVinyl() {
    PlayerVehicle_Settings* p = vehicle("VinylsPanel_RemoveVinyl");
    if (!p) return;
    // Removal takes effect in the store at once, with no save step, and VinylsPanel_Back will then
    // find no vinyl to put back. The unlock key is left alone, so the vinyl remains bought.
    engine().prefs().DeleteKey(keys::vehicleKey(p->VehicleName, keys::CurrentVinyl_index));
    showDefaultBodyTexture(*p);
    setActive(VinylSave_Btn, false);
    setActive(VinylPurchase_Btn, false);
    PaintPanel_ApplyPaint(PrevColorString);
}

// Rebuilds the look from the store rather than from remembered state. With 5 vinyls, a stored 2
// brings back texture 2 on a white body; a stored 7 is logged and treated like no vinyl, which
// gives the default texture and the stored paint, or the factory colour if no paint was saved.
void Garage_Manager::VinylsPanel_Back() {
    if (!SaveVinyl) {
        if (PlayerVehicle_Settings* p = vehicle("VinylsPanel_Back")) {
            engine::PrefStore& prefs = engine().prefs();
            const std::string vinylKey = keys::vehicleKey(p->VehicleName, keys::CurrentVinyl_index);
            std::optional<size_t> stored;
            if (prefs.HasKey(vinylKey)) {
                const int32_t v = prefs.GetInt(vinylKey);
                if (v >= 0 && static_cast<size_t>(v) < p->Vinyls.size()) stored = static_cast<size_t>(v);
                else engine().log().warning("Garage_Manager: stored " + vinylKey + " = " + std::to_string(v) +
                                            " names no vinyl of " + p->VehicleName + "; nothing fitted");
            }
            if (stored && p->BodyMaterial) {
                p->BodyMaterial->SetTexture(kMainTex, p->Vinyls[*stored]);
                p->BodyMaterial->color = engine::Color::white();
            } else if (!stored) {
                showDefaultBodyTexture(*p);
                const std::string paintKey = keys::vehicleKey(p->VehicleName, keys::CurrentColor_index);
                PaintPanel_ApplyPaint(prefs.HasKey(paintKey) ? prefs.GetString(paintKey) : p->initialColorValue);
            }
        }
    }
    click();
    setActive(VinylsPanel, false);
    setActive(ModificationPanel, true);
}

// The scrolling-texture behaviour belongs to the world ambience; the garage
// reaches the one that became active last by its class name, and a scene
// without one simply has no scrolling to switch.
void Garage_Manager::setVinylScrolling(bool on) {
    const engine::ClassInfo* cls = engine::ClassRegistry::get().find("Scroll_Texture");
    const engine::FieldInfo* flag = cls ? cls->field("ScrollTheTexture") : nullptr;
    const engine::Scene* scene = engine().scenes().activeScene();
    // The kind check protects the cast to bool pointer at the end: the field is found by name at
    // run time, so the compiler cannot verify its type. The null test on flag has to come before
    // it.
    if (!flag || flag->type->kind != engine::FieldKind::Bool || !scene) return;
    engine::Component* scroller = nullptr;
    scene->forEach([&](engine::GameObject& go) {
        // Each live match replaces the one before, so the last one visited is the one switched.
        if (engine::Component* c = go.getComponent(*cls); c && c->isLive()) scroller = c;
    });
    if (scroller) *static_cast<bool*>(flag->access->address(scroller)) = on;
}

// ---------------------------------------------------------------------------
// Tire smoke

namespace {

// Points the wheel emitters at one shared smoke material, so a single SetColor on it tints them
// together. Empty references are skipped.
void tintEmitters(PlayerVehicle_Settings& p) {
    for (const auto& e : p.WheelSmokes)
        if (engine::ParticleSystem* ps = e.get()) ps->material = p.SmokeMaterial;
}

}  // namespace

void Garage_Manager::ModifyPanel_Smoke() {
    click();
    setActive(SmokeSave_Btn, false);
    setActive(ModificationPanel, false);
    setActive(SmokePanel, true);
    if (PlayerVehicle_Settings* p = vehicle("ModifyPanel_Smoke")) {
        // The rear wheels spin and smoke while the panel is open.
        p->setWheelsSpinning(true);
        setActive(p->SmokeParticle, true);
        tintEmitters(*p);
    }
}

void Garage_Manager::SmokePanel_ApplySmokeColor(std::string value) {
    click();
    PlayerVehicle_Settings* p = vehicle("SmokePanel_ApplySmokeColor");
    if (!p) return;
    std::optional<engine::Color> colour = parseColorString(value);
    if (!colour) {
        // Same fallback as the body paint, except that the default comes from the garage and not
        // from the vehicle.
        colour = colourOr(value, initialSmokeValue, "tire smoke");
        value = initialSmokeValue;
        if (!colour) return;
    }
    CurrentSmokeString = std::move(value);
    setActive(SmokeSave_Btn, true);
    p->SmokeColor = *colour;
    // The vehicle's SmokeColor keeps the alpha that was parsed, while the material gets the fixed
    // one: a colour with alpha 1 is still drawn at 0.2.
    if (p->SmokeMaterial) p->SmokeMaterial->SetColor(kTintColor, {colour->r, colour->g, colour->b, kSmokeAlpha});
    tintEmitters(*p);
}

void Garage_Manager::SmokePanel_AdConfirmation_Btn() {
    click();
    setActive(SmokePanel, false);
    setActive(Smoke_ConfirmationPanel, true);
}

void Garage_Manager::SmokePanel_WatchAd() {
    click();
    steps::showInterstitial(engine(), "Garage_Manager");
    if (PlayerVehicle_Settings* p = vehicle("SmokePanel_WatchAd")) {
        // As with the paint, a save without a valid colour string leaves the stored smoke colour
        // alone and logs a warning.
        if (parseColorString(CurrentSmokeString)) {
            engine().prefs().SetString(keys::vehicleKey(p->VehicleName, keys::CurrentSmoke_index),
                                       CurrentSmokeString);
            PrevSmokeString = CurrentSmokeString;
        } else {
            engine().log().warning("Garage_Manager: no smoke colour applied to save ('" + CurrentSmokeString + "')");
        }
    }
    setActive(SmokePanel, true);
    setActive(Smoke_ConfirmationPanel, false);
}

void Garage_Manager::SmokePanel_Confirmation_Back() {
    click();
    setActive(SmokePanel, true);
    setActive(Smoke_ConfirmationPanel, false);
}

// Back always returns to the stored smoke colour, which is the one saved last.
void Garage_Manager::SmokePanel_Back() {
    if (PlayerVehicle_Settings* p = vehicle("SmokePanel_Back")) {
        const std::string smokeKey = keys::vehicleKey(p->VehicleName, keys::CurrentSmoke_index);
        engine::PrefStore& prefs = engine().prefs();
        // Going through the normal pick path resets CurrentSmokeString as well. After saving white
        // and previewing red, Back leaves white both on the emitters and as the current string.
        SmokePanel_ApplySmokeColor(prefs.HasKey(smokeKey) ? prefs.GetString(smokeKey) : initialSmokeValue);
    }
    click();
    setActive(SmokePanel, false);
    setActive(ModificationPanel, true);
    // Undoes what ModifyPanel_Smoke started. It runs after the colour is restored, and without it
    // the wheels would go on spinning and smoking outside the panel.
    if (PlayerVehicle_Settings* p = PlayerVehicle_Settings::instance.get()) {
        p->setWheelsSpinning(false);
        setActive(p->SmokeParticle, false);
    }
}

}  // namespace carsim
