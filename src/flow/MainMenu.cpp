/*
 * Runs the main menu: shows the player's vehicle, puts the stored settings into effect, switches
 * between exclusive screens and passes scene changes to the loading screen. Start spawns the
 * vehicle, then applies the settings and opens one screen, with the rating prompt last because it
 * replaces that screen. From then on the button handlers do the work: a settings handler updates
 * its flag or level, the stored value and the button's picture together, so the next start finds
 * what the player last saw. The engine's preference store is the state shared between visits.
 */
#include "flow/MainMenu.h"

#include <array>
#include <cctype>

#include "ads/AdsManager.h"
#include "core/PrefKeys.h"
#include "core/Totals.h"
#include "core/steps.h"
#include "flow/LoadingManager.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim {

CARSIM_REGISTER(MainMenu)

engine::Ref<MainMenu> MainMenu::instance;

// Fields and handlers are registered under their member names, unusual spellings included.
// Changing a string changes the name the engine knows the member by, even if the member itself
// stays.
void MainMenu::declare(engine::Class<MainMenu>& c) {
    c.field("Cash_Text", &MainMenu::Cash_Text).required()
        .field("Diamond_Text", &MainMenu::Diamond_Text).required()
        .field("Sfx", &MainMenu::Sfx).required()
        .field("BtnSound", &MainMenu::BtnSound)
        .field("InstantiatePoint", &MainMenu::InstantiatePoint).required()
        .field("DefaultVehicle", &MainMenu::DefaultVehicle)
        .field("Vehicles", &MainMenu::Vehicles)
        .field("CurrentVehicle", &MainMenu::CurrentVehicle)
        .field("MainBGPanel", &MainMenu::MainBGPanel).required()
        .field("RateUsPanel", &MainMenu::RateUsPanel).required()
        .field("SettingsPanel", &MainMenu::SettingsPanel).required()
        .field("ExitPanel", &MainMenu::ExitPanel).required()
        .field("ModeSelectionPanel", &MainMenu::ModeSelectionPanel).required()
        .field("Selections_img", &MainMenu::Selections_img)
        .field("GotoGameplayBtn", &MainMenu::GotoGameplayBtn).required()
        .field("ChallangesPanel", &MainMenu::ChallangesPanel).required()
        .field("ParkingMissionsPanel", &MainMenu::ParkingMissionsPanel).required()
        .field("StuntsMissionsPanel", &MainMenu::StuntsMissionsPanel).required()
        .field("isAudio_On", &MainMenu::isAudio_On)
        .field("isMusic_On", &MainMenu::isMusic_On)
        .field("Audio_Btn", &MainMenu::Audio_Btn).required()
        .field("Music_Btn", &MainMenu::Music_Btn).required()
        .field("AudioOn_img", &MainMenu::AudioOn_img)
        .field("AudioOff_img", &MainMenu::AudioOff_img)
        .field("MusicOn_img", &MainMenu::MusicOn_img)
        .field("MusicOff_img", &MainMenu::MusicOff_img)
        .field("Music", &MainMenu::Music).required()
        .field("Low", &MainMenu::Low).required()
        .field("Medium", &MainMenu::Medium).required()
        .field("High", &MainMenu::High).required()
        .field("Ultra", &MainMenu::Ultra).required()
        .field("NotSelected", &MainMenu::NotSelected)
        .field("Selected", &MainMenu::Selected)
        .field("Controlls_Btn", &MainMenu::Controlls_Btn).required()
        .field("Arrows", &MainMenu::Arrows)
        .field("Steering", &MainMenu::Steering)
        .field("Tilt", &MainMenu::Tilt)
        .field("ControllsType_index", &MainMenu::ControllsType_index)
        .field("FPS_Btn", &MainMenu::FPS_Btn).required()
        .field("FPS_Selected", &MainMenu::FPS_Selected)
        .field("FPS_NotSelected", &MainMenu::FPS_NotSelected)
        .field("CanShowFPS", &MainMenu::CanShowFPS)
        .field("Shadows_Btn", &MainMenu::Shadows_Btn).required()
        .field("Shadows_Selected", &MainMenu::Shadows_Selected)
        .field("Shadows_NotSelected", &MainMenu::Shadows_NotSelected)
        .field("CanShowShadows", &MainMenu::CanShowShadows)
        .field("AntiAlias_Btn", &MainMenu::AntiAlias_Btn).required()
        .field("AntiAlias_Selected", &MainMenu::AntiAlias_Selected)
        .field("AntiAlias_NotSelected", &MainMenu::AntiAlias_NotSelected)
        .field("CanShowAntiAlias", &MainMenu::CanShowAntiAlias)
        .field("LensFlares_Btn", &MainMenu::LensFlares_Btn).required()
        .field("LensFlares_Selected", &MainMenu::LensFlares_Selected)
        .field("LensFlares_NotSelected", &MainMenu::LensFlares_NotSelected)
        .field("CanShowLensFlares", &MainMenu::CanShowLensFlares)
        .field("scenename", &MainMenu::scenename)
        .field("StoreDetailsUrl", &MainMenu::StoreDetailsUrl)
        .field("StoreDeveloperUrl", &MainMenu::StoreDeveloperUrl)
        .field("PrivacyPolicyUrl", &MainMenu::PrivacyPolicyUrl)
        .op("SettingsBtn", &MainMenu::SettingsBtn)
        .op("Settings_BackBtn", &MainMenu::Settings_BackBtn)
        .op("ExitBtn", &MainMenu::ExitBtn)
        .op("ExitBtn_No", &MainMenu::ExitBtn_No)
        .op("ExitBtn_Yes", &MainMenu::ExitBtn_Yes)
        .op("RateUs_Now", &MainMenu::RateUs_Now)
        .op("RateUs_Later", &MainMenu::RateUs_Later)
        .op("PrivacyPolicy_Btn", &MainMenu::PrivacyPolicy_Btn)
        .op("moregamesbtn", &MainMenu::moregamesbtn)
        .op("DailyRewardBtn", &MainMenu::DailyRewardBtn)
        .op("PlayBtn", &MainMenu::PlayBtn)
        .op("GarageBtn", &MainMenu::GarageBtn)
        .op("SelectMode", &MainMenu::SelectMode)
        .op("GoToGameplay", &MainMenu::GoToGameplay)
        .op("ModeSelection_Back", &MainMenu::ModeSelection_Back)
        .op("Goto_Gameplay", &MainMenu::Goto_Gameplay)
        .op("CheckParking", &MainMenu::CheckParking)
        .op("AudioBtn", &MainMenu::AudioBtn)
        .op("MusicBtn", &MainMenu::MusicBtn)
        .op("ControllsType", &MainMenu::ControllsType)
        .op("ShowShadows", &MainMenu::ShowShadows)
        .op("ShowAntiAliansing", &MainMenu::ShowAntiAliansing)
        .op("ShowLensFlares", &MainMenu::ShowLensFlares)
        .op("ShowFPS", &MainMenu::ShowFPS)
        .op("Low_Graphics", &MainMenu::Low_Graphics)
        .op("Medium_Graphics", &MainMenu::Medium_Graphics)
        .op("High_Graphics", &MainMenu::High_Graphics)
        .op("Ultra_Graphics", &MainMenu::Ultra_Graphics);
}

