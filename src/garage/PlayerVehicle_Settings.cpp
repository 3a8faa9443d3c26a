/*
 * Fits a vehicle's stored choices when it starts, previews new ones, and tracks distance and hard
 * impacts while driving. OnEnable sets VehicleName, from which the preference keys are built, and
 * Start then reads those keys, with storedChoice rejecting numbers the vehicle's lists lack. A
 * selection changes only the objects and the current and previous numbers; a save writes the
 * current number to the preferences, and a cancel reads them again to learn what to show. Rims and
 * tire widths fall back to choice 0, whereas spoilers and skoopers go through the shared
 * OptionalPart steps and may be absent.
 */
#include "garage/PlayerVehicle_Settings.h"

#include <algorithm>
#include <initializer_list>

#include "core/ColorString.h"
#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"
#include "garage/BrushPaint.h"
#include "garage/ButtonsSelection_Handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

CARSIM_REGISTER(PlayerVehicle_Settings)

engine::Ref<PlayerVehicle_Settings> PlayerVehicle_Settings::instance;

namespace {

using steps::setActive;

constexpr std::string_view kMainTex = "_MainTex";
// Only the free-roam scene seats the driver; every other scene (the garage,
// the parking scene "Gameplay_City") shows the stand-alone steering wheel.
constexpr std::string_view kDriverScene = "Gameplay";
// The wheel-spinning behaviour belongs to the world ambience; it is found by
// its class name so the vehicle does not depend on that code.
constexpr std::string_view kWheelSpinClass = "RotateWheels";

// Switches one entry of a choice list; numbers outside the list are ignored
// so that lists of unequal length never index past their end.
void setEntry(const std::vector<engine::Ref<engine::GameObject>>& list, int32_t index, bool active) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
    setActive(list[static_cast<size_t>(index)], active);
}

// Counts the choices that every list can serve: lengths 5, 5, 4 and 5 give 4, so number 4 is
// refused although three lists have it. At least one list must be passed, because the first one
// seeds the minimum.
size_t shortest(std::initializer_list<const std::vector<engine::Ref<engine::GameObject>>*> lists) {
    size_t n = (*lists.begin())->size();
    for (const auto* l : lists) n = std::min(n, l->size());
    return n;
}

// Comparing each length with the first is enough, since lists that all equal the first also equal
// one another.
bool sameLength(std::initializer_list<const std::vector<engine::Ref<engine::GameObject>>*> lists) {
    for (const auto* l : lists)
        if (l->size() != (*lists.begin())->size()) return false;
    return true;
}

// An unset wheel, an unregistered class or a wheel without that component leaves everything as it
// was, so callers need not check what a vehicle is equipped with.
void setWheelSpin(const engine::Ref<engine::GameObject>& wheel, bool on) {
    auto* go = wheel.get();
    if (!go) return;
    const engine::ClassInfo* spin = engine::ClassRegistry::get().find(kWheelSpinClass);
    if (!spin) return;
    if (auto* c = go->getComponent(*spin)) c->setEnabled(on);
}

// The garage's button highlighter; absent outside the garage.
ButtonsSelection_Handler* buttons() { return ButtonsSelection_Handler::instance.get(); }

}  // namespace

