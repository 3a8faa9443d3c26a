// The main menu of the "MainMenu" scene: shows the selected vehicle under the
// intro camera and the stored totals, applies and edits the stored settings,
// picks the world for free roam, and leads on to the garage and to gameplay
// through the loading screen.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/audio.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class MainMenu : public engine::Behaviour {
    CARSIM_COMPONENT(MainMenu, engine::Behaviour)

public:
    static void declare(engine::Class<MainMenu>& c);
    MainMenu() = default;
    MainMenu(const MainMenu&) = default;

    // The menu of the running menu scene; set when that scene starts, reads
    // null once it is unloaded.
    static engine::Ref<MainMenu> instance;

    // Stored "TotalCash" and "TotalDiamond", rewritten every frame.
    engine::Ref<engine::Text> Cash_Text;
    engine::Ref<engine::Text> Diamond_Text;

    // Button sound, played one-shot by nearly every button.
    engine::Ref<engine::AudioSource> Sfx;
    engine::AudioClip* BtnSound = nullptr;

    // The shown vehicle: a copy of Vehicles["SelectedCar"], or of
    // DefaultVehicle when no vehicle was ever selected (or the stored one is
    // not in Vehicles). Templates, never active themselves.
    engine::Ref<engine::Transform> InstantiatePoint;
    engine::Ref<engine::GameObject> DefaultVehicle;
    std::vector<engine::Ref<engine::GameObject>> Vehicles;
    engine::Ref<engine::GameObject> CurrentVehicle;

    // Screens; each button hides the one it leaves and shows the one it opens.
    engine::Ref<engine::GameObject> MainBGPanel;
    engine::Ref<engine::GameObject> RateUsPanel;
    engine::Ref<engine::GameObject> SettingsPanel;
    engine::Ref<engine::GameObject> ExitPanel;
    engine::Ref<engine::GameObject> ModeSelectionPanel;
    // One highlight per world, in world order: City, Offroad, SeaPort, Airport, StuntsArena.
    std::vector<engine::Ref<engine::GameObject>> Selections_img;
    engine::Ref<engine::GameObject> GotoGameplayBtn;
    engine::Ref<engine::GameObject> ChallangesPanel;
    engine::Ref<engine::GameObject> ParkingMissionsPanel;
    engine::Ref<engine::GameObject> StuntsMissionsPanel;

    // Sound and music switches.
    bool isAudio_On = true;
    bool isMusic_On = true;
    engine::Ref<engine::Image> Audio_Btn;
    engine::Ref<engine::Image> Music_Btn;
    engine::Sprite* AudioOn_img = nullptr;
    engine::Sprite* AudioOff_img = nullptr;
    engine::Sprite* MusicOn_img = nullptr;
    engine::Sprite* MusicOff_img = nullptr;
    engine::Ref<engine::AudioSource> Music;

    // Graphics-level buttons.
    engine::Ref<engine::Image> Low;
    engine::Ref<engine::Image> Medium;
    engine::Ref<engine::Image> High;
    engine::Ref<engine::Image> Ultra;
    engine::Sprite* NotSelected = nullptr;
    engine::Sprite* Selected = nullptr;

    // Driving controls: 0 arrows, 1 steering wheel, 2 tilt.
    engine::Ref<engine::Image> Controlls_Btn;
    engine::Sprite* Arrows = nullptr;
    engine::Sprite* Steering = nullptr;
    engine::Sprite* Tilt = nullptr;
    int ControllsType_index = 0;

    // On/off switches: button image, its two pictures and the current state.
    engine::Ref<engine::Image> FPS_Btn;
    engine::Sprite* FPS_Selected = nullptr;
    engine::Sprite* FPS_NotSelected = nullptr;
    bool CanShowFPS = false;
    engine::Ref<engine::Image> Shadows_Btn;
    engine::Sprite* Shadows_Selected = nullptr;
    engine::Sprite* Shadows_NotSelected = nullptr;
    bool CanShowShadows = false;
    engine::Ref<engine::Image> AntiAlias_Btn;
    engine::Sprite* AntiAlias_Selected = nullptr;
    engine::Sprite* AntiAlias_NotSelected = nullptr;
    bool CanShowAntiAlias = false;
    engine::Ref<engine::Image> LensFlares_Btn;
    engine::Sprite* LensFlares_Selected = nullptr;
    engine::Sprite* LensFlares_NotSelected = nullptr;
    bool CanShowLensFlares = false;

    // The scene last requested through Goto_Gameplay.
    std::string scenename;

    // Links opened in the system browser. The rate-us page is
    // StoreDetailsUrl followed by the application's identifier. Scene data;
    // an empty address is logged and nothing is opened.
    std::string StoreDetailsUrl;
    std::string StoreDeveloperUrl;
    std::string PrivacyPolicyUrl;

    void Start() override;
    void Update() override;

    // Buttons. Each plays BtnSound on Sfx first unless noted.
    void SettingsBtn();
    void Settings_BackBtn();
    void ExitBtn();
    void ExitBtn_No();
    void ExitBtn_Yes();
    void RateUs_Now();
    void RateUs_Later();
    void PrivacyPolicy_Btn();
    void moregamesbtn();  // no button sound
    void DailyRewardBtn();
    void PlayBtn();
    void GarageBtn();  // interstitial request before the button sound
    // Chooses world `index` (0 City .. 4 StuntsArena) for free roam.
    void SelectMode(int index);
    void GoToGameplay();  // interstitial request before the button sound
    void ModeSelection_Back();
    void Goto_Gameplay(std::string SceneName);  // no button sound
    void CheckParking(bool isParking);          // no button sound

    // Settings.
    void AudioBtn();
    void MusicBtn();
    void ControllsType();
    void ShowShadows();
    void ShowAntiAliansing();
    void ShowLensFlares();
    void ShowFPS();
    void Low_Graphics();
    void Medium_Graphics();
    void High_Graphics();
    void Ultra_Graphics();

private:
    // A negative stored total is logged once per scene, not every frame.
    bool warnedCash_ = false, warnedDiamond_ = false;
    // Run once, in this order, when the scene starts.
    void InstantiateVehicle();
    void StartFunctionCall();

    void playClick();
    void showScreen(const engine::Ref<engine::GameObject>& screen);
    void openLink(const std::string& url, const char* what);
    // Stores "Graphics" = `stored`, sets its quality level and marks its button.
    void setGraphics(int stored);
    void applyControls(int type);
};

}  // namespace carsim