namespace {

using steps::setActive;

using engine::QualitySettings;

// The worlds in selection order; the one chosen is stored 1, the others 0.
constexpr std::array<engine::PrefKey, 5> kWorldKeys = {keys::City, keys::Offroad, keys::SeaPort, keys::Airport,
                                                      keys::StuntsArena};

// Graphics levels in stored-value order (0 is Medium, not Low).
struct GraphicsLevel {
    // The value kept under keys::Graphics, and the number the four button handlers pass to
    // setGraphics.
    int stored;
    // The index handed to SetQualityLevel, which is a different numbering from the stored one.
    int quality;
    // A pointer to member rather than an image, so one constant table serves whichever menu
    // instance applies it with this->*.
    engine::Ref<engine::Image> MainMenu::*button;
};
// Stored 0, 1, 2, 3 become quality 3, 2, 4, 5. A stored 1, for example, lights the Low button and
// sets quality 2. Both the start-up code and setGraphics search this table by stored value, so a
// new level needs an entry here.
constexpr std::array<GraphicsLevel, 4> kGraphicsLevels = {{
    {0, 3, &MainMenu::Medium},
    {1, 2, &MainMenu::Low},
    {2, 4, &MainMenu::High},
    {3, 5, &MainMenu::Ultra},
}};

// An unset image is skipped, but a null picture is assigned like any other and replaces the one
// shown.
void showPicture(const engine::Ref<engine::Image>& image, engine::Sprite* picture) {
    if (engine::Image* i = image.get()) i->sprite = picture;
}

// "scheme:rest" with no blanks or control characters: what the system
// browser is handed, as one argument, never through a shell.
bool looksLikeAddress(const std::string& url) {
    // Both sides of the first colon must have something in them: "market:abc" goes on with a
    // scheme of six characters, while "abc", ":abc" and "abc:" stop here.
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == url.size()) return false;
    // The cast matters because std::isalpha is undefined for negative values, which a plain char
    // can hold for bytes above 0x7f.
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    // Starts at 1 because the first character has a stricter rule, letters only. After it, digits
    // and + - . are allowed too.
    for (size_t i = 1; i < colon; ++i) {
        unsigned char ch = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(ch) && ch != '+' && ch != '-' && ch != '.') return false;
    }
    // Covers the whole address, scheme included. As ch is unsigned, bytes from 0x80 up pass; as
    // negative chars they would count as below the blank and be refused.
    for (unsigned char ch : url)
        if (ch <= ' ' || ch == 0x7f) return false;
    return true;
}