void PlayerVehicle_Settings::declare(engine::Class<PlayerVehicle_Settings>& c) {
    using P = PlayerVehicle_Settings;
    // The strings are independent of the C++ names, so renaming a member does not rename its entry
    // here.
    c.field("isBolide", &P::isBolide)
        .field("hasDecalsFunctionality", &P::hasDecalsFunctionality)
        .field("hasVinyls", &P::hasVinyls)
        .field("hasSpoilers", &P::hasSpoilers)
        .field("hasSkoopers", &P::hasSkoopers)
        .field("hasScrollableVinyls", &P::hasScrollableVinyls)
        .field("MirrorCam", &P::MirrorCam)
        .field("VehicleName", &P::VehicleName)
        .field("initialColorValue", &P::initialColorValue)
        .field("ExtraInterior", &P::ExtraInterior)
        .field("ExtraExterior", &P::ExtraExterior)
        .field("Body", &P::Body)
        .field("Driver", &P::Driver)
        .field("SteeringWheel", &P::SteeringWheel)
        .field("BodyMaterial", &P::BodyMaterial)
        .field("RL_Wheel", &P::RL_Wheel)
        .field("RR_Wheel", &P::RR_Wheel)
        .field("SmokeParticle", &P::SmokeParticle)
        .field("WheelSmokes", &P::WheelSmokes)
        .field("SmokeMaterial", &P::SmokeMaterial)
        .field("Rim_Material", &P::Rim_Material)
        .field("Spoiler_Material", &P::Spoiler_Material)
        .field("SkoopersMaterial", &P::SkoopersMaterial)
        .field("Spoilers", &P::Spoilers)
        .field("Skoopers", &P::Skoopers)
        .field("Rims_FL", &P::Rims_FL)
        .field("Rims_FR", &P::Rims_FR)
        .field("Rims_RL", &P::Rims_RL)
        .field("Rims_RR", &P::Rims_RR)
        .field("Tire_FL", &P::Tire_FL)
        .field("Tire_FR", &P::Tire_FR)
        .field("Tire_RL", &P::Tire_RL)
        .field("Tire_RR", &P::Tire_RR)
        .field("defaultTexture", &P::defaultTexture)
        .field("Vinyls", &P::Vinyls)
        .field("currentVinyl_index", &P::currentVinyl_index)
        .field("previousVinyl_index", &P::previousVinyl_index)
        .field("currentspoiler_index", &P::currentspoiler_index)
        .field("previousSpoiler_index", &P::previousSpoiler_index)
        .field("currentskooper_index", &P::currentskooper_index)
        .field("previousSkooper_index", &P::previousSkooper_index)
        .field("previousRim_index", &P::previousRim_index)
        .field("currentRim_index", &P::currentRim_index)
        .field("previousTire_index", &P::previousTire_index)
        .field("currentTire_index", &P::currentTire_index)
        .field("hasSpoiler", &P::hasSpoiler)
        .field("hasSkooper", &P::hasSkooper)
        .field("PreviousPosition", &P::PreviousPosition)
        .field("TotalDistanceTravelled", &P::TotalDistanceTravelled)
        .field("calculateDistance", &P::calculateDistance)
        .field("CanCalculateDistance", &P::CanCalculateDistance)
        .field("SmokeColor", &P::SmokeColor)
        .field("col", &P::col)
        .field("ragDollPrefab", &P::ragDollPrefab)
        .field("Pedestrian", &P::Pedestrian)
        .field("audioFx", &P::audioFx)
        .field("carRB", &P::carRB)
        .op("PlayDeath", &P::PlayDeath)
        .op("SpoilerSelection", &P::SpoilerSelection)
        .op("SaveSpoilerSelection", &P::SaveSpoilerSelection)
        .op("CancelSpoilerSelection", &P::CancelSpoilerSelection)
        .op("RimSelection", &P::RimSelection)
        .op("SaveRimSelection", &P::SaveRimSelection)
        .op("CancelRimSelection", &P::CancelRimSelection)
        .op("TireWidthSelection", &P::TireWidthSelection)
        .op("SaveTireSelection", &P::SaveTireSelection)
        .op("CancelTireSelection", &P::CancelTireSelection)
        .op("SkooperSelection", &P::SkooperSelection)
        .op("SaveSkooperSelection", &P::SaveSkooperSelection)
        .op("CancelSkooperSelection", &P::CancelSkooperSelection);
}

// ---------------------------------------------------------------------------
// Lifecycle

void PlayerVehicle_Settings::OnEnable() {
    instance = this;
    // Has to happen before key() is used, because the stored keys start with this name; Start
    // depends on it.
    VehicleName = gameObject()->name;
    setWheelSpin(RR_Wheel, false);
    setWheelSpin(RL_Wheel, false);
    setActive(SmokeParticle, false);
    // Only a vehicle that offers decals becomes the brush's target: the
    // brush's clear puts the decal body texture on its target, which would
    // wipe the vinyl or paint of any other body.
    if (auto* brush = BrushPaint::instance.get()) {
        // A vehicle without decals assigns an empty reference rather than skipping the step, which
        // also drops a target left by a vehicle enabled earlier.
        brush->Obj = hasDecalsFunctionality ? Body : engine::Ref<engine::GameObject>();
        if (hasDecalsFunctionality) brush->SettingsForBrush();
    }

    const engine::Scene* scene = engine().scenes().activeScene();
    // False when there is no active scene, so the driver is then hidden and the steering wheel
    // shown.
    const bool driverScene = scene && scene->name() == kDriverScene;
    // The steering wheel is switched only together with a driver; on a vehicle without one it
    // keeps its template state.
    if (auto* driver = Driver.get()) {
        driver->SetActive(driverScene);
        setActive(SteeringWheel, !driverScene);
    }
}

