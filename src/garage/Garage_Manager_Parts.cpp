// The garage's bolt-on parts: rims with their colour and the tire width (one
// panel, three pages), spoilers and roof skoopers with their colours. A pick
// previews through the vehicle's select / save / cancel protocol; rims,
// spoilers and skoopers are bought with cash, once for every vehicle; rim 0
// and every tire width are free. Part colours go to the shared materials and
// are never stored.
#include "core/steps.h"
#include "garage/ButtonsSelection_Handler.h"
#include "garage/Garage_Manager.h"
#include "garage/PlayerVehicle_Settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/toast/toast.h"

namespace carsim {

using steps::setActive;

namespace {

// Can be null, so callers test the result; without the handler the panels still open and just skip
// its refresh.
ButtonsSelection_Handler* buttons() { return ButtonsSelection_Handler::instance.get(); }

// A string that gives no colour leaves the material as it is. Unlike the body paint there is no
// factory colour to fall back on.
void paintMaterial(engine::Material* m, const std::optional<engine::Color>& c) {
    if (m && c) m->color = *c;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rims and tire widths

// Only an owned rim is saved, so a width or colour picked while a locked rim
// is previewed waits for that rim to be bought (or another to be picked).
bool Garage_Manager::previewedRimOwned(const PlayerVehicle_Settings& p) const {
    // Asks about the rim on the vehicle, not SelectedItemIndex, which the other panels also write
    // and which changes even when a pick is refused.
    return unlocked(keys::UnlockedRim_index(p.currentRim_index));
}

void Garage_Manager::ModifyPanel_Rim() {
    // Without this key previewedRimOwned would fail for rim 0, and a player on factory rims could
    // not save a tire width. It is written on each opening, so it must come before any pick in the
    // panel.
    engine().prefs().SetInt(keys::UnlockedRim_index(0), 1);  // the factory rim is always owned
    click();
    setActive(RimsSave_Btn, false);
    setActive(RimsPurchase_Btn, false);
    if (ButtonsSelection_Handler* b = buttons()) b->Rims_Btn();
    setActive(ModificationPanel, false);
    setActive(RimsPanel, true);
    setActive(RimSelectionPanel_RimSelectionBtn, false);
    setActive(RimSelectionPanel_RimColorSelectionBtn, true);
    setActive(rimSelection, true);
    setActive(RimColorSelection, false);
    setActive(RimSelectionPanel_TireWidthBtn, true);
    setActive(TireWidth, false);
    if (ButtonsSelection_Handler* b = buttons()) b->RimsShow_Btn();
    showLocks(RimLocks, keys::UnlockedRim_index);
}

void Garage_Manager::RimsPanel_SelectRim(int index) {
    click();
    SelectedItemIndex = index;
    PlayerVehicle_Settings* p = vehicle("RimsPanel_SelectRim");
    if (!p) return;
    p->RimSelection(index);
    // RimSelection returns nothing, so a refused pick is recognised by the vehicle's index not
    // having moved to the requested one. The save and purchase buttons then keep their earlier
    // state.
    if (p->currentRim_index != index) return;  // not a rim of this vehicle (logged)
    const bool bought = unlocked(keys::UnlockedRim_index(index));
    setActive(RimsPurchase_Btn, !bought);
    setActive(RimsSave_Btn, bought);
}

void Garage_Manager::RimsPanel_SelectWidth(int index) {
    click();
    PlayerVehicle_Settings* p = vehicle("RimsPanel_SelectWidth");
    if (!p) return;
    p->TireWidthSelection(index);
    // The button is only ever switched on here. With a locked rim previewed the width still shows
    // on the car, but the purchase button stays the way forward, and buying the rim stores the
    // width too.
    if (previewedRimOwned(*p)) setActive(RimsSave_Btn, true);
}

void Garage_Manager::RimsPanel_ApplyPaint(std::string value) {
    click();
    PlayerVehicle_Settings* p = vehicle("RimsPanel_ApplyPaint");
    if (!p) return;
    // The colour goes on even when the previewed rim is locked; ownership decides only whether the
    // save button appears.
    paintMaterial(p->Rim_Material, GetColorFromString(value));
    if (previewedRimOwned(*p)) setActive(RimsSave_Btn, true);
}

// The three rim pages hide the tab that leads to themselves. TireWidth is not switched off here
// because the colour tab is hidden while the width page is open, so this page is entered from the
// rim page.
void Garage_Manager::RimsPanel_ColorSelection_Btn() {
    click();
    setActive(RimSelectionPanel_RimColorSelectionBtn, false);
    setActive(RimSelectionPanel_RimSelectionBtn, true);
    setActive(rimSelection, false);
    setActive(RimColorSelection, true);
    setActive(RimSelectionPanel_TireWidthBtn, false);
    setActive(RimsSave_Btn, false);
}

void Garage_Manager::RimsPanel_RimSelection_Btn() {
    click();
    setActive(RimSelectionPanel_RimColorSelectionBtn, true);
    setActive(RimSelectionPanel_RimSelectionBtn, false);
    setActive(rimSelection, true);
    setActive(RimColorSelection, false);
    setActive(RimSelectionPanel_TireWidthBtn, true);
    setActive(TireWidth, false);
    // Changing pages hides the save button until something is picked again; the preview on the
    // vehicle itself is not touched.
    setActive(RimsSave_Btn, false);
}

// Entered from the rim page, since the colour page hides the width tab; that is why
// RimColorSelection needs no switching off. The rim tab is the one way on from here, as the colour
// tab is hidden as well.
void Garage_Manager::RimsPanel_TireWidth_Btn() {
    if (ButtonsSelection_Handler* b = buttons()) b->TiresShow_Btn();
    click();
    setActive(RimSelectionPanel_RimColorSelectionBtn, false);
    setActive(RimSelectionPanel_RimSelectionBtn, true);
    setActive(rimSelection, false);
    setActive(RimSelectionPanel_TireWidthBtn, false);
    setActive(TireWidth, true);
    setActive(RimsSave_Btn, false);
}

void Garage_Manager::Rims_PurchaseRim() {
    if (!charge(RimPrice, "rim " + std::to_string(SelectedItemIndex))) return;
    setActive(RimsSave_Btn, true);
    setActive(RimsPurchase_Btn, false);
    // Must come before Rims_WatchAd, which refuses a rim without its unlock key. For rim 3: charge
    // the price, set the key for 3, hide lock 3, then save rim 3 as the vehicle's choice. If the
    // key came last, the player would have paid and nothing would be saved.
    engine().prefs().SetInt(keys::UnlockedRim_index(SelectedItemIndex), 1);
    hideLock(RimLocks, SelectedItemIndex);
    toast::show(engine(), "Alloy Rim Purchased");
    Rims_WatchAd();
    UpdateUI();
}

void Garage_Manager::Rim_AdConfirmation_Btn() {
    click();
    Rims_WatchAd();
}

// A rim save stores the tire width too.
void Garage_Manager::Rims_WatchAd() {
    click();
    PlayerVehicle_Settings* p = vehicle("Rims_WatchAd");
    if (!p) return;
    // A locked rim blocks the width as well, so neither half is stored. The buttons are left
    // alone, which keeps the purchase on offer.
    if (!previewedRimOwned(*p)) {
        engine().log().warning("Garage_Manager: rim " + std::to_string(p->currentRim_index) +
                               " is not bought; nothing saved");
        return;
    }
    p->SaveRimSelection();
    p->SaveTireSelection();
    setActive(RimsPanel, true);
    setActive(Rims_ConfirmationPanel, false);
    setActive(RimsSave_Btn, false);
    setActive(RimsPurchase_Btn, false);
    UpdateUI();
}

void Garage_Manager::Rims_Confirmation_Back() {
    click();
    setActive(RimsPanel, true);
    setActive(Rims_ConfirmationPanel, false);
}

void Garage_Manager::RimsPanel_Back() {
    click();
    setActive(RimsPanel, false);
    setActive(ModificationPanel, true);
    if (PlayerVehicle_Settings* p = vehicle("RimsPanel_Back")) {
        // There is no saved flag as in the paint panel: the two cancels run on every exit, even
        // straight after a save. They must therefore leave a rim and width that were just saved in
        // place.
        p->CancelRimSelection();
        p->CancelTireSelection();
    }
}

// ---------------------------------------------------------------------------
// Spoilers and skoopers: one panel pattern over two sets of fields.

using GameObjectRef = engine::Ref<engine::GameObject>;

// Describes one kind of part so that openPart, selectPart, savePart and the rest can serve both
// spoilers and skoopers. It holds pointers to members, not objects: the garage ones are applied to
// this, the vehicle ones to the current PlayerVehicle_Settings. A new step that differs between
// the two kinds needs a field here and a value in both tables.
struct Garage_Manager::PartPanel {
    const char* what;
    GameObjectRef Garage_Manager::*panel;
    GameObjectRef Garage_Manager::*choicePage;
    GameObjectRef Garage_Manager::*colourPage;
    GameObjectRef Garage_Manager::*choiceTab;
    GameObjectRef Garage_Manager::*colourTab;  // shown only while a part is fitted
    GameObjectRef Garage_Manager::*save;
    GameObjectRef Garage_Manager::*purchase;
    GameObjectRef Garage_Manager::*confirmation;
    std::vector<GameObjectRef> Garage_Manager::*locks;
    int32_t Garage_Manager::*price;
    // Ownership is keyed by part number alone and so counts for every vehicle, while suffix is
    // combined with the vehicle's name and holds that vehicle's own choice. Both are references,
    // so the keys must outlive the table.
    const keys::NumberedKey& unlock;
    const keys::VehicleKeySuffix& suffix;
    const char* purchasedToast;
    std::vector<GameObjectRef> PlayerVehicle_Settings::*items;
    engine::Material* PlayerVehicle_Settings::*material;
    // Says whether a part is on the vehicle at all; the index in current means something only
    // while this is true.
    bool PlayerVehicle_Settings::*fitted;
    int32_t PlayerVehicle_Settings::*current;
    // Gives no result. Callers compare current with the requested number afterwards to learn
    // whether the pick was accepted.
    void (PlayerVehicle_Settings::*select)(int);
    void (PlayerVehicle_Settings::*storeChoice)();
    void (PlayerVehicle_Settings::*cancel)();
    void (ButtonsSelection_Handler::*refresh)();
};

// The values are matched to the fields by position. Many neighbouring fields share one type, so
// two swapped lines would still compile and, for example, show the purchase button where the save
// button belongs. Keep this list, the skooper list and the struct in the same order.
Garage_Manager::PartPanel Garage_Manager::spoilerPanel() {
    using G = Garage_Manager;
    using P = PlayerVehicle_Settings;
    return {"spoiler",
            &G::SpoilerPanel,
            &G::spoilerSelection,
            &G::SpoilerColorSelection,
            &G::SpoilerSelectionPanel_SpoilerSelectionBtn,
            &G::SpoilerSelectionPanel_SpoilerColorSelectionBtn,
            &G::SpoilerSave_Btn,
            &G::SpoilerPurchase_Btn,
            &G::Spoiler_ConfirmationPanel,
            &G::SpoilerLocks,
            &G::SpoilerPrice,
            keys::UnlockedSpoiler_index,
            keys::CurrentSpoiler_index,
            "Spoiler Purchased",
            &P::Spoilers,
            &P::Spoiler_Material,
            &P::hasSpoiler,
            &P::currentspoiler_index,
            &P::SpoilerSelection,
            &P::SaveSpoilerSelection,
            &P::CancelSpoilerSelection,
            &ButtonsSelection_Handler::Spoiler_Btn};
}

// Same order as the spoiler table, with the skooper's objects, keys and methods.
Garage_Manager::PartPanel Garage_Manager::skooperPanel() {
    using G = Garage_Manager;
    using P = PlayerVehicle_Settings;
    return {"skooper",
            &G::RoofSkooperPanel,
            &G::skooperSelection,
            &G::SkooperColorSelection,
            &G::SkooperSelectionPanel_SkooperSelectionBtn,
            &G::SkooperSelectionPanel_SkooperColorSelectionBtn,
            &G::SkooperSave_Btn,
            &G::SkooperPurchase_Btn,
            &G::Skooper_ConfirmationPanel,
            &G::SkooperLocks,
            &G::SkooperPrice,
            keys::UnlockedSkooper_index,
            keys::CurrentSkooper_index,
            "Skooper Purchased",
            &P::Skoopers,
            &P::SkoopersMaterial,
            &P::hasSkooper,
            &P::currentskooper_index,
            &P::SkooperSelection,
            &P::SaveSkooperSelection,
            &P::CancelSkooperSelection,
            &ButtonsSelection_Handler::Skoopers_Btn};
}

namespace {

// Calls whichever refresh method the table names, and does nothing when the garage has no button
// handler.
void refreshButtons(void (ButtonsSelection_Handler::*refresh)()) {
    if (ButtonsSelection_Handler* b = buttons()) (b->*refresh)();
}

}  // namespace

// Opens on the choice page with save and purchase hidden, as nothing has been picked yet. Inside
// these shared methods k.choicePage and k.colourPage are the page objects from the table, not the
// methods of the same name.
void Garage_Manager::openPart(const PartPanel& k) {
    click();
    setActive(this->*k.save, false);
    setActive(this->*k.purchase, false);
    refreshButtons(k.refresh);
    setActive(ModificationPanel, false);
    setActive(this->*k.panel, true);
    setActive(this->*k.choicePage, true);
    setActive(this->*k.colourPage, false);
    setActive(this->*k.choiceTab, false);
    // Without a stored part the colour tab keeps what CheckVehicleSttings gave it.
    if (PlayerVehicle_Settings* p = PlayerVehicle_Settings::instance.get())
        if (engine().prefs().HasKey(keys::vehicleKey(p->VehicleName, k.suffix))) {
            setActive(this->*k.colourTab, true);
            refreshButtons(k.refresh);
        }
    showLocks(this->*k.locks, k.unlock);
}

void Garage_Manager::selectPart(const PartPanel& k, int index) {
    click();
    SelectedItemIndex = index;
    PlayerVehicle_Settings* p = vehicle(k.what);
    if (!p) return;
    (p->*k.select)(index);
    if (p->*k.current != index) return;  // not a part of this vehicle (logged)
    // The colour tab appears for a locked part too, because the preview already counts as fitted;
    // what a locked part lacks is the save button.
    setActive(this->*k.colourTab, true);
    const bool bought = unlocked(k.unlock(index));
    setActive(this->*k.purchase, !bought);
    setActive(this->*k.save, bought);
}

void Garage_Manager::paintPart(const PartPanel& k, const std::string& value) {
    click();
    PlayerVehicle_Settings* p = vehicle(k.what);
    if (!p) return;
    // The colour is applied before any ownership check, so it can be tried on a locked part. In
    // the test that follows, fitted comes first so that the index is not consulted when no part is
    // on.
    paintMaterial(p->*k.material, GetColorFromString(value));
    // A colour saves the fitted part again, and only a part that is owned.
    if (p->*k.fitted && unlocked(k.unlock(p->*k.current))) setActive(this->*k.save, true);
}

// Shows the colour page and swaps the tabs so that just the way back is offered. The save button
// is hidden until paintPart finds an owned, fitted part to save.
void Garage_Manager::colourPage(const PartPanel& k) {
    click();
    setActive(this->*k.choicePage, false);
    setActive(this->*k.colourPage, true);
    setActive(this->*k.choiceTab, true);
    setActive(this->*k.colourTab, false);
    setActive(this->*k.save, false);
}

void Garage_Manager::choicePage(const PartPanel& k) {
    click();
    setActive(this->*k.choicePage, true);
    setActive(this->*k.colourPage, false);
    setActive(this->*k.choiceTab, false);
    // Can be switched on without a check because this page is reached from the colour page, whose
    // own tab was showing before.
    setActive(this->*k.colourTab, true);
    setActive(this->*k.save, false);
}

// Buys the part picked last. For spoiler 2: charge the price under the label "spoiler 2", set the
// unlock key for 2, hide lock 2, then savePart. The key has to be set before savePart, which turns
// down a part that is not owned, and a false from charge stops everything.
void Garage_Manager::purchasePart(const PartPanel& k) {
    if (!charge(this->*k.price, std::string(k.what) + " " + std::to_string(SelectedItemIndex))) return;
    setActive(this->*k.save, true);
    setActive(this->*k.purchase, false);
    engine().prefs().SetInt(k.unlock(SelectedItemIndex), 1);
    hideLock(this->*k.locks, SelectedItemIndex);
    toast::show(engine(), k.purchasedToast);
    savePart(k);
    UpdateUI();
}

void Garage_Manager::savePart(const PartPanel& k) {
    click();
    PlayerVehicle_Settings* p = vehicle(k.what);
    if (!p) return;
    // Both conditions matter. After removePart the old index may still sit in current and still be
    // owned, and the cleared fitted flag is what stops it from being stored again.
    if (!(p->*k.fitted) || !unlocked(k.unlock(p->*k.current))) {
        engine().log().warning(std::string("Garage_Manager: ") + k.what + " " + std::to_string(p->*k.current) +
                               " is not fitted or not bought; nothing saved");
        return;
    }
    (p->*k.storeChoice)();
    setActive(this->*k.panel, true);
    setActive(this->*k.confirmation, false);
    setActive(this->*k.purchase, false);
    setActive(this->*k.save, false);
    UpdateUI();
}

void Garage_Manager::partConfirmationBack(const PartPanel& k) {
    click();
    setActive(this->*k.panel, true);
    setActive(this->*k.confirmation, false);
}

// Takes effect at once, with no save step and no way back through partBack. The unlock key is
// untouched, so the part stays bought and can be picked again for free.
void Garage_Manager::removePart(const PartPanel& k) {
    PlayerVehicle_Settings* p = vehicle(k.what);
    if (!p) return;
    p->*k.fitted = false;
    click();
    const std::string key = keys::vehicleKey(p->VehicleName, k.suffix);
    const auto& items = p->*k.items;
    auto hide = [&](int32_t i) {
        // The stored number may not match this vehicle's list, so it is checked before use: with 4
        // parts, 0 to 3 are hidden, while -1 and 4 are ignored.
        if (i >= 0 && static_cast<size_t>(i) < items.size()) setActive(items[static_cast<size_t>(i)], false);
    };
    // Read before the key is deleted below, since afterwards the stored number is gone. With part
    // 1 stored and part 3 previewed, both are hidden.
    hide(engine().prefs().GetInt(key));
    // The part being previewed goes too, so nothing stays on the vehicle.
    hide(p->*k.current);
    engine().prefs().DeleteKey(key);
    setActive(this->*k.colourTab, false);
    refreshButtons(k.refresh);
}

void Garage_Manager::partBack(const PartPanel& k) {
    // Runs on every exit, also after a save, so cancel must keep a choice that has just been
    // stored. Without a vehicle the panel still closes.
    if (PlayerVehicle_Settings* p = vehicle(k.what)) (p->*k.cancel)();
    click();
    setActive(this->*k.panel, false);
    setActive(ModificationPanel, true);
}

// The named entry points for the spoiler buttons. Each builds the table afresh for a single call;
// the shared methods take it by reference and must not keep it after they return.
void Garage_Manager::ModifyPanel_Spoiler() { openPart(spoilerPanel()); }
void Garage_Manager::SpoilerPanel_SelectSpoiler(int index) { selectPart(spoilerPanel(), index); }
void Garage_Manager::SpoilerPanel_ApplyPaint(std::string value) { paintPart(spoilerPanel(), value); }
void Garage_Manager::SpoilerPanel_SpoilerSelection_Btn() { choicePage(spoilerPanel()); }
void Garage_Manager::SpoilerPanel_spoilerColorSelection_Btn() { colourPage(spoilerPanel()); }
void Garage_Manager::SpoilerPanel_PurchaseSpoiler() { purchasePart(spoilerPanel()); }
void Garage_Manager::SpoilerPanel_AdConfirmation_Btn() {
    click();
    savePart(spoilerPanel());
}
// Saves directly and requests no advertisement, the same as the confirmation button above it.
void Garage_Manager::SpoilerPanel_WatchAd() { savePart(spoilerPanel()); }
void Garage_Manager::SpoilerPanel_Confirmation_Back() { partConfirmationBack(spoilerPanel()); }
void Garage_Manager::SpoilerPanel_RemoveSpoiler() { removePart(spoilerPanel()); }
void Garage_Manager::SpoilerPanel_Back() { partBack(spoilerPanel()); }

// The skooper buttons mirror the spoiler ones, so a change in a shared method affects both panels.
void Garage_Manager::ModifyPanel_Skooper() { openPart(skooperPanel()); }
void Garage_Manager::SkooperPanel_SelectSkooper(int index) { selectPart(skooperPanel(), index); }
void Garage_Manager::SkooperPanel_ApplyPaint(std::string value) { paintPart(skooperPanel(), value); }
void Garage_Manager::SkooperPanel_SkooperSelection_Btn() { choicePage(skooperPanel()); }
void Garage_Manager::SkooperPanel_skooperColorSelection_Btn() { colourPage(skooperPanel()); }
void Garage_Manager::SkooperPanel_PurchaseSkooper() { purchasePart(skooperPanel()); }
void Garage_Manager::SkooperPanel_AdConfirmation_Btn() {
    click();
    savePart(skooperPanel());
}
// Like its spoiler counterpart, this is a plain save with the ownership check done in savePart.
void Garage_Manager::SkooperPanel_WatchAd() { savePart(skooperPanel()); }
void Garage_Manager::SkooperPanel_Confirmation_Back() { partConfirmationBack(skooperPanel()); }
void Garage_Manager::SkooperPanel_RemoveSkooper() { removePart(skooperPanel()); }
void Garage_Manager::SkooperPanel_Back() { partBack(skooperPanel()); }

}  // namespace carsim
