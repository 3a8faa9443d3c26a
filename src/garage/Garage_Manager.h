// The garage's screen controller: prepares the garage when its scene starts,
// moves between the main panel, photo mode, the modification menu and the
// customisation panels (paint, vinyls, decals, rims and tire widths, tire
// smoke, spoilers, neon, roof skoopers), sells the items with cash, keeps the
// lock icons and the cash and diamond display current.
//
// Every customisation works on the vehicle shown now
// (PlayerVehicle_Settings::instance): a pick previews it at once, a save
// stores it under the vehicle's keys, and leaving a panel without saving puts
// back what is stored. Items bought once (vinyls, rims, spoilers, skoopers)
// are unlocked for every vehicle.
//
// The operations live in files by concern: Garage_Manager.cpp (start, panel
// flow, display), Garage_Manager_Paint.cpp (paint, vinyls, smoke),
// Garage_Manager_Parts.cpp (rims, tires, spoilers, skoopers) and
// Garage_Manager_Decals.cpp (the decal panel).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/PrefKeys.h"
#include "garage/BrushPaint.h"
#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/audio.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class PlayerVehicle_Settings;

class Garage_Manager : public engine::Behaviour {
    CARSIM_COMPONENT(Garage_Manager, engine::Behaviour)

public:
    static void declare(engine::Class<Garage_Manager>& c);
    Garage_Manager() = default;
    Garage_Manager(const Garage_Manager&) = default;

    // The garage controller; set when its object is loaded, before any scene
    // start step runs. Reads null once the garage is unloaded.
    static engine::Ref<Garage_Manager> instance;

    // State.
    std::string TempString;          // not read
    std::string PrevColorString;     // body colour to fall back to: stored, else the factory colour
    std::string CurrentColorString;  // colour last applied in the paint panel; what a save stores
    std::string PrevSmokeString;     // smoke colour to fall back to (stored or initialSmokeValue)
    std::string CurrentSmokeString;  // smoke colour last applied; what a save stores
    int32_t Vinyl_index = 0;         // vinyl being previewed
    int32_t SelectedItemIndex = 0;   // item last chosen in the open panel; names the unlock of a purchase
    bool SaveTheDecals = false;      // the decals were saved since the decal panel opened
    bool SavePaint = false;          // the colour applied last was saved
    bool SaveVinyl = false;          // the vinyl previewed was saved

    // Prices (cash) and the factory tire-smoke colour.
    std::string initialSmokeValue;
    int32_t VinylsPrice = 0;
    int32_t RimPrice = 0;
    int32_t SpoilerPrice = 0;
    int32_t SkooperPrice = 0;

    // Lock icons, one over each item button, index = item number. An icon is
    // shown exactly while its item is locked.
    std::vector<engine::Ref<engine::GameObject>> VinylLocks;
    std::vector<engine::Ref<engine::GameObject>> BolideVinylLocks;
    std::vector<engine::Ref<engine::GameObject>> RimLocks;
    std::vector<engine::Ref<engine::GameObject>> SpoilerLocks;
    std::vector<engine::Ref<engine::GameObject>> SkooperLocks;

    // General and decals.
    engine::Ref<BrushPaint> brushPaint;  // not read: the decal operations use BrushPaint::instance
    engine::Ref<engine::GameObject> Brush;  // the decal brush, visible only in the decal panel
    engine::Ref<engine::ParticleSystem> SmokeParticles;  // not read
    engine::Ref<engine::GameObject> VehicleStats;         // the stat bars of the main panel
    engine::Ref<engine::Slider> BrushSizeSlider;
    engine::Ref<engine::Slider> OpacitySlider;
    engine::Ref<engine::Image> CurrentlySelected;  // the selected sticker, written by the brush
    engine::Ref<engine::Text> Cash_Text;
    engine::Ref<engine::Text> Diamond_Text;