// Without an ads manager this only logs, so the callers go on to load their scene either way.
void requestInterstitial(engine::Engine& e) {
    if (AdsManager* ads = AdsManager::instance.get()) ads->_ShowInterstitialAd();
    else e.log().warning("MainMenu: no ads manager in the scene; interstitial not requested");
}

// LoadScene returns at once and the change follows seconds later, so the menu keeps running behind
// the loading panel after a handler returns.
void loadScene(engine::Engine& e, const std::string& name) {
    if (LoadingManager* lm = LoadingManager::instance.get()) lm->LoadScene(name);
    else e.log().error("MainMenu: no loading screen in the scene; cannot load '" + name + "'");
}

}  // namespace

// ---------------------------------------------------------------------------
// Scene start and frame

void MainMenu::Start() {
    // The last menu to start is the one other code reaches through instance.
    instance = this;
    // Shown for one moment so that the lists on them wake with the scene;
    // StartFunctionCall hides them again in this same frame.
    setActive(ChallangesPanel, true);
    setActive(ParkingMissionsPanel, true);
    setActive(StuntsMissionsPanel, true);
    InstantiateVehicle();
    StartFunctionCall();
    // CanShowRateUs at 0 means the prompt is still allowed; RateUs_Now stores 1 to end it. This
    // has to follow StartFunctionCall, which opens a screen of its own and would hide the prompt
    // again.
    engine::PrefStore& prefs = engine().prefs();
    // The prompt replaces whichever screen the menu opened on.
    if (prefs.GetInt(keys::CanShowRateUs) == 0 && prefs.GetInt(keys::RateUsPanel) == 1) showScreen(RateUsPanel);
}

// The totals are read again each frame, so a change made by other code appears without the menu
// being told.
void MainMenu::Update() {
    // A negative total shows as 0; the menu never rewrites the totals.
    if (engine::Text* t = Cash_Text.get()) t->text = displayTotalText(engine(), keys::TotalCash, warnedCash_);
    if (engine::Text* t = Diamond_Text.get()) t->text = displayTotalText(engine(), keys::TotalDiamond, warnedDiamond_);
}

