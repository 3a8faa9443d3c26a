/*
 * Fills the garage screen when its scene starts and then switches panels by turning game objects
 * on and off. Start() settles the fall-back colours and fitted parts first, then draws the cash
 * and diamond totals from the preference store. Button operations reach the code through the names
 * bound in declare(), and those that need the shown vehicle ask vehicle() for it again each time.
 * The helpers at the end handle payment and lock icons for the purchase operations; they share the
 * preference store as the record of cash and unlocks, so the widgets only mirror it.
 */
#include "garage/Garage_Manager.h"

#include "core/ColorString.h"
#include "core/Totals.h"
#include "core/steps.h"
#include "garage/ButtonsSelection_Handler.h"
#include "garage/PlayerVehicle_Settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/toast/toast.h"

namespace carsim {

CARSIM_REGISTER(Garage_Manager)

engine::Ref<Garage_Manager> Garage_Manager::instance;

// Binds text names to members and methods so that scene data and buttons can reach them. A member
// left out here, such as warnedCash_, stays internal to the class.
void Garage_Manager::declare(engine::Class<Garage_Manager>& c) {
    using G = Garage_Manager;
    // The quoted names are separate from the C++ identifiers: renaming a member leaves its string
    // as it was, and changing the string breaks whatever refers to it by that name. In the chain,
    // required() belongs to the field() just before it, so a new entry must not be put between the
    // two.
    c.field("TempString", &G::TempString)
        .field("PrevColorString", &G::PrevColorString)
        .field("CurrentColorString", &G::CurrentColorString)
        .field("PrevSmokeString", &G::PrevSmokeString)
        .field("CurrentSmokeString", &G::CurrentSmokeString)
        .field("Vinyl_index", &G::Vinyl_index)
        .field("SelectedItemIndex", &G::SelectedItemIndex)
        .field("SaveTheDecals", &G::SaveTheDecals)
        .field("SavePaint", &G::SavePaint)
        .field("SaveVinyl", &G::SaveVinyl)
        .field("initialSmokeValue", &G::initialSmokeValue)
        .field("VinylsPrice", &G::VinylsPrice)
        .field("RimPrice", &G::RimPrice)
        .field("SpoilerPrice", &G::SpoilerPrice)
        .field("SkooperPrice", &G::SkooperPrice)
        .field("VinylLocks", &G::VinylLocks)
        .field("BolideVinylLocks", &G::BolideVinylLocks)
        .field("RimLocks", &G::RimLocks)
        .field("SpoilerLocks", &G::SpoilerLocks)
        .field("SkooperLocks", &G::SkooperLocks)
        .field("brushPaint", &G::brushPaint)
        .field("Brush", &G::Brush)
        .field("SmokeParticles", &G::SmokeParticles)
        .field("VehicleStats", &G::VehicleStats).required()
        .field("BrushSizeSlider", &G::BrushSizeSlider)
        .field("OpacitySlider", &G::OpacitySlider)
        .field("CurrentlySelected", &G::CurrentlySelected)
        .field("Cash_Text", &G::Cash_Text).required()
        .field("Diamond_Text", &G::Diamond_Text).required()
        .field("GarageMainPanel", &G::GarageMainPanel).required()
        .field("PhotoModePanel", &G::PhotoModePanel).required()
        .field("ModificationPanel", &G::ModificationPanel).required()
        .field("PaintPanel", &G::PaintPanel).required()
        .field("VinylsPanel", &G::VinylsPanel).required()
        .field("DecalsPanel", &G::DecalsPanel).required()
        .field("RimsPanel", &G::RimsPanel).required()
        .field("SmokePanel", &G::SmokePanel).required()
        .field("SpoilerPanel", &G::SpoilerPanel).required()
        .field("NeonPanel", &G::NeonPanel).required()
        .field("RoofSkooperPanel", &G::RoofSkooperPanel).required()
        .field("spoilerSelection", &G::spoilerSelection).required()
        .field("SpoilerColorSelection", &G::SpoilerColorSelection).required()
        .field("SpoilerSelectionPanel_SpoilerSelectionBtn", &G::SpoilerSelectionPanel_SpoilerSelectionBtn).required()
        .field("SpoilerSelectionPanel_SpoilerColorSelectionBtn", &G::SpoilerSelectionPanel_SpoilerColorSelectionBtn)
        .required()
        .field("Decals_btn", &G::Decals_btn).required()
        .field("Vinyls_Btn", &G::Vinyls_Btn).required()
        .field("Spoilers_btn", &G::Spoilers_btn).required()
        .field("Skoopers_btn", &G::Skoopers_btn).required()
        .field("RemoveVinyl_Btn", &G::RemoveVinyl_Btn).required()
        .field("rimSelection", &G::rimSelection).required()
        .field("RimColorSelection", &G::RimColorSelection).required()
        .field("TireWidth", &G::TireWidth).required()
        .field("RimSelectionPanel_RimColorSelectionBtn", &G::RimSelectionPanel_RimColorSelectionBtn).required()
        .field("RimSelectionPanel_RimSelectionBtn", &G::RimSelectionPanel_RimSelectionBtn).required()
        .field("RimSelectionPanel_TireWidthBtn", &G::RimSelectionPanel_TireWidthBtn).required()
        .field("skooperSelection", &G::skooperSelection).required()
        .field("SkooperColorSelection", &G::SkooperColorSelection).required()
        .field("SkooperSelectionPanel_SkooperSelectionBtn", &G::SkooperSelectionPanel_SkooperSelectionBtn).required()
        .field("SkooperSelectionPanel_SkooperColorSelectionBtn", &G::SkooperSelectionPanel_SkooperColorSelectionBtn)
        .required()
        .field("VinylSave_Btn", &G::VinylSave_Btn).required()
        .field("PaintSave_Btn", &G::PaintSave_Btn).required()
        .field("SmokeSave_Btn", &G::SmokeSave_Btn).required()
        .field("SpoilerSave_Btn", &G::SpoilerSave_Btn).required()
        .field("SkooperSave_Btn", &G::SkooperSave_Btn).required()
        .field("RimsSave_Btn", &G::RimsSave_Btn).required()
        .field("VinylPurchase_Btn", &G::VinylPurchase_Btn).required()
        .field("SpoilerPurchase_Btn", &G::SpoilerPurchase_Btn).required()
        .field("SkooperPurchase_Btn", &G::SkooperPurchase_Btn).required()
        .field("RimsPurchase_Btn", &G::RimsPurchase_Btn).required()
        .field("Vinyls_ConfirmationPanel", &G::Vinyls_ConfirmationPanel)
        .field("Paint_ConfirmationPanel", &G::Paint_ConfirmationPanel).required()
        .field("Smoke_ConfirmationPanel", &G::Smoke_ConfirmationPanel).required()
        .field("Decals_ConfirmationPanel", &G::Decals_ConfirmationPanel).required()
        .field("Rims_ConfirmationPanel", &G::Rims_ConfirmationPanel)
        .field("Spoiler_ConfirmationPanel", &G::Spoiler_ConfirmationPanel)
        .field("Skooper_ConfirmationPanel", &G::Skooper_ConfirmationPanel)
        .field("Vinyals_Bottom", &G::Vinyals_Bottom).required()
        .field("Vinyls_Bottom_Bolide", &G::Vinyls_Bottom_Bolide).required()
        .field("Sfx", &G::Sfx).required()
        .field("Music", &G::Music)
        .field("BtnSound", &G::BtnSound)
        // Start and main panels.
        .op("CheckVehicleSttings", &G::CheckVehicleSttings)
        .op("UpdateUI", &G::UpdateUI)
        .op("GaragePanel_Modify", &G::GaragePanel_Modify)
        .op("GaragePanel_PhotoMode", &G::GaragePanel_PhotoMode)
        .op("PhotoModePanel_Back", &G::PhotoModePanel_Back)
        .op("GaragePanel_Back", &G::GaragePanel_Back)
        .op("ModifyPanel_Back", &G::ModifyPanel_Back)
        .op("ModifyPanel_Neon", &G::ModifyPanel_Neon)
        .op("NeonPanel_Back", &G::NeonPanel_Back)
        // Paint, vinyls, smoke.
        .op("ModifyPanel_Paint", &G::ModifyPanel_Paint)
        .op("PaintPanel_ApplyPaint", &G::PaintPanel_ApplyPaint)
        .op("PaintPanel_AdConfirmation_Btn", &G::PaintPanel_AdConfirmation_Btn)
        .op("PaintPanel_WatchAd", &G::PaintPanel_WatchAd)
        .op("PaintPanel_Confirmation_Back", &G::PaintPanel_Confirmation_Back)
        .op("PaintPanel_Back", &G::PaintPanel_Back)
        .op("ModifyPanel_Vinyls", &G::ModifyPanel_Vinyls)
        .op("VinylsPanel_ApplyVinyl", &G::VinylsPanel_ApplyVinyl)
        .op("VinylsPanel_PurchaseVinyl", &G::VinylsPanel_PurchaseVinyl)
        .op("VinylsPanel_AdConfirmation_Btn", &G::VinylsPanel_AdConfirmation_Btn)
        .op("VinylsPanel_WatchAd", &G::VinylsPanel_WatchAd)
        .op("VinylPanel_Confirmation_Back", &G::VinylPanel_Confirmation_Back)
        .op("VinylsPanel_RemoveVinyl", &G::VinylsPanel_RemoveVinyl)
        .op("VinylsPanel_Back", &G::VinylsPanel_Back)
        .op("ModifyPanel_Smoke", &G::ModifyPanel_Smoke)
        .op("SmokePanel_ApplySmokeColor", &G::SmokePanel_ApplySmokeColor)
        .op("SmokePanel_AdConfirmation_Btn", &G::SmokePanel_AdConfirmation_Btn)
        .op("SmokePanel_WatchAd", &G::SmokePanel_WatchAd)
        .op("SmokePanel_Confirmation_Back", &G::SmokePanel_Confirmation_Back)
        .op("SmokePanel_Back", &G::SmokePanel_Back)
        // Rims, tires, spoilers, skoopers.
        .op("ModifyPanel_Rim", &G::ModifyPanel_Rim)
        .op("RimsPanel_SelectRim", &G::RimsPanel_SelectRim)
        .op("RimsPanel_SelectWidth", &G::RimsPanel_SelectWidth)
        .op("RimsPanel_ApplyPaint", &G::RimsPanel_ApplyPaint)
        .op("RimsPanel_RimSelection_Btn", &G::RimsPanel_RimSelection_Btn)
        .op("RimsPanel_ColorSelection_Btn", &G::RimsPanel_ColorSelection_Btn)
        .op("RimsPanel_TireWidth_Btn", &G::RimsPanel_TireWidth_Btn)
        .op("Rims_PurchaseRim", &G::Rims_PurchaseRim)
        .op("Rim_AdConfirmation_Btn", &G::Rim_AdConfirmation_Btn)
        .op("Rims_WatchAd", &G::Rims_WatchAd)
        .op("Rims_Confirmation_Back", &G::Rims_Confirmation_Back)
        .op("RimsPanel_Back", &G::RimsPanel_Back)
        .op("ModifyPanel_Spoiler", &G::ModifyPanel_Spoiler)
        .op("SpoilerPanel_SelectSpoiler", &G::SpoilerPanel_SelectSpoiler)
        .op("SpoilerPanel_ApplyPaint", &G::SpoilerPanel_ApplyPaint)
        .op("SpoilerPanel_SpoilerSelection_Btn", &G::SpoilerPanel_SpoilerSelection_Btn)
        .op("SpoilerPanel_spoilerColorSelection_Btn", &G::SpoilerPanel_spoilerColorSelection_Btn)
        .op("SpoilerPanel_PurchaseSpoiler", &G::SpoilerPanel_PurchaseSpoiler)
        .op("SpoilerPanel_AdConfirmation_Btn", &G::SpoilerPanel_AdConfirmation_Btn)
        .op("SpoilerPanel_WatchAd", &G::SpoilerPanel_WatchAd)
        .op("SpoilerPanel_Confirmation_Back", &G::SpoilerPanel_Confirmation_Back)
        .op("SpoilerPanel_RemoveSpoiler", &G::SpoilerPanel_RemoveSpoiler)
        .op("SpoilerPanel_Back", &G::SpoilerPanel_Back)
        .op("ModifyPanel_Skooper", &G::ModifyPanel_Skooper)
        .op("SkooperPanel_SelectSkooper", &G::SkooperPanel_SelectSkooper)
        .op("SkooperPanel_ApplyPaint", &G::SkooperPanel_ApplyPaint)
        .op("SkooperPanel_SkooperSelection_Btn", &G::SkooperPanel_SkooperSelection_Btn)
        .op("SkooperPanel_skooperColorSelection_Btn", &G::SkooperPanel_skooperColorSelection_Btn)
        .op("SkooperPanel_PurchaseSkooper", &G::SkooperPanel_PurchaseSkooper)
        .op("SkooperPanel_AdConfirmation_Btn", &G::SkooperPanel_AdConfirmation_Btn)
        .op("SkooperPanel_WatchAd", &G::SkooperPanel_WatchAd)
        .op("SkooperPanel_Confirmation_Back", &G::SkooperPanel_Confirmation_Back)
        .op("SkooperPanel_RemoveSkooper", &G::SkooperPanel_RemoveSkooper)
        .op("SkooperPanel_Back", &G::SkooperPanel_Back)
        // Decals.
        .op("ModifyPanel_Decal", &G::ModifyPanel_Decal)
        .op("Decals_SelectDecal", &G::Decals_SelectDecal)
        .op("BrushSize", &G::BrushSize)
        .op("Opacity", &G::Opacity)
        .op("Decals_ApplySticker", &G::Decals_ApplySticker)
        .op("Decals_Clear", &G::Decals_Clear)
        .op("Decals_Save_Btn", &G::Decals_Save_Btn)
        .op("Decals_WatchAd", &G::Decals_WatchAd)
        .op("Decals_Save", &G::Decals_Save)
        .op("Decals_Confirmation_Back", &G::Decals_Confirmation_Back)
        .op("Decals_Back", &G::Decals_Back);
}

using steps::setActive;

// ---------------------------------------------------------------------------
// Scene start and display

void Garage_Manager::Awake() { instance = this; }

// The vehicle selection creates the shown vehicle in its own start step,
// which the garage scene runs before this one.
void Garage_Manager::Start() {
    engine::PrefStore& prefs = engine().prefs();
    prefs.SetInt(keys::Save, 0);
    // Coming back to the menu from here offers no rating prompt.
    prefs.SetInt(keys::RateUsPanel, 0);
    // Runs before the player can open a panel, because the panels fall back to the colours chosen
    // here. With no vehicle it logs and returns early, and the totals below are still drawn.
    CheckVehicleSttings();
    UpdateUI();
}

// Works in two halves: first the body and smoke colours to fall back to, then the spoiler and
// skooper numbers. It can be run again for another vehicle, since both fall-back strings and both
// colour tabs are set afresh on each complete run. CurrentColorString and CurrentSmokeString are
// not touched.
void Garage_Manager::CheckVehicleSttings() {
    PlayerVehicle_Settings* p = vehicle("CheckVehicleSttings");
    // Without a vehicle there is no name to build keys from, so the fall-back strings and the tabs
    // keep their previous state.
    if (!p) return;
    engine::PrefStore& prefs = engine().prefs();

    // A stored colour that is not one falls back to the factory colour here,
    // once, so every later fall-back applies a colour.
    const std::string paintKey = keys::vehicleKey(p->VehicleName, keys::CurrentColor_index);
    // The factory colour goes in first and is replaced only by a stored string that parses. A
    // stored "FF8000" wins; a missing key leaves the factory colour silently; a stored "red"
    // leaves it too, with a warning. The bad string is not overwritten, so the warning returns
    // each time this runs.
    PrevColorString = p->initialColorValue;
    if (prefs.HasKey(paintKey)) {
        std::string stored = prefs.GetString(paintKey);
        // The string is moved only after it has parsed, so the else branch still holds the text it
        // logs.
        if (parseColorString(stored)) PrevColorString = std::move(stored);
        else engine().log().warning("Garage_Manager: stored " + paintKey + " = '" + stored +
                                    "' is not a colour string; the body falls back to its factory colour");
    }
    // The same three cases as for the body, but the factory value comes from this controller and
    // not from the vehicle: every vehicle starts from one smoke colour, while the saved one is
    // kept per vehicle.
    const std::string smokeKey = keys::vehicleKey(p->VehicleName, keys::CurrentSmoke_index);
    PrevSmokeString = initialSmokeValue;
    if (prefs.HasKey(smokeKey)) {
        std::string stored = prefs.GetString(smokeKey);
        if (parseColorString(stored)) PrevSmokeString = std::move(stored);
        else engine().log().warning("Garage_Manager: stored " + smokeKey + " = '" + stored +
                                    "' is not a colour string; the smoke falls back to its factory colour");
    }

    // The colour tabs are offered only while a part is fitted; a stored
    // number the vehicle has no part for fits nothing (the key is kept).
    auto fitted = [&](const keys::VehicleKeySuffix& suffix, size_t count) -> std::optional<int32_t> {
        // Gives the stored part number only when it can index the vehicle's part list, so the
        // result may be used as an index directly. With three parts, 0 to 2 are returned, while 3
        // and -1 are logged and give nullopt. An empty list accepts no number.
        const std::string k = keys::vehicleKey(p->VehicleName, suffix);
        // The key is tested separately because 0 is a valid part number, so no plain value could
        // stand for "nothing stored". A missing key is the ordinary case of a vehicle without the
        // part and is not logged.
        if (!prefs.HasKey(k)) return std::nullopt;
        const int32_t v = prefs.GetInt(k);
        // The sign is checked before the conversion to size_t, so a negative number is turned down
        // as such and not through its wrapped, very large unsigned value.
        if (v >= 0 && static_cast<size_t>(v) < count) return v;
        engine().log().warning("Garage_Manager: stored " + k + " = " + std::to_string(v) + " names no part of " +
                               p->VehicleName + "; nothing fitted");
        return std::nullopt;
    };
    // The optional is tested with has_value() rather than by its number, since a fitted part 0
    // must show the colour tab as well.
    const auto spoiler = fitted(keys::CurrentSpoiler_index, p->Spoilers.size());
    setActive(SpoilerSelectionPanel_SpoilerColorSelectionBtn, spoiler.has_value());
    // Written only for a valid number. When nothing is fitted the vehicle's index keeps what it
    // held, so the index alone does not tell whether a spoiler is on.
    if (spoiler) p->currentspoiler_index = *spoiler;
    // Skoopers follow the same rule with their own key and list; the two parts do not depend on
    // each other, and a bad spoiler number does not stop the skooper from being read.
    const auto skooper = fitted(keys::CurrentSkooper_index, p->Skoopers.size());
    setActive(SkooperSelectionPanel_SkooperColorSelectionBtn, skooper.has_value());
    if (skooper) p->currentskooper_index = *skooper;
}

// The texts are a snapshot of the store and do not follow later changes. charge() does not call
// this, so the display has to be refreshed after a purchase. The two warned flags are separate, so
// a bad cash total does not silence the message about a bad diamond total.
void Garage_Manager::UpdateUI() {
    if (engine::Text* t = Cash_Text.get()) t->text = displayTotalText(engine(), keys::TotalCash, warnedCash_);
    if (engine::Text* t = Diamond_Text.get()) t->text = displayTotalText(engine(), keys::TotalDiamond, warnedDiamond_);
}

// ---------------------------------------------------------------------------
// Main panel, photo mode, modification menu, neon

void Garage_Manager::GaragePanel_Modify() {
    click();
    // The panels are switched before the vehicle is looked up, so the menu opens even when there
    // is none; its buttons and vinyl rows then keep the state they had.
    setActive(GarageMainPanel, false);
    setActive(ModificationPanel, true);
    setActive(VehicleStats, false);
    // Paint, rims, smoke and neon are offered for every vehicle; the others
    // only where the vehicle has them.
    if (PlayerVehicle_Settings* p = vehicle("GaragePanel_Modify")) {
        // An item that is not offered stays visible and only stops reacting. The flag is written
        // both ways, because a button turned off for one vehicle must come back for the next.
        auto offer = [](const engine::Ref<engine::Button>& b, bool on) {
            if (engine::Button* button = b.get()) button->interactable = on;
        };
        offer(Decals_btn, p->hasDecalsFunctionality);
        offer(Vinyls_Btn, p->hasVinyls);
        offer(Spoilers_btn, p->hasSpoilers);
        offer(Skoopers_btn, p->hasSkoopers);
        // Both rows are driven by the one flag in opposite directions, so exactly one is switched
        // on. The two calls must stay paired, or buttons of both vehicle kinds could show
        // together.
        setActive(Vinyls_Bottom_Bolide, p->isBolide);
        setActive(Vinyals_Bottom, !p->isBolide);
    }
    // Called last, so that whatever the handler reads from the buttons already belongs to this
    // vehicle. Without a handler the menu works on with the colours it has.
    if (ButtonsSelection_Handler* b = ButtonsSelection_Handler::instance.get()) b->checkButtonsColor();
}

// Swaps the main panel for the photo panel. VehicleStats is not switched here or on the way back,
// unlike in the modification menu, so the two methods stay symmetrical.
void Garage_Manager::GaragePanel_PhotoMode() {
    click();
    setActive(GarageMainPanel, false);
    setActive(PhotoModePanel, true);
}

void Garage_Manager::PhotoModePanel_Back() {
    click();
    setActive(PhotoModePanel, false);
    setActive(GarageMainPanel, true);
}

// Leaves the garage by loading the menu scene. Nothing is stored at this point: a customisation
// that should last has to be saved in its own panel beforehand.
void Garage_Manager::GaragePanel_Back() {
    click();
    steps::loadScene(engine(), "MainMenu", "Garage_Manager");
}

// Undoes the three switches of GaragePanel_Modify(), so a panel added to one belongs in the other
// too. The button states need no reset, because they are worked out again the next time the menu
// opens with a vehicle.
void Garage_Manager::ModifyPanel_Back() {
    click();
    setActive(ModificationPanel, false);
    setActive(GarageMainPanel, true);
    setActive(VehicleStats, true);
}

// The neon panel shows its choices only; nothing is fitted from it.
void Garage_Manager::ModifyPanel_Neon() {
    // Swaps only the menu and the neon panel. The main panel and the stats were hidden when the
    // menu opened and stay so.
    click();
    setActive(ModificationPanel, false);
    setActive(NeonPanel, true);
}

// Goes one level up, to the modification menu and not to the main panel; ModifyPanel_Back() does
// the rest of the way.
void Garage_Manager::NeonPanel_Back() {
    click();
    setActive(NeonPanel, false);
    setActive(ModificationPanel, true);
}

// ---------------------------------------------------------------------------
// Colour strings

int Garage_Manager::HexToDec(std::string_view hex) { return hexByte(hex); }

// Wraps parseColorString() with a log line, and is the last step of colourOr(). Callers must test
// the result, since no substitute colour is given. The view is copied into a std::string for the
// message because the two cannot be joined with + directly.
std::optional<engine::Color> Garage_Manager::GetColorFromString(std::string_view hexString) const {
    auto c = parseColorString(hexString);
    if (!c) engine().log().warning("Garage_Manager: '" + std::string(hexString) + "' is not a colour string");
    return c;
}

// Tries the wanted string first and the fall-back only if that fails. For "red" with the fall-back
// "FF8000" it logs one warning and returns the colour of FF8000; if the fall-back is malformed as
// well, a second warning follows and the caller gets nullopt. The text in `what` only names the
// painted thing in the message.
std::optional<engine::Color> Garage_Manager::colourOr(std::string_view value, std::string_view fallback,
                                                      const char* what) const {
    if (auto c = parseColorString(value)) return c;
    engine().log().warning("Garage_Manager: '" + std::string(value) + "' is not a colour string; the " + what +
                           " takes its factory colour");
    // Goes through the logging version so that a bad fall-back leaves its own trace, apart from
    // the warning about the first string.
    return GetColorFromString(fallback);
}

// ---------------------------------------------------------------------------
// Shared steps

void Garage_Manager::click() { steps::playOneShot(Sfx, BtnSound); }

// Looks the vehicle up on every call instead of keeping a pointer, because the selection can put
// another one on show. The caller has to stop on null; the message has already been written here.
PlayerVehicle_Settings* Garage_Manager::vehicle(const char* op) const {
    PlayerVehicle_Settings* p = PlayerVehicle_Settings::instance.get();
    if (!p) engine().log().error(std::string("Garage_Manager.") + op + ": no vehicle in the garage; nothing done");
    return p;
}

// Takes the money and reports whether it was taken, nothing more: the unlock is not stored and no
// lock icon changes, so the caller does that, and only after true. On false the item must stay
// locked.
bool Garage_Manager::charge(int32_t price, const std::string& item) {
    // Stops before the payment, since subtracting a negative price would add cash. A price of 0
    // passes and is handled as a normal purchase.
    if (price < 0) {
        engine().log().error("Garage_Manager: " + item + " has a negative price (" + std::to_string(price) +
                             "); not sold");
        return false;
    }
    const std::optional<int32_t> left = payCash(engine(), price);
    // Tests whether there is a result, not its value: paying 500 out of 500 leaves 0, which is a
    // completed purchase.
    if (!left) {
        toast::show(engine(), "Not Enough Cash");
        engine().log().info("Garage_Manager: " + item + " costs " + std::to_string(price) + ", " +
                            std::to_string(engine().prefs().GetInt(keys::TotalCash)) + " cash stored; not bought");
        return false;
    }
    engine().log().info("Garage_Manager: bought " + item + " for " + std::to_string(price) + "; " +
                        std::to_string(*left) + " cash left");
    return true;
}

// The game stores 1 for a bought item; any other non-zero value counts as
// bought too, for the buttons and the lock icons alike.
bool Garage_Manager::unlocked(const std::string& unlockKey) const { return engine().prefs().GetInt(unlockKey) != 0; }

void Garage_Manager::showLocks(const std::vector<engine::Ref<engine::GameObject>>& locks,
                               const keys::NumberedKey& unlock) {
    // Sets each icon from the stored unlock in both directions, so it may be repeated at any time.
    // With three icons and only item 1 bought, icons 0 and 2 show and 1 is hidden. The loop runs
    // over the icons, so an item without one is skipped and an empty list does nothing.
    for (size_t n = 0; n < locks.size(); ++n) setActive(locks[n], !unlocked(unlock(static_cast<int32_t>(n))));
}

void Garage_Manager::hideLock(const std::vector<engine::Ref<engine::GameObject>>& locks, int32_t index) {
    // An index outside the list is ignored, so an item without an icon can still be bought; with
    // five icons, 0 to 4 take effect. This changes the icon alone: unless the unlock is stored
    // too, the next showLocks() brings the icon back.
    if (index >= 0 && static_cast<size_t>(index) < locks.size()) setActive(locks[static_cast<size_t>(index)], false);
}

// Collects every problem instead of stopping at the first, so that one pass reports all bad
// values. It changes nothing itself.
void Garage_Manager::validate(std::vector<std::string>& problems) const {
    const std::pair<const char*, int32_t> prices[] = {
        {"VinylsPrice", VinylsPrice}, {"RimPrice", RimPrice}, {"SpoilerPrice", SpoilerPrice}, {"SkooperPrice", SkooperPrice}};
    // Zero is accepted. charge() refuses a negative price again at the moment of sale, so this
    // check only brings the mistake to light earlier.
    for (const auto& [name, price] : prices)
        if (price < 0) problems.push_back(std::string(name) + ": a price cannot be negative (" + std::to_string(price) + ")");
    // Checked because CheckVehicleSttings() takes this value over as the smoke fall-back without
    // parsing it; a malformed one would otherwise surface only when the colour is used.
    if (!parseColorString(initialSmokeValue))
        problems.push_back("initialSmokeValue: '" + initialSmokeValue + "' is not a colour string (RRGGBB or RRGGBBAA)");
}

}  // namespace carsim
