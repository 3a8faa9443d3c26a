/*
 * Runs the garage's vehicle browser: shows one copy of an entry of Cars at a time, sells it for
 * stored cash and stores the player's choice. carindex is the shared state; it picks the body, the
 * name, the price and the stat targets. A step replaces the body and then refreshes the purchase
 * state, while Update keeps gliding the bars and repeats the owned display. Ownership lives in the
 * preferences, so every check reads it afresh. Start must run before code that needs
 * CurrentActiveVehicle.
 */
#include "flow/VehicleSelection.h"

#include <algorithm>

#include "core/PrefKeys.h"
#include "core/Totals.h"
#include "core/steps.h"
#include "garage/BrushPaint.h"
#include "garage/Garage_Manager.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/toast/toast.h"

namespace carsim {

CARSIM_REGISTER(VehicleSelection)

engine::Ref<VehicleSelection> VehicleSelection::instance;

void VehicleSelection::declare(engine::Class<VehicleSelection>& c) {
    using V = VehicleSelection;
    // required() refers to the field named just before it. The four stat bars go without it, and
    // Update skips a bar that is not set.
    c.field("BtnClick", &V::BtnClick)
        .field("CurrentActiveVehicle", &V::CurrentActiveVehicle)
        .field("UnlockSuccessfullInfo", &V::UnlockSuccessfullInfo)
        .field("MainSelectionPanel", &V::MainSelectionPanel).required()
        .field("WarningPanel", &V::WarningPanel).required()
        .field("SpawnPoint", &V::SpawnPoint).required()
        .field("Cars", &V::Cars)
        .field("Price", &V::Price)
        .field("Name", &V::Name)
        .field("Speed", &V::Speed)
        .field("Acceleration", &V::Acceleration)
        .field("Handle", &V::Handle)
        .field("Grip", &V::Grip)
        .field("SpeedValue", &V::SpeedValue)
        .field("AccelerationValue", &V::AccelerationValue)
        .field("HandleValue", &V::HandleValue)
        .field("GripValue", &V::GripValue)
        .field("PriceText", &V::PriceText).required()
        .field("NameText", &V::NameText).required()
        .field("Status", &V::Status).required()
        .field("TuneButton", &V::TuneButton).required()
        .field("LeftBtn", &V::LeftBtn).required()
        .field("RightBtn", &V::RightBtn).required()
        .field("carindex", &V::carindex)
        .field("selectbtn", &V::selectbtn).required()
        .field("buyBtn", &V::buyBtn).required()
        .op("LeftBtnFun", &V::LeftBtnFun)
        .op("RightBtnFun", &V::RightBtnFun)
        .op("BuyBtn", &V::BuyBtn)
        .op("UnlockYes", &V::UnlockYes)
        .op("SelectBtn", &V::SelectBtn)
        .op("Buy_OK_Btn", &V::Buy_OK_Btn)
        .op("InsufficeintCashOkButton", &V::InsufficeintCashOkButton)
        .op("InfoPanelOkButton", &V::InfoPanelOkButton)
        .op("PlayBtnSound", &V::PlayBtnSound)
        .op("FreeCashVideo", &V::FreeCashVideo)
        .op("StartFunctionCall", &V::StartFunctionCall);
}

using steps::setActive;

namespace {

// The text is taken by value and moved into the label; an unset label is skipped, so callers need
// no check of their own.
void setText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.get()) t->text = std::move(text);
}

// How far a stat bar glides towards its target in one frame: about 95 % of
// the way in one second at steady frame rates.
constexpr float kGlideRate = 3.0f;

}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle

void VehicleSelection::OnEnable() {
    instance = this;
    // Puts game time back to normal speed each time the component is enabled, whatever scale was
    // set before.
    engine().time().setTimeScale(1);
}