// Picks the stored vehicle if there is one this menu knows, otherwise DefaultVehicle, and places
// it in front of the camera. Each call adds a vehicle and CurrentVehicle keeps only the newest, so
// Start calls it once.
void MainMenu::InstantiateVehicle() {
    engine::PrefStore& prefs = engine().prefs();
    const engine::GameObject* original = DefaultVehicle.get();
    // HasKey separates "nothing chosen yet" from a choice of 0: the first shows DefaultVehicle,
    // the second Vehicles[0].
    if (prefs.HasKey(keys::SelectedCar)) {
        int selected = prefs.GetInt(keys::SelectedCar);
        const engine::GameObject* chosen = nullptr;
        // With five vehicles, 0 to 4 can be taken. A stored 5 or -1 leaves chosen null, and so
        // does an unset entry, so the one warning below covers all these cases.
        if (selected >= 0 && static_cast<size_t>(selected) < Vehicles.size()) chosen = Vehicles[selected].get();
        if (chosen) {
            original = chosen;
        } else {
            // The stored choice is left alone: the garage owns it and may
            // know more vehicles than this menu does.
            engine().log().warning("MainMenu: stored \"SelectedCar\" = " + std::to_string(selected) +
                                   " has no vehicle among the " + std::to_string(Vehicles.size()) +
                                   " of Vehicles; showing DefaultVehicle");
        }
    }
    // Reached when the default is unset and no stored choice replaced it. The camera is then left
    // as it was.
    if (!original) {
        engine().log().error("MainMenu: no DefaultVehicle to show");
        return;
    }
    // These starting values stand when InstantiatePoint is unset; the vehicle is still shown.
    engine::Vec3 position{};
    engine::Quat rotation{};
    if (engine::Transform* at = InstantiatePoint.get()) {
        position = at->position();
        rotation = at->rotation();
    }
    CurrentVehicle = engine().Instantiate(*original, position, rotation);

    // Comes after the vehicle is made, since the camera needs it as its target.
    if (vehicle::DrivingCamera* cam = engine().service<vehicle::VehiclePackage>().camera()) {
        cam->SetTarget(CurrentVehicle.get());
        cam->SetMode(vehicle::CameraMode::Intro);
    } else {
        engine().log().warning("MainMenu: no driving camera in the scene to show the vehicle");
    }
}

// Brings the stored settings into effect without writing any of them back, so a value out of range
// is reported and stays stored until the player presses the button for it.
void MainMenu::StartFunctionCall() {
    engine::PrefStore& prefs = engine().prefs();

    // Audio and Music are stored the opposite way round from the Show settings: 1 means off, and
    // any other value means on.
    if (prefs.GetInt(keys::Audio) == 1) {
        engine().audio().setPause(true);
        isAudio_On = false;
        showPicture(Audio_Btn, AudioOff_img);
    } else {
        engine().audio().setPause(false);
        isAudio_On = true;
        showPicture(Audio_Btn, AudioOn_img);
    }

    // Music is paused at its own source, apart from the engine-wide pause above, so the two
    // switches keep separate states.
    if (prefs.GetInt(keys::Music) == 1) {
        if (engine::AudioSource* m = Music.get()) m->Pause();
        isMusic_On = false;
        showPicture(Music_Btn, MusicOff_img);
    } else {
        if (engine::AudioSource* m = Music.get()) m->Play();
        isMusic_On = true;
        showPicture(Music_Btn, MusicOn_img);
    }

    int graphics = prefs.GetInt(keys::Graphics);
    // Stays false for a stored 4 or -1, for example; then no quality level is set and no button is
    // marked as selected.
    bool knownLevel = false;
    for (const GraphicsLevel& g : kGraphicsLevels) {
        if (g.stored != graphics) continue;
        engine().quality().SetQualityLevel(g.quality, true);
        showPicture(this->*g.button, Selected);
        knownLevel = true;
    }
    if (!knownLevel)
        engine().log().warning("MainMenu: stored \"Graphics\" = " + std::to_string(graphics) +
                               " is not a graphics level (0..3); quality left as it is");

    // Sets only the flag and the picture. The counter label follows the stored value by itself.
    CanShowFPS = prefs.GetInt(keys::ShowFPS) != 0;
    showPicture(FPS_Btn, CanShowFPS ? FPS_Selected : FPS_NotSelected);

    // The range test is needed because applyControls uses the number as an array index without
    // checking it.
    int controls = prefs.GetInt(keys::ControllsType);
    if (controls >= 0 && controls <= 2)
        applyControls(controls);
    else
        engine().log().warning("MainMenu: stored \"ControllsType\" = " + std::to_string(controls) +
                               " is not a control type (0..2); controls left as they are");

    CanShowShadows = prefs.GetInt(keys::ShowShadows) != 0;
    showPicture(Shadows_Btn, CanShowShadows ? Shadows_Selected : Shadows_NotSelected);
    // Written after SetQualityLevel above, so at start the stored shadow choice stands whatever
    // the level sets.
    engine().quality().shadows = CanShowShadows ? QualitySettings::ShadowMode::All : QualitySettings::ShadowMode::Disable;

    CanShowAntiAlias = prefs.GetInt(keys::ShowAntiAlias) != 0;
    showPicture(AntiAlias_Btn, CanShowAntiAlias ? AntiAlias_Selected : AntiAlias_NotSelected);
    CanShowLensFlares = prefs.GetInt(keys::ShowLensFlares) != 0;
    showPicture(LensFlares_Btn, CanShowLensFlares ? LensFlares_Selected : LensFlares_NotSelected);

    setActive(ChallangesPanel, false);
    setActive(ParkingMissionsPanel, false);
    setActive(StuntsMissionsPanel, false);

    // A stored 1 makes the menu open on the challenges screen instead of the home screen. This
    // class only ever sets it back to 0, in ModeSelection_Back and Goto_Gameplay.
    int mmmain = prefs.GetInt(keys::mmmain);
    if (mmmain == 1) {
        engine().log().info("active");
        showScreen(ChallangesPanel);
    } else {
        // Only 0 is ever stored besides 1; anything else opens on the home
        // screen rather than on no screen at all.
        if (mmmain != 0)
            engine().log().warning("MainMenu: stored \"mmmain\" = " + std::to_string(mmmain) +
                                   " is neither 0 nor 1; opening on the home screen");
        engine().log().info("deactivate");
        showScreen(MainBGPanel);
    }
}