void PlayerVehicle_Settings::Start() {
    auto& prefs = engine().prefs();
    if (!sameLength({&Rims_FL, &Rims_FR, &Rims_RL, &Rims_RR}) ||
        !sameLength({&Tire_FL, &Tire_FR, &Tire_RL, &Tire_RR}))
        logBadData(VehicleName + ": rim or tire lists differ in length; only numbers below the shortest are used");

    // An absent key and a rejected number both arrive as nullopt, so either one fits choice 0.
    currentRim_index = storedChoice(keys::CurrentRim_index, rimChoices(), "rim").value_or(0);
    currentTire_index = storedChoice(keys::CurrentTire_index, tireChoices(), "tire width").value_or(0);
    // Takes the raw stored number; the block below puts it back to 0 when Vinyls has no such
    // entry.
    currentVinyl_index = prefs.GetInt(key(keys::CurrentVinyl_index));

    if (prefs.HasKey(key(keys::CurrentVinyl_index))) {
        // This vehicle's own list, not the instance's: another vehicle may
        // have become active after this one. A number outside it leaves the
        // template texture.
        if (auto v = storedChoice(keys::CurrentVinyl_index, Vinyls.size(), "vinyl")) {
            if (BodyMaterial) BodyMaterial->SetTexture(kMainTex, Vinyls[static_cast<size_t>(*v)]);
        } else {
            currentVinyl_index = 0;
        }
    }

    fitStored(spoilerPart());
    fitStored(skooperPart());
    applyStoredColours();

    // Hiding runs to the longest list, not the shortest as for choices, so that a rim object
    // beyond the selectable numbers is hidden too. With lengths 5, 5, 4 and 5 the loop covers 0 to
    // 4, and setEntry skips the short list at 4. The chosen rim is switched on afterwards, or the
    // loop would hide it again.
    const size_t rimObjects = std::max({Rims_FL.size(), Rims_FR.size(), Rims_RL.size(), Rims_RR.size()});
    for (size_t i = 0; i < rimObjects; ++i) setRim(static_cast<int32_t>(i), false);
    setRim(currentRim_index, true);
    setTire(currentTire_index, true);

    carRB = GetComponent<engine::Rigidbody>();
    // Without a gameplay controller audioFx keeps the value it already had.
    if (auto* gameplay = Gameplay_Handler::instance.get()) audioFx = gameplay->PeopleDeathFx;

    if (hasDecalsFunctionality) {
        // The body shows what was saved in the decal panel in this run, even
        // over a stored vinyl; before the first save, no texture.
        if (auto* body = Body.get())
            if (auto* r = body->GetComponent<engine::Renderer>())
                if (auto* m = r->material()) m->SetTexture(kMainTex, BrushPaint::paintedTexture);
    }

    // Seeds the distance measurement with the place where the vehicle starts; otherwise the first
    // step could count the way from an unrelated earlier value.
    PreviousPosition = transform().position();
}

void PlayerVehicle_Settings::Update() {
    if (!CanCalculateDistance) return;
    const engine::Vec3 now = transform().position();
    // Sums the straight steps between frames, so driving 30 m out and 30 m back gives 60.
    // Fractions stay in the float total and only the displayed copy is truncated: three steps of
    // 0.4 show 1 M, whereas truncating each step would show 0.
    TotalDistanceTravelled += engine::distance(PreviousPosition, now);
    PreviousPosition = now;
    calculateDistance = static_cast<int32_t>(TotalDistanceTravelled);
    if (auto* gameplay = Gameplay_Handler::instance.get())
        if (auto* label = gameplay->DistanceTravelled_Text.get())
            label->text = std::to_string(calculateDistance) + " M";
}

void PlayerVehicle_Settings::OnCollisionEnter(const engine::Collision& collision) {
    // The limit itself does not count: exactly 7 shows nothing. Since the speed is relative, a
    // standing vehicle struck by a fast object qualifies as well.
    if (engine::length(collision.relativeVelocity) <= kDamageSpeed) return;
    if (auto* gameplay = Gameplay_Handler::instance.get()) gameplay->ShowDamageAnimation();
}