// The garage scene runs this start step before the garage manager's and the
// decal brush's, which both read the vehicle created here.
void VehicleSelection::Start() {
    // Comes first so that vehicle 0 is already marked as owned when the rest of the start step and
    // the first Update run.
    StartFunctionCall();
    engine::PrefStore& prefs = engine().prefs();
    if (!prefs.HasKey(keys::SelectedCar)) {
        // Storing 0 creates the key, so from here on a vehicle counts as selected even if the
        // player leaves without choosing one.
        prefs.SetInt(keys::SelectedCar, 0);
    } else if (const int32_t selected = prefs.GetInt(keys::SelectedCar);
               selected < 0 || static_cast<size_t>(selected) >= Cars.size()) {
        // The garage opens on vehicle 0 whatever is stored; the stored
        // choice stays until the player selects one.
        engine().log().warning("VehicleSelection: stored \"SelectedCar\" = " + std::to_string(selected) +
                               " has no vehicle among the " + std::to_string(Cars.size()) + " of Cars; kept");
    }
    showVehicle();
    // Any stored value other than 0 pauses the audio; 0 lets it play.
    engine().audio().setPause(prefs.GetInt(keys::GameSound) != 0);
}

// The screen opens on vehicle 0, which is always owned.
void VehicleSelection::StartFunctionCall() {
    // Nothing comes before vehicle 0, so there is no way left from the opening position.
    setActive(LeftBtn, false);
    engine().prefs().SetInt(keys::Car(0), 1);
    setText(PriceText, "OWNED");
    setText(NameText, nameOf(carindex));
}

void VehicleSelection::Update() {
    // Repeated every frame, so a purchase shows up on the next frame whichever button made it. A
    // locked vehicle is left alone here; its labels come from refreshPurchaseState.
    if (owned(carindex)) {
        setText(PriceText, "OWNED");
        setText(Status, "Status: Unlocked");
        setActive(buyBtn, false);
        setActive(selectbtn, true);
    }
    // The share of the remaining gap covered in this frame. At 0.02 s it is 0.06, so a bar at 0.5
    // with target 0.8 moves to 0.518. The upper clamp matters for frames longer than a third of a
    // second: 0.5 s would give 1.5 and throw the bar past its target.
    const float t = std::clamp(engine().time().deltaTime() * kGlideRate, 0.0f, 1.0f);
    // Pairs each bar with its table by pointer, so no table is copied per frame. A further stat
    // needs a row here and one in validate.
    const std::pair<const engine::Ref<engine::Slider>*, const std::vector<float>*> bars[] = {
        {&Speed, &SpeedValue}, {&Acceleration, &AccelerationValue}, {&Handle, &HandleValue}, {&Grip, &GripValue}};
    for (const auto& [bar, table] : bars) {
        engine::Slider* s = bar->get();
        // A table too short for this vehicle leaves its bar where the previous vehicle put it.
        if (!s || carindex < 0 || static_cast<size_t>(carindex) >= table->size()) continue;
        const float v = s->value();
        s->setValue(v + ((*table)[static_cast<size_t>(carindex)] - v) * t);
    }
}

// ---------------------------------------------------------------------------
// Browsing

void VehicleSelection::LeftBtnFun() { step(-1); }
void VehicleSelection::RightBtnFun() { step(+1); }

void VehicleSelection::step(int32_t by) {
    click();
    // Converted to signed before subtracting: an empty Cars gives -1, so no step is in range,
    // where an unsigned size would wrap to a huge number.
    const int32_t last = static_cast<int32_t>(Cars.size()) - 1;
    const int32_t next = carindex + by;
    if (next >= 0 && next <= last) {
        // The old body has to go before showVehicle overwrites the reference to it; otherwise it
        // would stay in the scene beside the new one.
        if (engine::GameObject* shown = CurrentActiveVehicle.get()) engine().Destroy(shown);
        carindex = next;
        showVehicle();
        // The new body is cleared of unsaved paint a second later.
        if (BrushPaint* b = BrushPaint::instance.get()) StartCoroutine(b->Clear_Delay());
        setText(NameText, nameOf(carindex));
        // A step in one direction always makes the opposite one possible. The end checks below
        // then hide the button that leads nowhere: with three vehicles, going right from 1 to 2
        // shows LeftBtn here and hides RightBtn there.
        setActive(by < 0 ? RightBtn : LeftBtn, true);
    }
    // Tested against carindex after the step, so it covers both arriving at the first vehicle and
    // a press that could not move at all.
    if (by < 0 && carindex <= 0) {
        setActive(LeftBtn, false);
        setActive(RightBtn, true);
    }
    if (by > 0 && carindex >= last) {
        setActive(RightBtn, false);
        setActive(LeftBtn, true);
    }
    // Also runs when the press did not move, which brings the buttons and labels back in line with
    // the stored ownership.
    refreshPurchaseState();
    if (owned(carindex))
        if (Garage_Manager* gm = Garage_Manager::instance.get()) gm->CheckVehicleSttings();
}