    // Main and modification panels.
    engine::Ref<engine::GameObject> GarageMainPanel;
    engine::Ref<engine::GameObject> PhotoModePanel;
    engine::Ref<engine::GameObject> ModificationPanel;
    engine::Ref<engine::GameObject> PaintPanel;
    engine::Ref<engine::GameObject> VinylsPanel;
    engine::Ref<engine::GameObject> DecalsPanel;
    engine::Ref<engine::GameObject> RimsPanel;
    engine::Ref<engine::GameObject> SmokePanel;
    engine::Ref<engine::GameObject> SpoilerPanel;
    engine::Ref<engine::GameObject> NeonPanel;
    engine::Ref<engine::GameObject> RoofSkooperPanel;
    engine::Ref<engine::GameObject> spoilerSelection;
    engine::Ref<engine::GameObject> SpoilerColorSelection;
    engine::Ref<engine::GameObject> SpoilerSelectionPanel_SpoilerSelectionBtn;
    engine::Ref<engine::GameObject> SpoilerSelectionPanel_SpoilerColorSelectionBtn;  // only while a spoiler is fitted
    engine::Ref<engine::Button> Decals_btn;
    engine::Ref<engine::Button> Vinyls_Btn;
    engine::Ref<engine::Button> Spoilers_btn;
    engine::Ref<engine::Button> Skoopers_btn;
    engine::Ref<engine::GameObject> RemoveVinyl_Btn;
    engine::Ref<engine::GameObject> rimSelection;
    engine::Ref<engine::GameObject> RimColorSelection;
    engine::Ref<engine::GameObject> TireWidth;
    engine::Ref<engine::GameObject> RimSelectionPanel_RimColorSelectionBtn;
    engine::Ref<engine::GameObject> RimSelectionPanel_RimSelectionBtn;
    engine::Ref<engine::GameObject> RimSelectionPanel_TireWidthBtn;
    engine::Ref<engine::GameObject> skooperSelection;
    engine::Ref<engine::GameObject> SkooperColorSelection;
    engine::Ref<engine::GameObject> SkooperSelectionPanel_SkooperSelectionBtn;
    engine::Ref<engine::GameObject> SkooperSelectionPanel_SkooperColorSelectionBtn;  // only while a skooper is fitted
    engine::Ref<engine::GameObject> VinylSave_Btn;
    engine::Ref<engine::GameObject> PaintSave_Btn;
    engine::Ref<engine::GameObject> SmokeSave_Btn;
    engine::Ref<engine::GameObject> SpoilerSave_Btn;
    engine::Ref<engine::GameObject> SkooperSave_Btn;
    engine::Ref<engine::GameObject> RimsSave_Btn;
    engine::Ref<engine::GameObject> VinylPurchase_Btn;
    engine::Ref<engine::GameObject> SpoilerPurchase_Btn;
    engine::Ref<engine::GameObject> SkooperPurchase_Btn;
    engine::Ref<engine::GameObject> RimsPurchase_Btn;
    engine::Ref<engine::GameObject> Vinyls_ConfirmationPanel;
    engine::Ref<engine::GameObject> Paint_ConfirmationPanel;  // save the colour against an advertisement
    engine::Ref<engine::GameObject> Smoke_ConfirmationPanel;
    engine::Ref<engine::GameObject> Decals_ConfirmationPanel;
    engine::Ref<engine::GameObject> Rims_ConfirmationPanel;
    engine::Ref<engine::GameObject> Spoiler_ConfirmationPanel;
    engine::Ref<engine::GameObject> Skooper_ConfirmationPanel;
    engine::Ref<engine::GameObject> Vinyals_Bottom;        // vinyl buttons of ordinary vehicles
    engine::Ref<engine::GameObject> Vinyls_Bottom_Bolide;  // vinyl buttons of bolide vehicles
    engine::Ref<engine::AudioSource> Sfx;  // plays the click
    engine::Ref<engine::AudioSource> Music;  // not read
    engine::AudioClip* BtnSound = nullptr;

    void Awake() override;
    void Start() override;

    // Start and display.
    // Re-reads the fall-back colours and the fitted spoiler and skooper of
    // the vehicle shown now (at start, and when the selection shows another
    // owned vehicle).
    void CheckVehicleSttings();
    // Cash_Text and Diamond_Text show the stored totals.
    void UpdateUI();

    // Main panel, photo mode, modification menu and neon.
    void GaragePanel_Modify();
    void GaragePanel_PhotoMode();
    void PhotoModePanel_Back();  // the way back from photo mode to the main panel
    void GaragePanel_Back();
    void ModifyPanel_Back();
    void ModifyPanel_Neon();
    void NeonPanel_Back();

    // Colour strings ("FF8000", "FF800080"). A malformed one is logged and
    // gives nullopt.
    std::optional<engine::Color> GetColorFromString(std::string_view hexString) const;
    static int HexToDec(std::string_view hex);  // two hex digits; -1 when they are not

    // Paint.
    void ModifyPanel_Paint();
    void PaintPanel_ApplyPaint(std::string value);
    void PaintPanel_AdConfirmation_Btn();
    void PaintPanel_WatchAd();
    void PaintPanel_Confirmation_Back();
    void PaintPanel_Back();

    // Vinyls.
    void ModifyPanel_Vinyls();
    void VinylsPanel_ApplyVinyl(int index);
    void VinylsPanel_PurchaseVinyl();
    void VinylsPanel_AdConfirmation_Btn();
    void VinylsPanel_WatchAd();
    void VinylPanel_Confirmation_Back();
    void VinylsPanel_RemoveVinyl();
    void VinylsPanel_Back();