void PlayerVehicle_Settings::setWheelsSpinning(bool on) {
    setWheelSpin(RR_Wheel, on);
    setWheelSpin(RL_Wheel, on);
}

void PlayerVehicle_Settings::PlayDeath() {
    // Removal does not depend on the rag doll: with the prefab or the collider unset, the
    // pedestrian still goes and no doll appears.
    if (auto* pedestrian = Pedestrian.get()) engine().Destroy(pedestrian);
    auto* doll = ragDollPrefab.get();
    auto* hit = col.get();
    // The position comes from the collider that was hit, but the rotation is the prefab's own, not
    // the pedestrian's.
    if (doll && hit) engine().Instantiate(*doll, hit->transform().position(), doll->transform().rotation());
}

// ---------------------------------------------------------------------------
// Rims and tire widths: always one choice fitted (absent key = choice 0).

size_t PlayerVehicle_Settings::rimChoices() const { return shortest({&Rims_FL, &Rims_FR, &Rims_RL, &Rims_RR}); }
size_t PlayerVehicle_Settings::tireChoices() const { return shortest({&Tire_FL, &Tire_FR, &Tire_RL, &Tire_RR}); }

// Sends the same number to all four corners, which is why the lists need the same order. A number
// outside a list changes nothing in it.
void PlayerVehicle_Settings::setRim(int32_t index, bool active) {
    for (const ObjectList* l : {&Rims_FL, &Rims_FR, &Rims_RL, &Rims_RR}) setEntry(*l, index, active);
}

void PlayerVehicle_Settings::setTire(int32_t index, bool active) {
    for (const ObjectList* l : {&Tire_FL, &Tire_FR, &Tire_RL, &Tire_RR}) setEntry(*l, index, active);
}

void PlayerVehicle_Settings::RimSelection(int index) {
    if (!acceptSelection(index, rimChoices(), "rim")) return;
    // Holds the number shown just before, not the stored one: from stored rim 0, previewing 1 and
    // then 3 leaves 1 here. That is why a cancel asks the preferences instead of returning to this
    // number.
    previousRim_index = currentRim_index;
    currentRim_index = index;
    // Hiding comes before showing so that choosing the fitted rim again works: with 2 current and
    // 2 requested, rim 2 goes off and then on. The opposite order would leave the wheels without a
    // rim.
    setRim(previousRim_index, false);
    setRim(currentRim_index, true);
    if (ButtonsSelection_Handler* b = buttons()) b->Rims_Btn();
}

void PlayerVehicle_Settings::SaveRimSelection() {
    // Only the number needs storing, because the preview has already switched the objects.
    engine().prefs().SetInt(key(keys::CurrentRim_index), currentRim_index);
}

void PlayerVehicle_Settings::CancelRimSelection() {
    // After previews 1 and 3 over stored rim 0, this hides 3 and 1, reads 0 back and shows it. A
    // vehicle with no stored rim ends at choice 0 in the same way.
    setRim(currentRim_index, false);
    setRim(previousRim_index, false);
    // The current number follows what is shown again, so the next preview
    // hides the stored rim rather than one that is already hidden.
    currentRim_index = storedChoice(keys::CurrentRim_index, rimChoices(), "rim").value_or(0);
    // Must come last, since the stored rim may be one of the two just hidden.
    setRim(currentRim_index, true);
}

void PlayerVehicle_Settings::TireWidthSelection(int index) {
    // A refused number returns before anything changes, so the shown width, both numbers and the
    // buttons stay as they were.
    if (!acceptSelection(index, tireChoices(), "tire width")) return;
    previousTire_index = currentTire_index;
    currentTire_index = index;
    // Hide first, then show, for the same reason as with rims: the requested width may be the one
    // already fitted.
    setTire(previousTire_index, false);
    setTire(currentTire_index, true);
    if (ButtonsSelection_Handler* b = buttons()) b->Tires_Btn();
}

void PlayerVehicle_Settings::SaveTireSelection() {
    engine().prefs().SetInt(key(keys::CurrentTire_index), currentTire_index);
}