void VehicleSelection::showVehicle() {
    const engine::GameObject* original =
        carindex >= 0 && static_cast<size_t>(carindex) < Cars.size() ? Cars[static_cast<size_t>(carindex)].get() : nullptr;
    // Returns without touching CurrentActiveVehicle; the rest of the screen carries on with the
    // same carindex.
    if (!original) {
        engine().log().error("VehicleSelection: no vehicle " + std::to_string(carindex) + " in Cars to show");
        return;
    }
    engine::Vec3 position{};
    engine::Quat rotation{};
    if (engine::GameObject* at = SpawnPoint.get()) {
        position = at->transform().position();
        rotation = at->transform().rotation();
    }
    // The copy becomes the current vehicle, not the entry of Cars. That lets step destroy it and
    // later show the same entry again.
    CurrentActiveVehicle = engine().Instantiate(*original, position, rotation);
}

void VehicleSelection::refreshPurchaseState() {
    // Owned and locked set the same five elements to opposite states. An element added to one
    // branch needs its counterpart in the other, or it keeps the look of the vehicle shown before.
    if (owned(carindex)) {
        setText(PriceText, "OWNED");
        setActive(buyBtn, false);
        setActive(TuneButton, true);
        setActive(selectbtn, true);
        setText(Status, "Status: Unlocked");
        return;
    }
    setActive(buyBtn, true);
    setActive(TuneButton, false);
    setActive(selectbtn, false);
    // An empty price differs from a price of 0: 0 reads "BUY: 0 $", while a missing entry reads
    // "NOT FOR SALE".
    const std::optional<int32_t> price = priceOf(carindex);
    setText(PriceText, price ? "BUY: " + std::to_string(*price) + " $" : "NOT FOR SALE");
    setText(Status, "Status: Locked");
}

// ---------------------------------------------------------------------------
// Purchase and choice

bool VehicleSelection::buy(const char* how) {
    // Returns false for two different reasons, no price or too little cash. Callers that show a
    // message ask priceOf again to tell them apart. Whether the vehicle is already owned is not
    // checked here, so callers must do that first.
    const std::optional<int32_t> price = priceOf(carindex);
    if (!price) return false;
    // Yields the cash left after paying, or nothing if the payment did not go through. With 1200
    // stored and a price of 500, left is 700.
    const std::optional<int32_t> left = payCash(engine(), *price);
    if (!left) {
        engine().log().info(std::string("VehicleSelection.") + how + ": " + nameOf(carindex) + " costs " +
                            std::to_string(*price) + ", " + std::to_string(engine().prefs().GetInt(keys::TotalCash)) +
                            " cash stored; not bought");
        return false;
    }
    // Written only once the payment has succeeded, so a refused purchase leaves the vehicle
    // locked.
    engine().prefs().SetInt(keys::Car(carindex), 1);
    // The cash label belongs to the garage manager, so it is updated through its instance; without
    // one the purchase still stands.
    if (Garage_Manager* gm = Garage_Manager::instance.get())
        if (engine::Text* cash = gm->Cash_Text.get()) cash->text = std::to_string(*left) + " ";
    setActive(buyBtn, false);
    setActive(selectbtn, true);
    engine().log().info(std::string("VehicleSelection.") + how + ": bought " + nameOf(carindex) + " for " +
                        std::to_string(*price) + "; " + std::to_string(*left) + " cash left");
    return true;
}

// An owned vehicle is never charged again: the button only clicks.
void VehicleSelection::BuyBtn() {
    click();
    if (owned(carindex)) return;
    if (!buy("BuyBtn")) {
        // A vehicle that is not for sale gets no message about cash, since more cash would not
        // help.
        if (priceOf(carindex)) toast::show(engine(), "Not Enough Cash");
        return;
    }
    setText(Status, "Status: Unlocked");
    setText(PriceText, "OWNED");
}

void VehicleSelection::UnlockYes() {
    if (owned(carindex)) return;
    // The same purchase as BuyBtn, but a shortage opens the warning panel instead of a toast. On
    // success the price and status labels are left to the next Update.
    if (!buy("UnlockYes") && priceOf(carindex)) setActive(WarningPanel, true);
}