// ---------------------------------------------------------------------------
// Screens and links

void MainMenu::playClick() {
    // Without a sound source the click is simply left out and the handler carries on.
    if (engine::AudioSource* s = Sfx.get()) s->PlayOneShot(BtnSound);
}

// The text in `what` serves only the log messages. An unset address and a malformed one are
// reported differently, so the log tells which of the two has to be put right.
void MainMenu::openLink(const std::string& url, const char* what) {
    if (url.empty()) {
        engine().log().warning(std::string("MainMenu: no address set for the ") + what + "; nothing opened");
        return;
    }
    if (!looksLikeAddress(url)) {
        engine().log().warning(std::string("MainMenu: the ") + what + " address '" + url +
                               "' is not an address; nothing opened");
        return;
    }
    // Noted only once both checks have passed, so the timeline holds no link that was refused
    // here.
    engine().note(engine::TimelineEvent::Kind::Link, url);
    engine().application().OpenURL(url);
}

// The menu's screens are exclusive: showing one hides every other.
void MainMenu::showScreen(const engine::Ref<engine::GameObject>& screen) {
    // Screens are told apart by the address of the Ref, not by the object it refers to. Callers
    // must pass the member itself: a copy would match no entry, and its panel would be switched
    // off and on again. A new screen has to join this list, or it stays up behind the others.
    for (const engine::Ref<engine::GameObject>* s : {&MainBGPanel, &ChallangesPanel, &ModeSelectionPanel,
                                                     &ParkingMissionsPanel, &StuntsMissionsPanel, &SettingsPanel,
                                                     &RateUsPanel, &ExitPanel})
        if (s != &screen) setActive(*s, false);
    setActive(screen, true);
}

void MainMenu::SettingsBtn() {
    playClick();
    showScreen(SettingsPanel);
}

void MainMenu::Settings_BackBtn() {
    playClick();
    // No previous screen is remembered, so going back from the settings leads to the home screen
    // wherever they were opened.
    showScreen(MainBGPanel);
}

void MainMenu::ExitBtn() {
    playClick();
    showScreen(ExitPanel);
}

void MainMenu::ExitBtn_No() {
    playClick();
    showScreen(MainBGPanel);
}

void MainMenu::ExitBtn_Yes() {
    playClick();
    // Silences the game without touching the stored Audio setting, so the next launch keeps the
    // player's choice.
    engine().audio().setPause(true);
    engine().application().Quit();
}

void MainMenu::RateUs_Now() {
    playClick();
    showScreen(MainBGPanel);
    // Stored before the link is tried, so the prompt stays away on later starts even if no page
    // could be opened.
    engine().prefs().SetInt(keys::CanShowRateUs, 1);
    // An empty base is passed on as empty. With the identifier appended it would no longer be
    // empty, and openLink would report a malformed address instead of a missing one.
    openLink(StoreDetailsUrl.empty() ? std::string() : StoreDetailsUrl + engine().application().identifier,
             "store details page");
}