void PlayerVehicle_Settings::CancelTireSelection() {
    // Both numbers are hidden before the stored width is shown, because that width may be either
    // of them.
    setTire(previousTire_index, false);
    setTire(currentTire_index, false);
    currentTire_index = storedChoice(keys::CurrentTire_index, tireChoices(), "tire width").value_or(0);
    setTire(currentTire_index, true);
}

// ---------------------------------------------------------------------------
// Spoilers and skoopers: fitted only while their key exists.

PlayerVehicle_Settings::OptionalPart PlayerVehicle_Settings::spoilerPart() {
    // The bundle holds references to this vehicle's fields, so the shared steps write straight
    // into them and it must not outlive the vehicle. The values follow the member order of
    // OptionalPart; current and previous have the same type, so swapping them would still compile.
    return {Spoilers, currentspoiler_index, previousSpoiler_index, hasSpoiler, keys::CurrentSpoiler_index, "spoiler"};
}

PlayerVehicle_Settings::OptionalPart PlayerVehicle_Settings::skooperPart() {
    return {Skoopers, currentskooper_index, previousSkooper_index, hasSkooper, keys::CurrentSkooper_index, "skooper"};
}

// A stored number the list lacks is treated like an absent key: nothing is switched, and the
// fitted flag and current number keep their values.
void PlayerVehicle_Settings::fitStored(OptionalPart p) {
    // Without the key no object is switched, whatever the template shows.
    if (auto stored = storedChoice(p.suffix, p.list.size(), p.what)) {
        // Although the bundle is passed by value, this reaches the vehicle's own hasSpoiler or
        // hasSkooper through the reference.
        p.fitted = true;
        setEntry(p.list, *stored, true);
        p.current = *stored;
    }
}

// Shows a choice without touching the preferences. The result tells the caller whether anything
// changed, so that a refused number does not refresh the buttons.
bool PlayerVehicle_Settings::select(OptionalPart p, int index) {
    if (!acceptSelection(index, p.list.size(), p.what)) return false;
    p.previous = p.current;
    p.current = index;
    p.fitted = true;
    // The previous number may name a part that was never fitted: with no key and the default
    // current number 0, a first preview of 2 hides entry 0 and then shows 2. Hiding first also
    // keeps a part visible when it is chosen twice.
    setEntry(p.list, p.previous, false);
    setEntry(p.list, p.current, true);
    return true;
}

void PlayerVehicle_Settings::save(OptionalPart p) {
    p.fitted = true;
    // Once the key exists, the next start fits this part and a later cancel returns to it.
    engine().prefs().SetInt(key(p.suffix), p.current);
}

// With spoiler 1 stored and 3 previewed, cancel hides 1 and 3, reads 1 back and shows it. With
// nothing stored, both stay hidden and the vehicle ends without the part.
void PlayerVehicle_Settings::cancel(OptionalPart p) {
    auto& prefs = engine().prefs();
    const std::string k = key(p.suffix);
    // The key decides, not the flag's earlier value, because a preview sets the flag even when
    // nothing has been saved.
    p.fitted = prefs.HasKey(k);
    setEntry(p.list, p.previous, false);
    setEntry(p.list, p.current, false);
    if (!p.fitted) {
        prefs.DeleteKey(k);
        return;
    }
    // The key is known to exist here, so nullopt can only mean a number outside the list.
    auto stored = storedChoice(p.suffix, p.list.size(), p.what);
    if (!stored) {
        p.fitted = false;  // a stored number this vehicle lacks fits nothing
        return;
    }
    setEntry(p.list, *stored, true);
    p.current = *stored;  // as for rims: the next preview hides what is shown
}

void PlayerVehicle_Settings::SpoilerSelection(int index) {
    // Leaves before the button refresh when the number was refused.
    if (!select(spoilerPart(), index)) return;
    if (ButtonsSelection_Handler* b = buttons()) b->Spoiler_Btn();
}
void PlayerVehicle_Settings::SaveSpoilerSelection() { save(spoilerPart()); }
void PlayerVehicle_Settings::CancelSpoilerSelection() { cancel(spoilerPart()); }

void PlayerVehicle_Settings::SkooperSelection(int index) {
    if (!select(skooperPart(), index)) return;
    // The highlighter is looked up on each call and may be absent, in which case the preview still
    // stands.
    if (ButtonsSelection_Handler* b = buttons()) b->Skoopers_Btn();
}
void PlayerVehicle_Settings::SaveSkooperSelection() { save(skooperPart()); }
void PlayerVehicle_Settings::CancelSkooperSelection() { cancel(skooperPart()); }