void VehicleSelection::SelectBtn() {
    engine().prefs().SetInt(keys::mmmain, 1);
    steps::showInterstitial(engine(), "VehicleSelection");
    click();
    // Must be stored before the scene is loaded, because the main menu picks the vehicle it shows
    // from this key.
    engine().prefs().SetInt(keys::SelectedCar, carindex);
    steps::loadScene(engine(), "MainMenu", "VehicleSelection");
}

void VehicleSelection::Buy_OK_Btn() {
    setActive(WarningPanel, false);
    setActive(MainSelectionPanel, true);
}

void VehicleSelection::InsufficeintCashOkButton() { Buy_OK_Btn(); }

void VehicleSelection::InfoPanelOkButton() {
    setActive(UnlockSuccessfullInfo, false);
    setActive(MainSelectionPanel, true);
    // Brings price and buttons back in line with the stored ownership after the panel closes. The
    // status label and TuneButton are not touched here.
    if (owned(carindex)) {
        setText(PriceText, "OWNED");
        setActive(buyBtn, false);
        setActive(selectbtn, true);
    } else {
        setActive(buyBtn, true);
        setActive(selectbtn, false);
        const std::optional<int32_t> price = priceOf(carindex);
        setText(PriceText, price ? "BUY: " + std::to_string(*price) + " $" : "NOT FOR SALE");
    }
}

void VehicleSelection::PlayBtnSound() {
    // Paint is saved before the sound plays, so every button wired to this method also stores the
    // current paint work.
    if (BrushPaint* b = BrushPaint::instance.get()) b->Save();
    steps::play(BtnClick);
}

void VehicleSelection::FreeCashVideo() { PlayBtnSound(); }

// ---------------------------------------------------------------------------
// Helpers

// Only 1 means owned; any other stored value is locked.
bool VehicleSelection::owned(int32_t index) const { return engine().prefs().GetInt(keys::Car(index)) == 1; }

// A vehicle without a price entry (a scene-data fault) cannot be bought.
std::optional<int32_t> VehicleSelection::priceOf(int32_t index) const {
    // The range test comes first, so the table is read only with a valid index. A price of 0
    // passes as a real price; a negative one counts as missing.
    if (index >= 0 && static_cast<size_t>(index) < Price.size() && Price[static_cast<size_t>(index)] >= 0)
        return Price[static_cast<size_t>(index)];
    // Logged on every failed lookup, so this suits button presses and refreshes but not a call per
    // frame.
    engine().log().error("VehicleSelection: vehicle " + std::to_string(index) + " has no price; not for sale");
    return std::nullopt;
}

std::string VehicleSelection::nameOf(int32_t index) const {
    if (index >= 0 && static_cast<size_t>(index) < Name.size()) return Name[static_cast<size_t>(index)];
    // Keeps the label and the purchase log readable when Name is too short: vehicle 3 becomes "Car
    // 3".
    return "Car " + std::to_string(index);
}

// Browsing and buying click through the garage's own button sound.
void VehicleSelection::click() {
    // The clip and its source both belong to the garage manager; without one the press is silent
    // but still takes effect.
    if (Garage_Manager* gm = Garage_Manager::instance.get()) steps::playOneShot(gm->Sfx, gm->BtnSound);
}

void VehicleSelection::validate(std::vector<std::string>& problems) const {
    // carindex indexes all of these tables as well as Cars, so each needs exactly one entry per
    // vehicle, in the same order. Only the lengths can be compared here, not the order.
    const std::pair<const char*, size_t> tables[] = {{"Price", Price.size()},
                                                     {"Name", Name.size()},
                                                     {"SpeedValue", SpeedValue.size()},
                                                     {"AccelerationValue", AccelerationValue.size()},
                                                     {"HandleValue", HandleValue.size()},
                                                     {"GripValue", GripValue.size()}};
    for (const auto& [name, size] : tables)
        if (size != Cars.size())
            problems.push_back(std::string(name) + ": has " + std::to_string(size) + " entries for the " +
                               std::to_string(Cars.size()) + " vehicles of Cars");
    // Reports each negative entry by its index; priceOf would treat such a vehicle as not for
    // sale.
    for (size_t i = 0; i < Price.size(); ++i)
        if (Price[i] < 0) problems.push_back("Price[" + std::to_string(i) + "]: a price cannot be negative");
}

}  // namespace carsim