// Stores nothing, so the prompt can come back the next time the menu starts.
void MainMenu::RateUs_Later() {
    playClick();
    showScreen(MainBGPanel);
}

void MainMenu::PrivacyPolicy_Btn() {
    playClick();
    openLink(PrivacyPolicyUrl, "privacy policy");
}

// Unlike the other link buttons, this one plays no click.
void MainMenu::moregamesbtn() { openLink(StoreDeveloperUrl, "store developer page"); }

// The daily reward's panel and payout live with the daily reward itself.
void MainMenu::DailyRewardBtn() { playClick(); }

void MainMenu::PlayBtn() {
    playClick();
    // Only the home screen is taken down; LoadScene brings up the loading panel in its place.
    setActive(MainBGPanel, false);
    loadScene(engine(), "Garage");
}

// Leads to the same scene as PlayBtn, but requests an interstitial first and leaves the home
// screen up.
void MainMenu::GarageBtn() {
    requestInterstitial(engine());
    playClick();
    loadScene(engine(), "Garage");
}

// Marks one world as chosen, both on screen and in the store. The index is a position in
// kWorldKeys, 0 to 4, and also one in Selections_img.
void MainMenu::SelectMode(int index) {
    playClick();
    setActive(GotoGameplayBtn, true);
    // All highlights go out first, so at most the new one is lit afterwards.
    for (const auto& highlight : Selections_img) setActive(highlight, false);
    // Checked apart from the world index because the two lists can differ in length: with three
    // highlights, index 4 lights none but its world is still stored.
    if (index >= 0 && static_cast<size_t>(index) < Selections_img.size()) setActive(Selections_img[index], true);
    if (index < 0 || static_cast<size_t>(index) >= kWorldKeys.size()) {
        engine().log().warning("MainMenu: SelectMode(" + std::to_string(index) +
                               ") is not a world (0..4); no world stored");
        return;
    }
    // Every key is written, not just the chosen one, or the previous world would stay at 1 too.
    // Index 2 gives 0, 0, 1, 0, 0.
    for (size_t w = 0; w < kWorldKeys.size(); ++w)
        engine().prefs().SetInt(kWorldKeys[w], w == static_cast<size_t>(index) ? 1 : 0);
}

// Passes no world along: the choice is already in the keys SelectMode wrote.
void MainMenu::GoToGameplay() {
    requestInterstitial(engine());
    playClick();
    loadScene(engine(), "Gameplay");
}

void MainMenu::ModeSelection_Back() {
    playClick();
    // Also makes the next start of the menu open on the home screen.
    engine().prefs().SetInt(keys::mmmain, 0);
    engine().log().info("deactivate");
    showScreen(MainBGPanel);
}

// Loads a scene named by the caller, without a click. Clearing mmmain first means that the menu
// opens on the home screen when the player returns.
void MainMenu::Goto_Gameplay(std::string SceneName) {
    engine().prefs().SetInt(keys::mmmain, 0);
    requestInterstitial(engine());
    scenename = SceneName;
    loadScene(engine(), SceneName);
}

// Only records the choice; nothing in the menu itself changes.
void MainMenu::CheckParking(bool isParking) { engine().prefs().SetInt(keys::EnableParking, isParking ? 1 : 0); }

// ---------------------------------------------------------------------------
// Settings

void MainMenu::AudioBtn() {
    playClick();
    if (isAudio_On) {
        engine().audio().setPause(true);
        // 1 stands for off, which is how StartFunctionCall reads it.
        engine().prefs().SetInt(keys::Audio, 1);
        showPicture(Audio_Btn, AudioOff_img);
    } else {
        engine().audio().setPause(false);
        engine().prefs().SetInt(keys::Audio, 0);
        showPicture(Audio_Btn, AudioOn_img);
    }
    // Flipped last, because the branch above goes by the state before the press.
    isAudio_On = !isAudio_On;
}

// Works like AudioBtn but on the Music source alone, so other sounds go on.
void MainMenu::MusicBtn() {
    playClick();
    if (isMusic_On) {
        if (engine::AudioSource* m = Music.get()) m->Pause();
        engine().prefs().SetInt(keys::Music, 1);
        showPicture(Music_Btn, MusicOff_img);
    } else {
        if (engine::AudioSource* m = Music.get()) m->Play();
        engine().prefs().SetInt(keys::Music, 0);
        showPicture(Music_Btn, MusicOn_img);
    }
    isMusic_On = !isMusic_On;
}