// ---------------------------------------------------------------------------
// Bad data

std::optional<int32_t> PlayerVehicle_Settings::storedChoice(const keys::VehicleKeySuffix& suffix, size_t count,
                                                            const char* what) const {
    auto& prefs = engine().prefs();
    const std::string k = key(suffix);
    // Tested before the read so that a choice never saved is told apart from a stored 0, and is
    // not logged as bad data.
    if (!prefs.HasKey(k)) return std::nullopt;
    const int32_t v = prefs.GetInt(k);
    // With 4 choices, 3 passes while 4 and -1 are logged and refused; with an empty list every
    // number is refused. The preferences are not corrected, so the warning comes back on each read
    // until a save overwrites the number.
    if (v >= 0 && static_cast<size_t>(v) < count) return v;
    logBadData("stored " + k + " = " + std::to_string(v) + " is not a " + what + " of " + VehicleName +
               " (it has " + std::to_string(count) + "); ignored");
    return std::nullopt;
}

// Applies the same range rule as storedChoice to a number from a panel. Callers run it before
// changing any state, so a refusal needs nothing undone.
bool PlayerVehicle_Settings::acceptSelection(int index, size_t count, const char* what) const {
    if (index >= 0 && static_cast<size_t>(index) < count) return true;
    logBadData(VehicleName + " has no " + what + " " + std::to_string(index) + " to preview (it has " +
               std::to_string(count) + "); ignored");
    return false;
}

void PlayerVehicle_Settings::logBadData(const std::string& text) const { engine().log().warning(text); }

// The paint and tire-smoke colours saved in the garage, so a vehicle shows
// them in a run that starts straight in gameplay. A stored text that is not a
// colour (a damaged or hand-edited store) gives the factory paint, and leaves
// the smoke as it is.
void PlayerVehicle_Settings::applyStoredColours() {
    auto& prefs = engine().prefs();
    const std::string paintKey = key(keys::CurrentColor_index);
    // Without a material or a stored colour the paint is left as it is; the factory colour is not
    // applied in that case.
    if (BodyMaterial && prefs.HasKey(paintKey)) {
        std::optional<engine::Color> paint = parseColorString(prefs.GetString(paintKey));
        if (!paint) {
            logBadData("stored " + paintKey + " = '" + prefs.GetString(paintKey) + "' is not a colour; " +
                       VehicleName + " shows its factory paint");
            paint = parseColorString(initialColorValue);
        }
        // Still empty when the factory text is not a colour either; the material then keeps the
        // colour it has.
        if (paint) BodyMaterial->color = *paint;
    }
    const std::string smokeKey = key(keys::CurrentSmoke_index);
    if (SmokeMaterial && prefs.HasKey(smokeKey)) {
        if (auto smoke = parseColorString(prefs.GetString(smokeKey))) {
            SmokeMaterial->SetColor("_TintColor", *smoke);
            // Set only together with the material's tint, so a stored text that fails to parse
            // changes neither of them.
            SmokeColor = *smoke;
        } else {
            logBadData("stored " + smokeKey + " = '" + prefs.GetString(smokeKey) + "' is not a colour; " +
                       VehicleName + " keeps its tire-smoke colour");
        }
    }
}

// Reports the unequal lists that Start merely warns about and works around. Spoilers and skoopers
// have a single list each, so there is no length to compare. The factory colour is checked because
// applyStoredColours falls back on it when the stored paint cannot be read.
void PlayerVehicle_Settings::validate(std::vector<std::string>& problems) const {
    if (!sameLength({&Rims_FL, &Rims_FR, &Rims_RL, &Rims_RR}))
        problems.push_back("Rims_FL/FR/RL/RR: the four rim lists must have the same length");
    if (!sameLength({&Tire_FL, &Tire_FR, &Tire_RL, &Tire_RR}))
        problems.push_back("Tire_FL/FR/RL/RR: the four tire lists must have the same length");
    if (!parseColorString(initialColorValue))
        problems.push_back("initialColorValue: '" + initialColorValue +
                           "' is not a colour string (RRGGBB or RRGGBBAA)");
}

}  // namespace carsim
