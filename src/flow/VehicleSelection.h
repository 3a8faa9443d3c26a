// The vehicle selection of the garage: one vehicle at a time on the spawn
// point, browsed left and right through the fixed list, with its name, price,
// lock status and four gliding stat bars; a locked vehicle is bought with
// cash, an owned one chosen, which stores it and returns to the main menu on
// its challenges panel.
//
// Cars, Price, Name and the four stat tables are parallel: entry i of each
// describes vehicle i, the same vehicle i of the main menu and the gameplay
// scenes. Vehicle 0 is free and always owned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class VehicleSelection : public engine::Behaviour {
    CARSIM_COMPONENT(VehicleSelection, engine::Behaviour)

public:
    static void declare(engine::Class<VehicleSelection>& c);
    VehicleSelection() = default;
    VehicleSelection(const VehicleSelection&) = default;

    // Set when the component becomes active; reads null once the garage is unloaded.
    static engine::Ref<VehicleSelection> instance;

    engine::Ref<engine::AudioSource> BtnClick;           // the click of PlayBtnSound
    engine::Ref<engine::GameObject> CurrentActiveVehicle;  // the copy on the spawn point now
    engine::Ref<engine::GameObject> UnlockSuccessfullInfo;
    engine::Ref<engine::GameObject> MainSelectionPanel;
    engine::Ref<engine::GameObject> WarningPanel;  // not enough cash
    engine::Ref<engine::GameObject> SpawnPoint;
    std::vector<engine::Ref<engine::GameObject>> Cars;  // templates, in index order
    std::vector<int32_t> Price;                          // cash
    std::vector<std::string> Name;
    engine::Ref<engine::Slider> Speed, Acceleration, Handle, Grip;
    // Where each bar glides to, per vehicle, in the sliders' range.
    std::vector<float> SpeedValue, AccelerationValue;
    std::vector<float> HandleValue;
    std::vector<float> GripValue;
    engine::Ref<engine::Text> PriceText;  // "OWNED" or "BUY: <price> $"
    engine::Ref<engine::Text> NameText;
    engine::Ref<engine::Text> Status;  // "Status: Locked" / "Status: Unlocked"
    engine::Ref<engine::GameObject> TuneButton;  // into the customisation panels; owned vehicles only
    engine::Ref<engine::GameObject> LeftBtn, RightBtn;
    int32_t carindex = 0;  // the vehicle shown
    engine::Ref<engine::GameObject> selectbtn;
    engine::Ref<engine::GameObject> buyBtn;

    void OnEnable() override;
    void Start() override;
    void Update() override;

    void LeftBtnFun();
    void RightBtnFun();
    // Buys the shown vehicle with cash; too little shows the toast "Not Enough Cash".
    void BuyBtn();
    // The same from an unlock prompt, which shows WarningPanel when cash is short.
    void UnlockYes();
    // Stores the shown vehicle as the chosen one and returns to the menu.
    void SelectBtn();
    void Buy_OK_Btn();
    void InsufficeintCashOkButton();
    void InfoPanelOkButton();
    // Keeps the decal painting, then the click.
    void PlayBtnSound();
    void FreeCashVideo();
    void StartFunctionCall();

    void validate(std::vector<std::string>& problems) const override;

private:
    bool owned(int32_t index) const;
    std::optional<int32_t> priceOf(int32_t index) const;
    std::string nameOf(int32_t index) const;
    void showVehicle();
    void step(int32_t by);
    void refreshPurchaseState();
    void showPurchaseButtons();
    // Stores the purchase when cash covers it; false (nothing changed) when not.
    bool buy(const char* how);
    void click();
};

}  // namespace carsim