// The type must be 0, 1 or 2; both callers make sure of that. It sets the picture, the index and
// the vehicle controller together, so they cannot drift apart.
void MainMenu::applyControls(int type) {
    // Indexed by the stored number: 0 touch buttons, 1 steering wheel, 2 tilt. The pictures below
    // must keep the same order, or the button would show another control than the one in use.
    static constexpr vehicle::MobileController kModes[] = {vehicle::MobileController::TouchScreen,
                                                           vehicle::MobileController::SteeringWheel,
                                                           vehicle::MobileController::Gyro};
    // Built on each call because the sprites belong to the instance, while the modes are
    // constants.
    engine::Sprite* pictures[] = {Arrows, Steering, Tilt};
    showPicture(Controlls_Btn, pictures[type]);
    ControllsType_index = type;
    engine().service<vehicle::VehiclePackage>().SetMobileController(kModes[type]);
}

void MainMenu::ControllsType() {
    playClick();
    // Arrows → steering wheel → tilt → arrows; an unknown index starts over at arrows.
    int next = ControllsType_index == 0 ? 1 : ControllsType_index == 1 ? 2 : 0;
    applyControls(next);
    // Stored here and not in applyControls, so applying the settings at start writes nothing.
    engine().prefs().SetInt(keys::ControllsType, next);
}

void MainMenu::ShowShadows() {
    playClick();
    // Flipped first, unlike in AudioBtn, so the lines below all work from the new value.
    CanShowShadows = !CanShowShadows;
    engine().prefs().SetInt(keys::ShowShadows, CanShowShadows ? 1 : 0);
    showPicture(Shadows_Btn, CanShowShadows ? Shadows_Selected : Shadows_NotSelected);
    engine().quality().shadows = CanShowShadows ? QualitySettings::ShadowMode::All : QualitySettings::ShadowMode::Disable;
}

// Anti-aliasing and lens flares only remember the player's choice; no
// rendering setting follows them.
void MainMenu::ShowAntiAliansing() {
    playClick();
    CanShowAntiAlias = !CanShowAntiAlias;
    engine().prefs().SetInt(keys::ShowAntiAlias, CanShowAntiAlias ? 1 : 0);
    showPicture(AntiAlias_Btn, CanShowAntiAlias ? AntiAlias_Selected : AntiAlias_NotSelected);
}

void MainMenu::ShowLensFlares() {
    playClick();
    CanShowLensFlares = !CanShowLensFlares;
    engine().prefs().SetInt(keys::ShowLensFlares, CanShowLensFlares ? 1 : 0);
    showPicture(LensFlares_Btn, CanShowLensFlares ? LensFlares_Selected : LensFlares_NotSelected);
}

// FPSCounter reads the stored flag every frame.
void MainMenu::ShowFPS() {
    playClick();
    CanShowFPS = !CanShowFPS;
    engine().prefs().SetInt(keys::ShowFPS, CanShowFPS ? 1 : 0);
    showPicture(FPS_Btn, CanShowFPS ? FPS_Selected : FPS_NotSelected);
}

// Marks the chosen level and clears the others in one pass. A number outside the table would clear
// all four buttons and store nothing, so callers pass only 0 to 3.
void MainMenu::setGraphics(int stored) {
    playClick();
    for (const GraphicsLevel& g : kGraphicsLevels) {
        showPicture(this->*g.button, g.stored == stored ? Selected : NotSelected);
        // Comes after the picture is set, so the buttons not chosen are cleared before they are
        // skipped.
        if (g.stored != stored) continue;
        engine().prefs().SetInt(keys::Graphics, stored);
        engine().quality().SetQualityLevel(g.quality, true);
    }
}

// These four pass stored values, not quality indexes: Low is 1, which the table turns into quality
// 2.
void MainMenu::Low_Graphics() { setGraphics(1); }
// Medium is 0, the value that comes first in the table, not the lowest level.
void MainMenu::Medium_Graphics() { setGraphics(0); }
void MainMenu::High_Graphics() { setGraphics(2); }
// Stored 3 gives quality 5, the highest the menu asks for.
void MainMenu::Ultra_Graphics() { setGraphics(3); }

}  // namespace carsim