    // Tire smoke.
    void ModifyPanel_Smoke();
    void SmokePanel_ApplySmokeColor(std::string value);
    void SmokePanel_AdConfirmation_Btn();
    void SmokePanel_WatchAd();
    void SmokePanel_Confirmation_Back();
    void SmokePanel_Back();

    // Rims and tire widths.
    void ModifyPanel_Rim();
    void RimsPanel_SelectRim(int index);
    void RimsPanel_SelectWidth(int index);
    void RimsPanel_ApplyPaint(std::string value);
    void RimsPanel_RimSelection_Btn();
    void RimsPanel_ColorSelection_Btn();
    void RimsPanel_TireWidth_Btn();
    void Rims_PurchaseRim();
    void Rim_AdConfirmation_Btn();
    void Rims_WatchAd();
    void Rims_Confirmation_Back();
    void RimsPanel_Back();

    // Spoilers.
    void ModifyPanel_Spoiler();
    void SpoilerPanel_SelectSpoiler(int index);
    void SpoilerPanel_ApplyPaint(std::string value);
    void SpoilerPanel_SpoilerSelection_Btn();
    void SpoilerPanel_spoilerColorSelection_Btn();
    void SpoilerPanel_PurchaseSpoiler();
    void SpoilerPanel_AdConfirmation_Btn();
    void SpoilerPanel_WatchAd();
    void SpoilerPanel_Confirmation_Back();
    void SpoilerPanel_RemoveSpoiler();
    void SpoilerPanel_Back();

    // Roof skoopers.
    void ModifyPanel_Skooper();
    void SkooperPanel_SelectSkooper(int index);
    void SkooperPanel_ApplyPaint(std::string value);
    void SkooperPanel_SkooperSelection_Btn();
    void SkooperPanel_skooperColorSelection_Btn();
    void SkooperPanel_PurchaseSkooper();
    void SkooperPanel_AdConfirmation_Btn();
    void SkooperPanel_WatchAd();
    void SkooperPanel_Confirmation_Back();
    void SkooperPanel_RemoveSkooper();
    void SkooperPanel_Back();

    // Decals.
    void ModifyPanel_Decal();
    void Decals_SelectDecal(int index);
    void BrushSize();  // the brush size slider moved
    void Opacity();    // the opacity slider moved
    void Decals_ApplySticker();
    void Decals_Clear();
    void Decals_Save_Btn();
    void Decals_WatchAd();
    void Decals_Save();
    void Decals_Confirmation_Back();
    void Decals_Back();

    void validate(std::vector<std::string>& problems) const override;

private:
    // Shared steps of the operations, defined in Garage_Manager.cpp.
    void click();
    // The vehicle shown now; null (logged, naming `op`) when there is none.
    PlayerVehicle_Settings* vehicle(const char* op) const;
    // The colour of `value`, or else of `fallback` (a template or scene
    // value); nullopt when neither is a colour. Each bad string is logged.
    std::optional<engine::Color> colourOr(std::string_view value, std::string_view fallback, const char* what) const;
    // Charges `price` when the stored cash covers it; otherwise the toast
    // "Not Enough Cash". Either way one log line names `item`.
    bool charge(int32_t price, const std::string& item);
    bool unlocked(const std::string& unlockKey) const;
    void showLocks(const std::vector<engine::Ref<engine::GameObject>>& locks, const keys::NumberedKey& unlock);
    void hideLock(const std::vector<engine::Ref<engine::GameObject>>& locks, int32_t index);

    // Paint and vinyls (Garage_Manager_Paint.cpp).
    const keys::NumberedKey& vinylUnlock(const PlayerVehicle_Settings& p) const;
    void showDefaultBodyTexture(PlayerVehicle_Settings& p);
    void setVinylScrolling(bool on);

    // The garage's decal brush; null (logged, naming `op`) when there is none.
    BrushPaint* brush(const char* op) const;

    // Bolt-on parts (Garage_Manager_Parts.cpp).
    struct PartPanel;
    PartPanel spoilerPanel();
    PartPanel skooperPanel();
    void openPart(const PartPanel& k);
    void selectPart(const PartPanel& k, int index);
    void paintPart(const PartPanel& k, const std::string& value);
    void choicePage(const PartPanel& k);
    void colourPage(const PartPanel& k);
    void purchasePart(const PartPanel& k);
    void savePart(const PartPanel& k);
    void partConfirmationBack(const PartPanel& k);
    void removePart(const PartPanel& k);
    void partBack(const PartPanel& k);
    bool previewedRimOwned(const PlayerVehicle_Settings& p) const;

    // A negative stored total is logged once per scene, not on every refresh.
    bool warnedCash_ = false, warnedDiamond_ = false;
};

}  // namespace carsim
