// The main menu: what a menu start shows for the stored settings, and what
// each button stores, shows and asks of the loading screen and the ads.
#include "flow/MainMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "core/GameManifest.h"
#include "core/PrefKeys.h"
#include "flow/LoadingManager.h"
#include "platform/engine/assets.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_loader.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim_test {
namespace {

using carsim::MainMenu;
using engine::GameObject;
using engine::Image;
using engine::QualitySettings;
using engine::Sprite;
using engine::TimelineEvent;
namespace keys = carsim::keys;

// The order is the argument of SelectMode: 0 is City, 2 is SeaPort, 4 is StuntsArena. The strings
// are used directly as store keys, so each must match the key the menu writes. SelectModeWorld
// loops to a literal 5 and its parameter range ends at 5, so a new world has to be added in those
// places as well.
constexpr const char* kWorlds[] = {"City", "Offroad", "SeaPort", "Airport", "StuntsArena"};

// A menu scene built in code: the controller with every reference it has,
// a driving camera, an ads manager and a loading screen.
class MainMenuTest : public ::testing::Test {
public:
    // One engine serves the whole test. Its store, log, timeline, quality settings and services
    // carry over from one start() to the next, which lets a test come back to the menu with what
    // an earlier menu stored.
    engine::Engine e;
    // This and the object pointers below refer to the scene the latest start() built. They are
    // null before the first start() and are assigned again by the next one, so a test should read
    // them afresh after a second start().
    MainMenu* menu = nullptr;
    carsim::LoadingManager* loading = nullptr;
    vehicle::DrivingCamera* camera = nullptr;
    GameObject *mainBG = nullptr, *rateUs = nullptr, *settings = nullptr, *exitPanel = nullptr,
               *modeSelection = nullptr, *gotoBtn = nullptr, *challanges = nullptr, *parkingList = nullptr,
               *stuntsList = nullptr;
    std::vector<GameObject*> highlights;
    // Both sources are rebuilt by start(), so sfx->playCount() counts button sounds since the
    // latest start, not since the beginning of the test.
    engine::AudioSource *sfx = nullptr, *music = nullptr;
    // The pictures belong to the engine's assets and are created once in the constructor, so they
    // stay the same objects across several start() calls. The tests compare them by pointer, which
    // is why each on, off and selected state has a sprite of its own.
    Sprite *audioOn, *audioOff, *musicOn, *musicOff, *selected, *notSelected, *arrows, *steering, *tilt;
    Sprite *fpsOn, *fpsOff, *shadowsOn, *shadowsOff, *aaOn, *aaOff, *lensOn, *lensOff;
    engine::AudioClip* click = nullptr;

    // This address stops right after "id=" because RateUs_Now appends the application identifier
    // to it. The other two addresses are complete and are opened as they stand.
    static constexpr const char* kDetails = "https://store.example/details?id=";
    static constexpr const char* kDeveloper = "https://store.example/developer?id=Us";
    static constexpr const char* kPrivacy = "https://example.com/privacy";

    // Assets are added here and not in start(), because start() may run twice on the same engine.
    MainMenuTest() {
        // Recording is switched on before any scene exists, so that events() can read back the ad
        // requests and opened links of the menu.
        e.timeline().setRecording(true);
        auto& a = e.assets();
        audioOn = &a.addSprite("AudioOn");
        audioOff = &a.addSprite("AudioOff");
        musicOn = &a.addSprite("MusicOn");
        musicOff = &a.addSprite("MusicOff");
        selected = &a.addSprite("Selected");
        notSelected = &a.addSprite("NotSelected");
        arrows = &a.addSprite("Arrows");
        steering = &a.addSprite("Steering");
        tilt = &a.addSprite("Tilt");
        fpsOn = &a.addSprite("FpsOn");
        fpsOff = &a.addSprite("FpsOff");
        shadowsOn = &a.addSprite("ShadowsOn");
        shadowsOff = &a.addSprite("ShadowsOff");
        aaOn = &a.addSprite("AaOn");
        aaOff = &a.addSprite("AaOff");
        lensOn = &a.addSprite("LensOn");
        lensOff = &a.addSprite("LensOff");
        // This clip is kept by pointer for BtnSound, while the menu music added next is looked up
        // by its name when start() builds the music source.
        click = &a.addClip("Click", 0.2f);
        a.addClip("MenuMusic", 30.0f);
    }

    // Values written through this before start() are what the menu finds at its start, and what
    // the menu writes can be read back here afterwards.
    engine::PrefStore& prefs() { return e.prefs(); }

    // Shape of the next scene start() builds.
    size_t vehicleCount = 3, highlightCount = 5;
    // When false, the scene gets no driving camera at all and `camera` stays null.
    bool withCamera = true;
    // Runs after the controller's references are filled in and before the scene is adopted, so it
    // has the last word over the values set by start(). It stays set, so a second start() applies
    // it again.
    std::function<void(MainMenu&)> tweak;  // last changes to the scene data

    // Builds the scene and runs its first frame (where Start runs). Can be
    // called again to come back to the menu with the same store.
    void start() {
        auto scene = std::make_unique<engine::Scene>(e, "MainMenu");
        // Adds a child and returns a plain pointer to it; the parent owns the object. Objects are
        // active and not panels unless the caller says otherwise.
        auto add = [](GameObject& parent, const char* name, bool active = true, bool panel = false) {
            auto* go = parent.addChild(std::make_unique<GameObject>(name));
            go->SetActive(active);
            go->isPanel = panel;
            return go;
        };

        auto ads = std::make_unique<GameObject>("Ads");
        ads->AddComponent<carsim::AdsManager>();
        scene->addRoot(std::move(ads));

        auto load = std::make_unique<GameObject>("Loading");
        loading = load->AddComponent<carsim::LoadingManager>();
        // The panel and its bar begin hidden, so a test that finds the panel active after a button
        // press knows that the press caused it.
        GameObject* loadingPanel = add(*load, "LoadingPanel", false, true);
        GameObject* bar = add(*loadingPanel, "Bar", false);
        loading->LoadingPanel = loadingPanel;
        loading->sliderBar = bar->AddComponent<engine::Slider>();
        scene->addRoot(std::move(load));

        // Cleared first so that a start() without a camera doesn't leave a pointer from the
        // previous scene behind.
        camera = nullptr;
        if (withCamera) {
            auto cam = std::make_unique<GameObject>("Camera");
            camera = cam->AddComponent<vehicle::DrivingCamera>();
            scene->addRoot(std::move(cam));
        }

        auto point = std::make_unique<GameObject>("VehiclePoint");
        // The place and the quarter turn differ from the defaults on purpose of comparison: a
        // vehicle left at the origin or unrotated would fail the first-start test.
        point->transform().setLocalPosition({4, 0, -2});
        point->transform().setLocalEulerAngles({0, 90, 0});
        GameObject* pointObj = scene->addRoot(std::move(point));

        auto defaultCar = std::make_unique<GameObject>("DefaultCar");
        // The plain pointer is taken before the unique_ptr is moved into the scene, because
        // defaultCar is empty after the move. The cars below follow the same order.
        GameObject* defaultTemplate = defaultCar.get();
        scene->addTemplate(std::move(defaultCar));
        std::vector<GameObject*> cars;
        for (size_t i = 0; i < vehicleCount; ++i) {
            // The name carries the list index, so a test can tell which entry was shown:
            // "SelectedCar" 2 must produce "Car2".
            auto car = std::make_unique<GameObject>("Car" + std::to_string(i));
            cars.push_back(car.get());
            scene->addTemplate(std::move(car));
        }

        auto root = std::make_unique<GameObject>("Menu");
        // The component is created here, but its object joins the scene last, once the references
        // to panels, pictures and vehicles are set.
        menu = root->AddComponent<MainMenu>();
        GameObject* sfxObj = add(*root, "Sfx");
        sfx = sfxObj->AddComponent<engine::AudioSource>();
        GameObject* musicObj = add(*root, "Music");
        music = musicObj->AddComponent<engine::AudioSource>();
        music->clip = e.assets().clip("MenuMusic");
        music->loop = true;

        GameObject* canvas = add(*root, "Canvas");
        // The home panel begins active and the other panels hidden. A test that expects another
        // opening screen therefore also proves that the menu hid this one.
        mainBG = add(*canvas, "MainBGPanel", true, true);
        challanges = add(*canvas, "ChallangesPanel", false, true);
        modeSelection = add(*canvas, "ModeSelectionPanel", false, true);
        parkingList = add(*canvas, "ParkingMissionsPanel", false, true);
        stuntsList = add(*canvas, "StuntsMissionsPanel", false, true);
        settings = add(*canvas, "SettingsPanel", false, true);
        rateUs = add(*canvas, "RateUsPanel", false, true);
        exitPanel = add(*canvas, "ExitPanel", false, true);
        // Hidden until a world is chosen; SelectMode is expected to reveal it.
        gotoBtn = add(*modeSelection, "GotoGameplayBtn", false);
        // Without this, a second start() would append to the pointers of the previous scene, and
        // index 0 would still mean an old highlight.
        highlights.clear();
        // The temporary string behind c_str() lives until the end of the whole push_back
        // expression, so add() can still read the name from it.
        for (size_t i = 0; i < highlightCount; ++i)
            highlights.push_back(add(*modeSelection, ("Selection" + std::to_string(i)).c_str(), false));

        // These two helpers create an object and return the component on it. image() takes its
        // parent from the caller, while text() puts its object under the home panel.
        auto image = [&](GameObject& parent, const char* name) { return add(parent, name)->AddComponent<Image>(); };
        auto text = [&](const char* name) { return add(*mainBG, name)->AddComponent<engine::Text>(); };

        MainMenu& m = *menu;
        m.Cash_Text = text("Cash");
        m.Diamond_Text = text("Diamond");
        m.Sfx = sfx;
        m.BtnSound = click;
        m.InstantiatePoint = &pointObj->transform();
        m.DefaultVehicle = defaultTemplate;
        // The position in Vehicles is the number stored as "SelectedCar", so the cars have to go
        // in by ascending index.
        for (GameObject* c : cars) m.Vehicles.emplace_back(c);
        m.MainBGPanel = mainBG;
        m.RateUsPanel = rateUs;
        m.SettingsPanel = settings;
        m.ExitPanel = exitPanel;
        m.ModeSelectionPanel = modeSelection;
        // The position in this list is the SelectMode argument whose choice lights the object. The
        // list may be shorter or longer than the five worlds, depending on highlightCount.
        for (GameObject* h : highlights) m.Selections_img.emplace_back(h);
        m.GotoGameplayBtn = gotoBtn;
        m.ChallangesPanel = challanges;
        m.ParkingMissionsPanel = parkingList;
        m.StuntsMissionsPanel = stuntsList;
        m.Audio_Btn = image(*settings, "AudioBtn");
        m.Music_Btn = image(*settings, "MusicBtn");
        m.AudioOn_img = audioOn;
        m.AudioOff_img = audioOff;
        m.MusicOn_img = musicOn;
        m.MusicOff_img = musicOff;
        m.Music = music;
        m.Low = image(*settings, "Low");
        m.Medium = image(*settings, "Medium");
        m.High = image(*settings, "High");
        m.Ultra = image(*settings, "Ultra");
        m.NotSelected = notSelected;
        m.Selected = selected;
        m.Controlls_Btn = image(*settings, "Controls");
        m.Arrows = arrows;
        m.Steering = steering;
        m.Tilt = tilt;
        m.FPS_Btn = image(*settings, "Fps");
        m.FPS_Selected = fpsOn;
        m.FPS_NotSelected = fpsOff;
        m.Shadows_Btn = image(*settings, "Shadows");
        m.Shadows_Selected = shadowsOn;
        m.Shadows_NotSelected = shadowsOff;
        m.AntiAlias_Btn = image(*settings, "AntiAlias");
        m.AntiAlias_Selected = aaOn;
        m.AntiAlias_NotSelected = aaOff;
        m.LensFlares_Btn = image(*settings, "LensFlares");
        m.LensFlares_Selected = lensOn;
        m.LensFlares_NotSelected = lensOff;
        m.StoreDetailsUrl = kDetails;
        m.StoreDeveloperUrl = kDeveloper;
        m.PrivacyPolicyUrl = kPrivacy;
        // Has to come after the assignments above, or they would overwrite what the test changed.
        if (tweak) tweak(m);
        scene->addRoot(std::move(root));

        // The marks are taken after the scene is built but before it is adopted. Messages and
        // events of the menu's Start are therefore counted, and those from building the scene or
        // from an earlier start() are not.
        logMark = e.log().lines().size();
        timelineMark = e.timeline().events().size();
        e.scenes().adoptNow(std::move(scene));
        // One frame has to pass so that the menu's Start has run by the time start() returns and
        // the test can check its results at once.
        e.runFrames(1);
    }

    // Log lines written since the scene was adopted.
    std::vector<std::string> logSinceStart() {
        std::vector<std::string> out;
        const auto& lines = e.log().lines();
        for (size_t i = logMark; i < lines.size(); ++i) out.push_back(lines[i].text);
        return out;
    }
    // Matches whole lines, which suits the fixed messages "active" and "deactivate". Messages with
    // a value inside are counted with countLogContaining instead.
    int countLog(const std::string& text) {
        auto l = logSinceStart();
        return static_cast<int>(std::count(l.begin(), l.end(), text));
    }
    // Each line adds 0 or 1, so a line that holds the text twice still counts once.
    int countLogContaining(const std::string& part) {
        int n = 0;
        for (const auto& l : logSinceStart()) n += l.find(part) != std::string::npos;
        return n;
    }
    // Returns the texts of one kind of event since the latest start(), in the order they were
    // recorded.
    std::vector<std::string> events(TimelineEvent::Kind kind) {
        std::vector<std::string> out;
        const auto& ev = e.timeline().events();
        for (size_t i = timelineMark; i < ev.size(); ++i)
            if (ev[i].kind == kind) out.push_back(ev[i].text);
        return out;
    }
    // Counts by the exact event text, so other ad events don't disturb the number.
    int interstitials() {
        auto ads = events(TimelineEvent::Kind::Ad);
        return static_cast<int>(std::count(ads.begin(), ads.end(), "_ShowInterstitialAd"));
    }
    // The package is a service of the engine and not part of the scene, so a control mode set
    // before start() is still there when the menu starts.
    vehicle::VehiclePackage& package() { return e.service<vehicle::VehiclePackage>(); }
    // Unlike events(), this isn't cut at a mark: it holds the addresses opened since the engine
    // was created.
    const std::vector<std::string>& opened() { return e.application().openedUrls; }

    // Positions rather than iterators, because the log and the timeline keep growing after the
    // marks are taken.
    size_t logMark = 0, timelineMark = 0;
};

// ---------------------------------------------------------------------------
// Menu start

TEST_F(MainMenuTest, FirstStartAppliesTheDefaultsAndShowsTheHomeScreen) {
    // The store is empty here, so the expectations below describe what the menu makes of missing
    // keys.
    start();

    EXPECT_EQ(MainMenu::instance.get(), menu);
    EXPECT_FALSE(e.audio().pause());
    EXPECT_TRUE(menu->isAudio_On);
    EXPECT_EQ(menu->Audio_Btn->sprite, audioOn);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(menu->isMusic_On);
    EXPECT_EQ(menu->Music_Btn->sprite, musicOn);
    // A missing "Graphics" reads as 0, and stored 0 stands for Medium, which is quality level 3.
    EXPECT_EQ(e.quality().level, 3);
    EXPECT_EQ(menu->Medium->sprite, selected);
    EXPECT_EQ(menu->ControllsType_index, 0);
    EXPECT_EQ(menu->Controlls_Btn->sprite, arrows);
    // A missing "ControllsType" reads as 0, which means the arrows picture and touch screen
    // control.
    EXPECT_EQ(package().mobileController, vehicle::MobileController::TouchScreen);
    EXPECT_FALSE(menu->CanShowShadows);
    EXPECT_EQ(menu->Shadows_Btn->sprite, shadowsOff);
    EXPECT_EQ(e.quality().shadows, QualitySettings::ShadowMode::Disable);
    EXPECT_FALSE(menu->CanShowFPS);
    EXPECT_EQ(menu->FPS_Btn->sprite, fpsOff);
    EXPECT_FALSE(menu->CanShowAntiAlias);
    EXPECT_EQ(menu->AntiAlias_Btn->sprite, aaOff);
    EXPECT_FALSE(menu->CanShowLensFlares);
    EXPECT_EQ(menu->LensFlares_Btn->sprite, lensOff);

    EXPECT_TRUE(mainBG->activeSelf());
    EXPECT_FALSE(challanges->activeSelf());
    EXPECT_FALSE(parkingList->activeSelf());
    EXPECT_FALSE(stuntsList->activeSelf());
    EXPECT_FALSE(rateUs->activeSelf());
    // The menu logs "deactivate" when it opens on the home screen and "active" when it opens on
    // the challenges panel, so the two counts show which way Start went.
    EXPECT_EQ(countLog("deactivate"), 1);
    EXPECT_EQ(countLog("active"), 0);

    GameObject* shown = menu->CurrentVehicle.get();
    ASSERT_NE(shown, nullptr);
    // With nothing stored, the vehicle comes from DefaultVehicle and not from the first list
    // entry, which would be named "Car0".
    EXPECT_EQ(shown->name, "DefaultCar");
    EXPECT_TRUE(shown->activeInHierarchy());
    // Position and turn are those of VehiclePoint. They are compared with a small tolerance
    // because they pass through floating-point transforms.
    EXPECT_NEAR(shown->transform().position().x, 4.0f, 1e-5f);
    EXPECT_NEAR(shown->transform().position().z, -2.0f, 1e-5f);
    EXPECT_NEAR(shown->transform().eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(camera->target.get(), &shown->transform());
    EXPECT_EQ(camera->mode(), vehicle::CameraMode::Intro);

    // Starting writes nothing to the store.
    EXPECT_TRUE(prefs().dump().empty());
}

// The stored value is inverted: 1 means that the music is off and 0, or no value, that it is on.
// The display switches such as "ShowShadows" work the other way round.
TEST_F(MainMenuTest, MusicOffKeepsTheMenuMusicPausedAndShowsTheOffPicture) {
    prefs().SetInt(keys::Music, 1);
    start();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(menu->isMusic_On);
    EXPECT_EQ(menu->Music_Btn->sprite, musicOff);
    EXPECT_FALSE(e.audio().pause());  // only the music is off
}

// "Audio" is inverted like "Music", with 1 for off. Here the engine's whole audio is paused,
// whereas "Music" stops a single source.
TEST_F(MainMenuTest, SoundOffPausesAllAudioAtStart) {
    prefs().SetInt(keys::Audio, 1);
    start();
    EXPECT_TRUE(e.audio().pause());
    EXPECT_FALSE(menu->isAudio_On);
    EXPECT_EQ(menu->Audio_Btn->sprite, audioOff);
}

// The value 1 in "mmmain" asks for the challenges panel. The two mission lists stay closed, and
// the "active" message replaces "deactivate".
TEST_F(MainMenuTest, BackFromVehicleSelectionOpensOnTheChallengesPanel) {
    prefs().SetInt(keys::mmmain, 1);
    start();
    EXPECT_TRUE(challanges->activeSelf());
    EXPECT_FALSE(mainBG->activeSelf());
    EXPECT_FALSE(parkingList->activeSelf());
    EXPECT_FALSE(stuntsList->activeSelf());
    EXPECT_EQ(countLog("active"), 1);
    EXPECT_EQ(countLog("deactivate"), 0);
}

// A value the menu doesn't know is treated like 0, reported once with its key and number, and left
// in the store as it was.
TEST_F(MainMenuTest, AnUnknownMmmainValueOpensOnTheHomeScreen) {
    prefs().SetInt(keys::mmmain, 4);
    mainBG = nullptr;
    start();
    EXPECT_TRUE(menu->MainBGPanel->activeSelf());
    EXPECT_FALSE(challanges->activeSelf());
    EXPECT_EQ(countLogContaining("\"mmmain\" = 4"), 1);
    EXPECT_EQ(prefs().GetInt(keys::mmmain), 4);
}

// One row per way of reaching the menu. The prompt is expected when the player comes back from
// driving and hasn't rated yet.
struct RateUsCase {
    const char* name;
    bool rated;          // "CanShowRateUs" stored 1
    int comingBack;      // "RateUsPanel": 1 after driving, 0 after the garage
    bool prompt;
};

// Deriving from both classes gives the test the scene builder and GetParam(). The other
// parameterised fixtures in this file are made the same way.
class RateUsPrompt : public MainMenuTest, public ::testing::WithParamInterface<RateUsCase> {};

// In spite of its name, "CanShowRateUs" holding 1 means the rating is done and the prompt stays
// away. The home screen must be the exact opposite of the prompt, so the two are never up
// together.
TEST_P(RateUsPrompt, ReplacesTheHomeScreenOnlyAfterDrivingAndBeforeRating) {
    const RateUsCase& c = GetParam();
    // The key is left out rather than written as 0, so the unrated rows show that a missing key
    // counts as not rated.
    if (c.rated) prefs().SetInt(keys::CanShowRateUs, 1);
    prefs().SetInt(keys::RateUsPanel, c.comingBack);
    start();
    EXPECT_EQ(rateUs->activeSelf(), c.prompt);
    EXPECT_EQ(mainBG->activeSelf(), !c.prompt);
}

INSTANTIATE_TEST_SUITE_P(MainMenu, RateUsPrompt,
                         ::testing::Values(RateUsCase{"BackFromGameplay", false, 1, true},
                                           RateUsCase{"BackFromGarage", false, 0, false},
                                           RateUsCase{"AlreadyRated", true, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Later closes the prompt without storing an answer. As "RateUsPanel" also keeps its 1, the next
// menu start meets the same conditions and asks again.
TEST_F(MainMenuTest, RateUsLaterClosesThePromptAndItReturnsAfterTheNextDrive) {
    prefs().SetInt(keys::RateUsPanel, 1);
    start();
    ASSERT_TRUE(rateUs->activeSelf());
    menu->RateUs_Later();
    EXPECT_FALSE(rateUs->activeSelf());
    EXPECT_TRUE(mainBG->activeSelf());
    EXPECT_FALSE(prefs().HasKey(keys::CanShowRateUs));
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(sfx->playCount(), 1);

    start();  // back from the next drive; "RateUsPanel" is still 1
    EXPECT_TRUE(rateUs->activeSelf());
    EXPECT_FALSE(mainBG->activeSelf());
}

// Now stores the rating before the menu is built again. The second start() still finds
// "RateUsPanel" at 1, so it is the stored rating that keeps the prompt away.
TEST_F(MainMenuTest, RateUsNowOpensTheStorePageOnceAndThePromptNeverReturns) {
    prefs().SetInt(keys::RateUsPanel, 1);
    start();
    menu->RateUs_Now();
    EXPECT_FALSE(rateUs->activeSelf());
    EXPECT_TRUE(mainBG->activeSelf());
    EXPECT_EQ(prefs().GetInt(keys::CanShowRateUs), 1);
    std::string page = std::string(kDetails) + e.application().identifier;
    EXPECT_EQ(opened(), std::vector<std::string>{page});
    // The same address is expected in both records: the application's list of opened addresses and
    // the link events on the timeline.
    EXPECT_EQ(events(TimelineEvent::Kind::Link), std::vector<std::string>{page});

    start();
    EXPECT_FALSE(rateUs->activeSelf());
    EXPECT_TRUE(mainBG->activeSelf());
}

// The menu's screens are exclusive. Back from a drive that began at the
// vehicle selection ("mmmain" still 1), the prompt replaces the challenges
// panel, and Later leaves the home screen alone on screen.
TEST_F(MainMenuTest, ScreensAreExclusiveSoThePromptAfterADriveFromTheSelectionShowsAlone) {
    // Each of these two keys alone would pick a different opening screen; together they show which
    // one wins.
    prefs().SetInt(keys::mmmain, 1);
    prefs().SetInt(keys::RateUsPanel, 1);
    start();
    // Collects the names of the active panels in a fixed order. Comparing the complete list makes
    // the test fail for a panel too many as well as for a missing one.
    auto onScreen = [&] {
        std::vector<std::string> names;
        for (GameObject* s : {mainBG, challanges, modeSelection, parkingList, stuntsList, settings, rateUs, exitPanel})
            if (s->activeSelf()) names.push_back(s->name);
        return names;
    };
    EXPECT_EQ(onScreen(), std::vector<std::string>{"RateUsPanel"});
    menu->RateUs_Later();
    EXPECT_EQ(onScreen(), std::vector<std::string>{"MainBGPanel"});
    menu->SettingsBtn();
    EXPECT_EQ(onScreen(), std::vector<std::string>{"SettingsPanel"});
    // The back button returns to the home screen first, since that is where the exit button is
    // pressed.
    menu->Settings_BackBtn();
    menu->ExitBtn();
    EXPECT_EQ(onScreen(), std::vector<std::string>{"ExitPanel"});
}

// ---------------------------------------------------------------------------
// Stored values outside what the menu knows

TEST_F(MainMenuTest, TheSelectedCarIsShown) {
    // With three cars the valid numbers are 0 to 2, so this is the last entry of the list.
    prefs().SetInt(keys::SelectedCar, 2);
    start();
    ASSERT_NE(menu->CurrentVehicle.get(), nullptr);
    EXPECT_EQ(menu->CurrentVehicle->name, "Car2");
    EXPECT_EQ(camera->target.get(), &menu->CurrentVehicle->transform());
    EXPECT_EQ(countLogContaining("SelectedCar"), 0);
}

// The parameter is a stored car number that has no entry in the vehicle list.
class UnknownSelectedCar : public MainMenuTest, public ::testing::WithParamInterface<int> {};

// The fallback changes what is shown but not what is stored, so the player's number survives the
// visit. The message has to name both the key and the value.
TEST_P(UnknownSelectedCar, ShowsTheDefaultVehicleKeepsTheKeyAndLogsOnce) {
    prefs().SetInt(keys::SelectedCar, GetParam());
    start();
    ASSERT_NE(menu->CurrentVehicle.get(), nullptr);
    EXPECT_EQ(menu->CurrentVehicle->name, "DefaultCar");
    EXPECT_EQ(camera->target.get(), &menu->CurrentVehicle->transform());
    EXPECT_EQ(prefs().GetInt(keys::SelectedCar), GetParam());
    EXPECT_EQ(countLogContaining("\"SelectedCar\" = " + std::to_string(GetParam())), 1);
}

// The list has three cars, so 3 is the first number past its end; 40 lies far beyond and -1 lies
// before it.
INSTANTIATE_TEST_SUITE_P(MainMenu, UnknownSelectedCar, ::testing::Values(3, 40, -1));

// Index 1 is within the list here, but its entry is empty. The menu has to treat that like a
// number out of range, with the same message and the same fallback.
TEST_F(MainMenuTest, AnEmptyEntryOfTheVehicleListFallsBackToTheDefault) {
    prefs().SetInt(keys::SelectedCar, 1);
    tweak = [](MainMenu& m) { m.Vehicles[1] = nullptr; };
    start();
    EXPECT_EQ(menu->CurrentVehicle->name, "DefaultCar");
    EXPECT_EQ(countLogContaining("\"SelectedCar\" = 1"), 1);
}

// The camera is optional: the vehicle is created all the same, and the missing camera shows up as
// one log message.
TEST_F(MainMenuTest, WithoutACameraTheVehicleIsStillShownAndTheGapLogged) {
    withCamera = false;
    start();
    ASSERT_NE(menu->CurrentVehicle.get(), nullptr);
    EXPECT_EQ(countLogContaining("no driving camera"), 1);
}

// The vehicle list still holds three cars, but with no car stored the menu wants the default and
// doesn't pick a list entry in its place. The extra frames check that the menu also runs on
// without a vehicle.
TEST_F(MainMenuTest, WithoutAnyVehicleTemplateNothingIsShownAndTheMenuWorks) {
    tweak = [](MainMenu& m) { m.DefaultVehicle = nullptr; };
    start();
    EXPECT_EQ(menu->CurrentVehicle.get(), nullptr);
    EXPECT_EQ(countLogContaining("no DefaultVehicle"), 1);
    EXPECT_TRUE(mainBG->activeSelf());
    e.runFrames(2);
}

// The pair holds the stored number first and the expected quality level second.
class StoredGraphics : public MainMenuTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(StoredGraphics, SelectsItsQualityLevelAndMarksOnlyItsButton) {
    auto [stored, quality] = GetParam();
    prefs().SetInt(keys::Graphics, stored);
    // No row expects level 0, so a match afterwards can't be left over from before the start.
    e.quality().level = 0;
    start();
    EXPECT_EQ(e.quality().level, quality);
    std::vector<Image*> buttons = {menu->Low.get(), menu->Medium.get(), menu->High.get(), menu->Ultra.get()};
    int marked = 0;
    // Counting first rules out two marked buttons; the check that follows then tells whether it is
    // the right one.
    for (Image* b : buttons) marked += b->sprite == selected;
    EXPECT_EQ(marked, 1);
    // Turns the quality level back into its button: 2 is Low, 3 Medium, 4 High and 5 Ultra.
    Image* expected = quality == 2 ? menu->Low.get() : quality == 3 ? menu->Medium.get()
                    : quality == 4 ? menu->High.get() : menu->Ultra.get();
    EXPECT_EQ(expected->sprite, selected);
    EXPECT_EQ(countLogContaining("\"Graphics\""), 0);
}

// Stored value → quality level: 0 is Medium, not Low.
INSTANTIATE_TEST_SUITE_P(MainMenu, StoredGraphics,
                         ::testing::Values(std::pair{0, 3}, std::pair{1, 2}, std::pair{2, 4}, std::pair{3, 5}));

TEST_F(MainMenuTest, AnUnknownStoredGraphicsLevelChangesNothingAndLogsOnce) {
    prefs().SetInt(keys::Graphics, 9);
    // Level 1 lies outside the levels 2 to 5 that the menu sets, so a change by the menu would be
    // noticed.
    e.quality().level = 1;
    start();
    EXPECT_EQ(e.quality().level, 1);
    // The pictures are still null, not NotSelected: with an unknown level the menu doesn't touch
    // the buttons at all.
    for (Image* b : {menu->Low.get(), menu->Medium.get(), menu->High.get(), menu->Ultra.get()})
        EXPECT_EQ(b->sprite, nullptr);
    EXPECT_EQ(countLogContaining("\"Graphics\" = 9"), 1);
    EXPECT_EQ(prefs().GetInt(keys::Graphics), 9);
}

// Button operations as plain functions: the parameter tables hold these
// instead of member-function pointers, which g++ 12's sanitizer misreads.
template <void (MainMenu::*Op)()>
void pressOp(MainMenu& m) {
    (m.*Op)();
}

// The picture is a pointer to member because the table is built before any fixture exists. The
// test resolves it on its own fixture with this->*c.picture.
struct ControlsCase {
    int stored;
    vehicle::MobileController mode;
    Sprite* MainMenuTest::*picture;
};

class StoredControls : public MainMenuTest, public ::testing::WithParamInterface<ControlsCase> {};

// Three places have to agree on one stored number: the index that the next press continues from,
// the picture on the button, and the mode in the vehicle package.
TEST_P(StoredControls, SetTheButtonTheIndexAndThePackageMode) {
    const ControlsCase& c = GetParam();
    prefs().SetInt(keys::ControllsType, c.stored);
    start();
    EXPECT_EQ(menu->ControllsType_index, c.stored);
    EXPECT_EQ(menu->Controlls_Btn->sprite, this->*c.picture);
    EXPECT_EQ(package().mobileController, c.mode);
}

INSTANTIATE_TEST_SUITE_P(MainMenu, StoredControls,
                         ::testing::Values(ControlsCase{0, vehicle::MobileController::TouchScreen, &MainMenuTest::arrows},
                                           ControlsCase{1, vehicle::MobileController::SteeringWheel, &MainMenuTest::steering},
                                           ControlsCase{2, vehicle::MobileController::Gyro, &MainMenuTest::tilt}));

TEST_F(MainMenuTest, AnUnknownStoredControlTypeChangesNothingAndLogsOnce) {
    prefs().SetInt(keys::ControllsType, -3);
    package().SetMobileController(vehicle::MobileController::Gyro);  // chosen earlier in the run
    start();
    EXPECT_EQ(package().mobileController, vehicle::MobileController::Gyro);
    // The index keeps its initial 0 rather than taking over the unknown number.
    EXPECT_EQ(menu->ControllsType_index, 0);
    EXPECT_EQ(menu->Controlls_Btn->sprite, nullptr);
    EXPECT_EQ(countLogContaining("\"ControllsType\" = -3"), 1);
    EXPECT_EQ(prefs().GetInt(keys::ControllsType), -3);
}

// These switches store 1 for on. Of the four, the shadows switch is also checked against the
// engine's quality settings here.
TEST_F(MainMenuTest, StoredSwitchesAreShownAtStart) {
    prefs().SetInt(keys::ShowShadows, 1);
    prefs().SetInt(keys::ShowFPS, 1);
    prefs().SetInt(keys::ShowAntiAlias, 1);
    prefs().SetInt(keys::ShowLensFlares, 2);  // not 0 counts as on
    start();
    EXPECT_TRUE(menu->CanShowShadows);
    EXPECT_EQ(menu->Shadows_Btn->sprite, shadowsOn);
    EXPECT_EQ(e.quality().shadows, QualitySettings::ShadowMode::All);
    EXPECT_TRUE(menu->CanShowFPS);
    EXPECT_EQ(menu->FPS_Btn->sprite, fpsOn);
    EXPECT_TRUE(menu->CanShowAntiAlias);
    EXPECT_EQ(menu->AntiAlias_Btn->sprite, aaOn);
    EXPECT_TRUE(menu->CanShowLensFlares);
    EXPECT_EQ(menu->LensFlares_Btn->sprite, lensOn);
}

// The texts are refreshed frame by frame from the store, so a change made while the menu is open
// appears without a new start. A negative total is shown as 0 but isn't corrected in the store.
TEST_F(MainMenuTest, TotalsFollowTheStoreEveryFrameAndANegativeOneShowsAsZeroLoggedOnce) {
    prefs().SetInt(keys::TotalCash, 1500);
    start();
    EXPECT_EQ(menu->Cash_Text->text, "1500");
    EXPECT_EQ(menu->Diamond_Text->text, "0");
    prefs().SetInt(keys::TotalCash, -250);
    prefs().SetInt(keys::TotalDiamond, 7);
    // Taken after the start, so only messages caused by the new values are counted below.
    size_t linesBefore = e.log().lines().size();
    // Several frames are needed to show that the warning isn't repeated each time the text is
    // refreshed.
    e.runFrames(3);
    EXPECT_EQ(menu->Cash_Text->text, "0");
    EXPECT_EQ(menu->Diamond_Text->text, "7");
    EXPECT_EQ(prefs().GetInt(keys::TotalCash), -250);  // the store is left alone
    size_t warnings = 0;
    for (size_t i = linesBefore; i < e.log().lines().size(); ++i)
        if (e.log().lines()[i].text.find("TotalCash = -250") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);
}

// ---------------------------------------------------------------------------
// World selection

class SelectModeWorld : public MainMenuTest, public ::testing::WithParamInterface<int> {};

// One key is set to 1 and the other four are written as 0. For choice 3, Airport holds 1 while
// City, Offroad, SeaPort and StuntsArena hold 0.
TEST_P(SelectModeWorld, StoresTheChosenWorldOneHotAndHighlightsIt) {
    start();
    const int chosen = GetParam();
    menu->SelectMode(chosen);
    EXPECT_TRUE(gotoBtn->activeSelf());
    for (int w = 0; w < 5; ++w) {
        EXPECT_EQ(prefs().GetInt(kWorlds[w]), w == chosen ? 1 : 0) << kWorlds[w];
        // GetInt also gives 0 for a missing key, so this check is what proves that the zeros were
        // really written.
        EXPECT_TRUE(prefs().HasKey(kWorlds[w]));
        EXPECT_EQ(highlights[w]->activeSelf(), w == chosen) << w;
    }
    EXPECT_EQ(sfx->playCount(), 1);
}

// The end of Range isn't included, so this yields 0 to 4, one for each world.
INSTANTIATE_TEST_SUITE_P(MainMenu, SelectModeWorld, ::testing::Range(0, 5));

// A second choice has to undo the first, both in the store and on screen, or two worlds would
// count as chosen.
TEST_F(MainMenuTest, SelectModeTwoStoresSeaPortAndClearsTheOthers) {
    start();
    menu->SelectMode(0);
    menu->SelectMode(2);
    EXPECT_EQ(prefs().GetInt(keys::SeaPort), 1);
    for (auto k : {keys::City, keys::Offroad, keys::Airport, keys::StuntsArena}) EXPECT_EQ(prefs().GetInt(k), 0);
    EXPECT_FALSE(highlights[0]->activeSelf());
    EXPECT_TRUE(highlights[2]->activeSelf());
}

class SelectModeOutOfRange : public MainMenuTest, public ::testing::WithParamInterface<int> {};

// With an invalid number the keys aren't even written as 0, so an earlier choice of world isn't
// cleared by it.
TEST_P(SelectModeOutOfRange, StoresNothingHighlightsNothingAndLogsOnce) {
    start();
    menu->SelectMode(GetParam());
    for (const char* w : kWorlds) EXPECT_FALSE(prefs().HasKey(w)) << w;
    for (GameObject* h : highlights) EXPECT_FALSE(h->activeSelf());
    EXPECT_EQ(countLogContaining("SelectMode(" + std::to_string(GetParam()) + ")"), 1);
    e.runFrames(2);  // and the menu goes on
}

// Five is the first number past both the worlds and the default five highlights; -1 covers the
// other end.
INSTANTIATE_TEST_SUITE_P(MainMenu, SelectModeOutOfRange, ::testing::Values(7, 5, -1));

// Storing the world doesn't depend on the highlight list. Index 3 is past the two highlights, so
// Airport is stored and neither object lights up.
TEST_F(MainMenuTest, SelectModeStoresTheWorldEvenWhenTheSceneHasFewerHighlights) {
    highlightCount = 2;
    start();
    menu->SelectMode(3);
    EXPECT_EQ(prefs().GetInt(keys::Airport), 1);
    for (GameObject* h : highlights) EXPECT_FALSE(h->activeSelf());
}

// The counterpart case: eight highlights make 7 a valid list index, yet there are only five worlds
// to store. The same number is rejected when the scene has five highlights.
TEST_F(MainMenuTest, AHighlightBeyondTheWorldsLightsUpButStoresNoWorld) {
    highlightCount = 8;
    start();
    menu->SelectMode(7);
    EXPECT_TRUE(highlights[7]->activeSelf());
    for (const char* w : kWorlds) EXPECT_FALSE(prefs().HasKey(w));
}

// The flag is stored as 1 or 0, and this operation plays no button sound.
TEST_F(MainMenuTest, CheckParkingStoresTheMode) {
    start();
    menu->CheckParking(true);
    EXPECT_EQ(prefs().GetInt(keys::EnableParking), 1);
    menu->CheckParking(false);
    EXPECT_EQ(prefs().GetInt(keys::EnableParking), 0);
    EXPECT_EQ(sfx->playCount(), 0);
}

// ---------------------------------------------------------------------------
// Leaving the menu

struct LeaveCase {
    const char* name;
    // A plain function that presses the button on a given menu; the rows fill it with pressOp.
    void (*press)(MainMenu&);
    const char* scene;
};

class LeaveWithInterstitial : public MainMenuTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveWithInterstitial, RequestsTheInterstitialBeforeTheButtonSoundThenLoads) {
    start();
    e.runFrames(1);  // the loading screen has started
    // Starts at -1 so that a missing request can be told apart from a request made before any
    // sound, which gives 0.
    int soundsAtRequest = -1;
    engine::AudioSource* s = sfx;
    // The sink sees each event as it is recorded, so it can note how many sounds had been played
    // at the moment of the request. Looking at the two totals afterwards wouldn't reveal the
    // order.
    e.timeline().addSink([&](const TimelineEvent& ev) {
        if (ev.kind == TimelineEvent::Kind::Ad && ev.text == "_ShowInterstitialAd") soundsAtRequest = s->playCount();
    });
    GetParam().press(*menu);
    EXPECT_EQ(soundsAtRequest, 0);
    EXPECT_EQ(sfx->playCount(), 1);
    EXPECT_EQ(interstitials(), 1);
    EXPECT_EQ(loading->SceneName, GetParam().scene);
    EXPECT_TRUE(loading->LoadingPanel->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(MainMenu, LeaveWithInterstitial,
                         ::testing::Values(LeaveCase{"GoToGameplay", pressOp<&MainMenu::GoToGameplay>, "Gameplay"},
                                           LeaveCase{"GarageBtn", pressOp<&MainMenu::GarageBtn>, "Garage"}),
                         [](const auto& info) { return std::string(info.param.name); });

// PlayBtn and GarageBtn lead to the same scene, but only GarageBtn asks for an interstitial.
TEST_F(MainMenuTest, PlayHidesTheHomeScreenAndLoadsTheGarageWithoutAnInterstitial) {
    start();
    e.runFrames(1);
    menu->PlayBtn();
    EXPECT_FALSE(mainBG->activeSelf());
    EXPECT_EQ(loading->SceneName, "Garage");
    EXPECT_EQ(interstitials(), 0);
    EXPECT_EQ(sfx->playCount(), 1);
}

// The menu starts with "mmmain" at 1, so the 0 found afterwards must have been written by the
// operation. HasKey confirms that it is stored and not merely missing. There is no button sound
// here.
TEST_F(MainMenuTest, GotoGameplayLeavesForTheNamedSceneAndOpensTheNextMenuOnTheHomeScreen) {
    prefs().SetInt(keys::mmmain, 1);
    start();
    e.runFrames(1);
    menu->Goto_Gameplay("Gameplay_City");
    EXPECT_EQ(prefs().GetInt(keys::mmmain), 0);
    EXPECT_TRUE(prefs().HasKey(keys::mmmain));
    EXPECT_EQ(interstitials(), 1);
    EXPECT_EQ(menu->scenename, "Gameplay_City");
    EXPECT_EQ(loading->SceneName, "Gameplay_City");
    EXPECT_EQ(sfx->playCount(), 0);
}

TEST_F(MainMenuTest, WithoutALoadingScreenLeavingLogsAndTheMenuGoesOn) {
    start();  // LoadingManager starts in this frame too, but the test drops it
    e.Destroy(loading->gameObject());
    // The frame lets the destruction take effect; the assertion after it makes sure that the case
    // really has no loading screen before the button is pressed.
    e.runFrames(1);
    ASSERT_EQ(carsim::LoadingManager::instance.get(), nullptr);
    menu->GoToGameplay();
    EXPECT_EQ(countLogContaining("cannot load 'Gameplay'"), 1);
    e.runFrames(2);
    EXPECT_TRUE(mainBG->activeSelf());
}

TEST_F(MainMenuTest, ModeSelectionBackReturnsHomeAndForgetsTheChallengesPanel) {
    prefs().SetInt(keys::mmmain, 1);
    start();
    // A menu start leaves this panel hidden, so the test opens it by hand to have something to go
    // back from.
    modeSelection->SetActive(true);
    // The start with "mmmain" at 1 logs "active" instead, so the count is compared with its value
    // before the press rather than with a fixed number.
    int before = countLog("deactivate");
    menu->ModeSelection_Back();
    EXPECT_EQ(prefs().GetInt(keys::mmmain), 0);
    EXPECT_EQ(countLog("deactivate"), before + 1);
    EXPECT_FALSE(modeSelection->activeSelf());
    EXPECT_TRUE(mainBG->activeSelf());
    EXPECT_EQ(sfx->playCount(), 1);
}

TEST_F(MainMenuTest, ExitYesPausesAllAudioAndQuits) {
    start();
    menu->ExitBtn();
    menu->ExitBtn_Yes();
    EXPECT_TRUE(e.audio().pause());
    EXPECT_TRUE(e.application().quitRequested);
    // One sound for the exit button and one for the confirmation.
    EXPECT_EQ(sfx->playCount(), 2);
}

// The panels are pointers to members, since the objects only exist once start() has built a scene.
struct PanelCase {
    const char* name;
    void (*press)(MainMenu&);
    GameObject* MainMenuTest::*shown;
    GameObject* MainMenuTest::*hidden;
};

class PanelSwitch : public MainMenuTest, public ::testing::WithParamInterface<PanelCase> {};

// Both panels are first put into the opposite of the expected state. Without that,
// Settings_BackBtn would pass without doing anything, because the home screen is already open
// after a start.
TEST_P(PanelSwitch, ShowsOnePanelHidesTheOtherWithTheButtonSound) {
    start();
    const PanelCase& c = GetParam();
    (this->*c.hidden)->SetActive(true);
    (this->*c.shown)->SetActive(false);
    c.press(*menu);
    EXPECT_TRUE((this->*c.shown)->activeSelf());
    EXPECT_FALSE((this->*c.hidden)->activeSelf());
    EXPECT_EQ(sfx->playCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    MainMenu, PanelSwitch,
    ::testing::Values(PanelCase{"SettingsBtn", pressOp<&MainMenu::SettingsBtn>, &MainMenuTest::settings, &MainMenuTest::mainBG},
                      PanelCase{"Settings_BackBtn", pressOp<&MainMenu::Settings_BackBtn>, &MainMenuTest::mainBG, &MainMenuTest::settings},
                      PanelCase{"ExitBtn", pressOp<&MainMenu::ExitBtn>, &MainMenuTest::exitPanel, &MainMenuTest::mainBG},
                      PanelCase{"ExitBtn_No", pressOp<&MainMenu::ExitBtn_No>, &MainMenuTest::mainBG, &MainMenuTest::exitPanel}),
    [](const auto& info) { return std::string(info.param.name); });

// The order matters in both comparisons: the privacy address was pressed first, the developer
// address second.
TEST_F(MainMenuTest, LinksOpenTheirAddressesAndAreNotedOnTheTimeline) {
    start();
    menu->PrivacyPolicy_Btn();
    EXPECT_EQ(sfx->playCount(), 1);
    menu->moregamesbtn();
    EXPECT_EQ(sfx->playCount(), 1);  // no button sound for more games
    EXPECT_EQ(opened(), (std::vector<std::string>{kPrivacy, kDeveloper}));
    EXPECT_EQ(events(TimelineEvent::Kind::Link), (std::vector<std::string>{kPrivacy, kDeveloper}));
}

// An empty address and one with a space in it are both refused, each with its own message. With an
// empty store address RateUs_Now doesn't open the bare application identifier either.
TEST_F(MainMenuTest, AMissingOrMalformedAddressOpensNothingAndLogs) {
    start();
    // The addresses are changed after the start, so the menu has to read them when a button is
    // pressed.
    menu->PrivacyPolicyUrl = "";
    menu->StoreDeveloperUrl = "https://x.example/a b";
    menu->StoreDetailsUrl = "";
    menu->PrivacyPolicy_Btn();
    menu->moregamesbtn();
    menu->RateUs_Now();
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(events(TimelineEvent::Kind::Link).empty());
    EXPECT_EQ(countLogContaining("nothing opened"), 3);
    EXPECT_EQ(prefs().GetInt(keys::CanShowRateUs), 1);  // the rating itself still counts
}

// The empty store and the unchanged home screen show that the press has no lasting effect.
TEST_F(MainMenuTest, DailyRewardButtonOnlyPlaysTheSound) {
    start();
    menu->DailyRewardBtn();
    EXPECT_EQ(sfx->playCount(), 1);
    EXPECT_TRUE(mainBG->activeSelf());
    EXPECT_TRUE(prefs().dump().empty());
}

// ---------------------------------------------------------------------------
// Settings

TEST_F(MainMenuTest, SoundButtonPausesAndResumesAllAudio) {
    // The menu starts with sound on, so the first press switches it off and stores 1, and the
    // second returns to 0.
    start();
    menu->AudioBtn();
    EXPECT_TRUE(e.audio().pause());
    EXPECT_EQ(prefs().GetInt(keys::Audio), 1);
    EXPECT_EQ(menu->Audio_Btn->sprite, audioOff);
    EXPECT_FALSE(menu->isAudio_On);
    menu->AudioBtn();
    EXPECT_FALSE(e.audio().pause());
    EXPECT_EQ(prefs().GetInt(keys::Audio), 0);
    EXPECT_EQ(menu->Audio_Btn->sprite, audioOn);
    EXPECT_TRUE(menu->isAudio_On);
}

// The stored value, the picture and the playing source have to change together with each press; 1
// again means off.
TEST_F(MainMenuTest, MusicButtonPausesAndPlaysTheMenuMusic) {
    start();
    menu->MusicBtn();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(prefs().GetInt(keys::Music), 1);
    EXPECT_EQ(menu->Music_Btn->sprite, musicOff);
    menu->MusicBtn();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(prefs().GetInt(keys::Music), 0);
    EXPECT_EQ(menu->Music_Btn->sprite, musicOn);
}

// Each press moves one step on from the current index and wraps after 2. From the initial 0 this
// stores 1, 2 and 0 again, which brings back the arrows.
TEST_F(MainMenuTest, ControlsButtonThreeTimesCyclesBackStoringOneTwoZero) {
    start();
    struct Step {
        int stored;
        Sprite* picture;
        vehicle::MobileController mode;
    };
    const Step steps[] = {{1, steering, vehicle::MobileController::SteeringWheel},
                          {2, tilt, vehicle::MobileController::Gyro},
                          {0, arrows, vehicle::MobileController::TouchScreen}};
    for (const Step& s : steps) {
        menu->ControllsType();
        EXPECT_EQ(prefs().GetInt(keys::ControllsType), s.stored);
        EXPECT_EQ(menu->ControllsType_index, s.stored);
        EXPECT_EQ(menu->Controlls_Btn->sprite, s.picture);
        EXPECT_EQ(package().mobileController, s.mode);
    }
    EXPECT_EQ(sfx->playCount(), 3);
}

// Describes one on/off setting by its press function, store key, flag, two pictures and button.
// The flag and button are members of the menu, the pictures members of the fixture, so the test
// applies each to its own object.
struct SwitchCase {
    const char* name;
    void (*press)(MainMenu&);
    engine::PrefKey key;
    bool MainMenu::*flag;
    Sprite* MainMenuTest::*on;
    Sprite* MainMenuTest::*off;
    engine::Ref<Image> MainMenu::*button;
};

class SettingSwitch : public MainMenuTest, public ::testing::WithParamInterface<SwitchCase> {};

// Starting from an empty store the switch is off, so the first press must store 1 and the second
// 0. Going through both directions checks both pictures.
TEST_P(SettingSwitch, TogglesTheStoredFlagAndThePicture) {
    const SwitchCase& c = GetParam();
    start();
    c.press(*menu);
    EXPECT_EQ(prefs().GetInt(c.key), 1);
    EXPECT_TRUE(menu->*c.flag);
    EXPECT_EQ((menu->*c.button)->sprite, this->*c.on);
    c.press(*menu);
    EXPECT_EQ(prefs().GetInt(c.key), 0);
    EXPECT_FALSE(menu->*c.flag);
    EXPECT_EQ((menu->*c.button)->sprite, this->*c.off);
    EXPECT_EQ(sfx->playCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    MainMenu, SettingSwitch,
    ::testing::Values(SwitchCase{"Shadows", pressOp<&MainMenu::ShowShadows>, keys::ShowShadows, &MainMenu::CanShowShadows,
                                 &MainMenuTest::shadowsOn, &MainMenuTest::shadowsOff, &MainMenu::Shadows_Btn},
                      SwitchCase{"AntiAlias", pressOp<&MainMenu::ShowAntiAliansing>, keys::ShowAntiAlias,
                                 &MainMenu::CanShowAntiAlias, &MainMenuTest::aaOn, &MainMenuTest::aaOff, &MainMenu::AntiAlias_Btn},
                      SwitchCase{"LensFlares", pressOp<&MainMenu::ShowLensFlares>, keys::ShowLensFlares,
                                 &MainMenu::CanShowLensFlares, &MainMenuTest::lensOn, &MainMenuTest::lensOff,
                                 &MainMenu::LensFlares_Btn},
                      SwitchCase{"FPS", pressOp<&MainMenu::ShowFPS>, keys::ShowFPS, &MainMenu::CanShowFPS, &MainMenuTest::fpsOn,
                                 &MainMenuTest::fpsOff, &MainMenu::FPS_Btn}),
    [](const auto& info) { return std::string(info.param.name); });

// The other switches only keep a flag here. Shadows are turned on first so that an unwanted reset
// by the following presses would show.
TEST_F(MainMenuTest, OnlyTheShadowsSwitchChangesRendering) {
    start();
    menu->ShowShadows();
    EXPECT_EQ(e.quality().shadows, QualitySettings::ShadowMode::All);
    menu->ShowAntiAliansing();
    menu->ShowLensFlares();
    EXPECT_EQ(e.quality().shadows, QualitySettings::ShadowMode::All);
    EXPECT_EQ(e.quality().level, 3);
    menu->ShowShadows();
    EXPECT_EQ(e.quality().shadows, QualitySettings::ShadowMode::Disable);
}

// "stored" is the number kept under "Graphics" and "quality" the engine's level. The two scales
// differ: Low is stored as 1 for level 2, while Medium is stored as 0 for level 3.
struct GraphicsCase {
    const char* name;
    void (*press)(MainMenu&);
    int stored;
    int quality;
    engine::Ref<Image> MainMenu::*button;
};

class GraphicsButton : public MainMenuTest, public ::testing::WithParamInterface<GraphicsCase> {};

TEST_P(GraphicsButton, StoresTheLevelSetsTheQualityAndMarksOnlyItself) {
    const GraphicsCase& c = GetParam();
    prefs().SetInt(keys::Graphics, 3);  // start on Ultra, so every button changes something
    start();
    c.press(*menu);
    EXPECT_EQ(prefs().GetInt(keys::Graphics), c.stored);
    EXPECT_EQ(e.quality().level, c.quality);
    // Walks over pointers to members so that each button can be compared with the row's own. The
    // other three must carry the NotSelected picture, not an empty one.
    for (auto b : {&MainMenu::Low, &MainMenu::Medium, &MainMenu::High, &MainMenu::Ultra})
        EXPECT_EQ((menu->*b)->sprite, b == c.button ? selected : notSelected);
    EXPECT_EQ(sfx->playCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(MainMenu, GraphicsButton,
                         ::testing::Values(GraphicsCase{"Low", pressOp<&MainMenu::Low_Graphics>, 1, 2, &MainMenu::Low},
                                           GraphicsCase{"Medium", pressOp<&MainMenu::Medium_Graphics>, 0, 3, &MainMenu::Medium},
                                           GraphicsCase{"High", pressOp<&MainMenu::High_Graphics>, 2, 4, &MainMenu::High},
                                           GraphicsCase{"Ultra", pressOp<&MainMenu::Ultra_Graphics>, 3, 5, &MainMenu::Ultra}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first menu stores the choices and the second has to bring them back from the store alone:
// High is stored as 2 and gives level 4, one press of the controls button stores 1 and gives the
// steering wheel.
TEST_F(MainMenuTest, SettingsChosenInTheMenuAreAppliedAgainAtTheNextMenuStart) {
    start();
    menu->High_Graphics();
    menu->ControllsType();
    menu->ShowShadows();
    menu->MusicBtn();
    // The live values are spoiled before the second start, otherwise they would still be right
    // without the menu applying anything.
    e.quality().level = 0;
    package().SetMobileController(vehicle::MobileController::TouchScreen);
    start();
    EXPECT_EQ(e.quality().level, 4);
    EXPECT_EQ(menu->High->sprite, selected);
    EXPECT_EQ(package().mobileController, vehicle::MobileController::SteeringWheel);
    EXPECT_TRUE(menu->CanShowShadows);
    EXPECT_FALSE(menu->isMusic_On);
}

// ---------------------------------------------------------------------------
// Binding contract with the scene data

TEST(MainMenuBindings, EveryButtonOperationIsDeclaredWithItsArgument) {
    // Scene data binds buttons to operations by name, so a renamed operation or a changed argument
    // kind would break those bindings without a compile error.
    const engine::ClassInfo& ci = MainMenu::staticClass();
    const std::pair<const char*, engine::ArgKind> ops[] = {
        {"SettingsBtn", engine::ArgKind::None},       {"Settings_BackBtn", engine::ArgKind::None},
        {"ExitBtn", engine::ArgKind::None},           {"ExitBtn_No", engine::ArgKind::None},
        {"ExitBtn_Yes", engine::ArgKind::None},       {"RateUs_Now", engine::ArgKind::None},
        {"RateUs_Later", engine::ArgKind::None},      {"PrivacyPolicy_Btn", engine::ArgKind::None},
        {"moregamesbtn", engine::ArgKind::None},      {"DailyRewardBtn", engine::ArgKind::None},
        {"PlayBtn", engine::ArgKind::None},           {"GarageBtn", engine::ArgKind::None},
        {"SelectMode", engine::ArgKind::Int},         {"GoToGameplay", engine::ArgKind::None},
        {"ModeSelection_Back", engine::ArgKind::None}, {"Goto_Gameplay", engine::ArgKind::String},
        {"CheckParking", engine::ArgKind::Bool},      {"AudioBtn", engine::ArgKind::None},
        {"MusicBtn", engine::ArgKind::None},          {"ControllsType", engine::ArgKind::None},
        {"ShowShadows", engine::ArgKind::None},       {"ShowAntiAliansing", engine::ArgKind::None},
        {"ShowLensFlares", engine::ArgKind::None},    {"ShowFPS", engine::ArgKind::None},
        {"Low_Graphics", engine::ArgKind::None},      {"Medium_Graphics", engine::ArgKind::None},
        {"High_Graphics", engine::ArgKind::None},     {"Ultra_Graphics", engine::ArgKind::None},
    };
    for (const auto& [name, arg] : ops) {
        const engine::OpInfo* op = ci.op(name);
        // Stops at a missing operation, because the next line reads through the pointer.
        ASSERT_NE(op, nullptr) << name;
        EXPECT_EQ(op->arg, arg) << name;
    }
    // Each name above was found, so equal counts mean that the class declares no further
    // operation.
    EXPECT_EQ(ci.ops.size(), std::size(ops));  // the scene-start steps are not for buttons
}

// The menu template of data/templates: it loads, its buttons reach the
// controller through their bindings, and its links are scene data.
class MainMenuTemplate : public ::testing::Test {
protected:
    // Static because the engine member is initialised from its result, before the fixture is fully
    // constructed.
    static engine::EngineOptions options() {
        engine::EngineOptions o;
        o.game = carsim::gameManifest();
        o.dataDir = CARSIM_SOURCE_DATA_DIR;
        return o;
    }
    // Creating the engine with the data directory also loads the templates: LoadsWithoutErrors
    // finds the menu template without having built a scene.
    engine::Engine e{options()};

    // `menuObject` is the scene's entry for the menu tree.
    GameObject* start(const std::string& menuObject = R"({"name": "MainMenuUI", "from": "MainMenuUI"})") {
        std::vector<std::string> errors;
        // The passed text is pasted in as the last element of "objects", after a comma. It has to
        // be one complete JSON object, and it needs the name "MainMenuUI" because the tree is
        // looked up by that name at the end.
        auto scene = engine::SceneLoader(e).parse("MainMenu", R"({
            "scene": "MainMenu",
            "objects": [
              {"name": "Ads", "components": [{"type": "AdsManager", "adLoadingBG": "AdLoading"}]},
              {"name": "AdLoading", "active": false, "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
              {"name": "Loading", "components": [{"type": "LoadingManager", "LoadingPanel": "Loading/Panel",
                                                   "sliderBar": "Loading/Panel/Bar"}],
               "children": [{"name": "Panel", "active": false, "panel": true,
                             "children": [{"name": "Bar", "active": false, "components": [{"type": "Slider"}]}]}]},
              {"name": "Camera", "components": [{"type": "DrivingCamera"}]},
              )" + menuObject + R"(
            ]})", "menu_test.json", errors);
        // Each parse message becomes a test failure of its own, even when a scene is still
        // returned.
        for (const auto& err : errors) ADD_FAILURE() << err;
        // Callers assert that the result isn't null, so a scene that can't be parsed ends the test
        // there.
        if (!scene) return nullptr;
        e.scenes().adoptNow(std::move(scene));
        e.runFrames(1);
        return e.Find("MainMenuUI");
    }
    // A failed ASSERT leaves only this helper and not the test that called it. The object at the
    // path needs a Button component.
    void click(GameObject* root, const char* path) {
        GameObject* b = root->find(path);
        ASSERT_NE(b, nullptr) << path;
        b->GetComponent<engine::Button>()->Click();
    }
};

TEST_F(MainMenuTemplate, LoadsWithoutErrors) {
    ASSERT_NE(e.templates().find("MainMenuUI"), nullptr);
    // A message that names the template's file would point to trouble while reading it, so none
    // may appear in the log.
    for (const auto& l : e.log().lines())
        EXPECT_EQ(l.text.find("main_menu.json"), std::string::npos) << l.text;
}

TEST_F(MainMenuTemplate, ButtonsDriveTheMenu) {
    GameObject* ui = start();
    ASSERT_NE(ui, nullptr);
    // The controller sits on the root of the template, and it must be the same one that registered
    // itself as the instance.
    MainMenu* menu = ui->GetComponent<MainMenu>();
    ASSERT_EQ(MainMenu::instance.get(), menu);
    EXPECT_TRUE(ui->find("Canvas/MainBGPanel")->activeSelf());

    click(ui, "Canvas/MainBGPanel/SettingsBtn");
    EXPECT_TRUE(ui->find("Canvas/SettingsPanel")->activeSelf());
    EXPECT_FALSE(ui->find("Canvas/MainBGPanel")->activeSelf());
    click(ui, "Canvas/SettingsPanel/HighBtn");
    EXPECT_EQ(e.quality().level, 4);
    click(ui, "Canvas/SettingsPanel/ControllsBtn");
    EXPECT_EQ(e.prefs().GetInt(keys::ControllsType), 1);
    click(ui, "Canvas/SettingsPanel/BackBtn");
    EXPECT_TRUE(ui->find("Canvas/MainBGPanel")->activeSelf());

    // Opened by hand, so that the world button can be tried without going through the screens
    // before it.
    ui->find("Canvas/ModeSelectionPanel")->SetActive(true);
    click(ui, "Canvas/ModeSelectionPanel/World_Airport");
    // This shows that the button passes the right number: its binding has to carry Airport's index
    // as the argument of SelectMode.
    EXPECT_EQ(e.prefs().GetInt(keys::Airport), 1);
    EXPECT_TRUE(ui->find("Canvas/ModeSelectionPanel/World_Airport/Selection")->activeSelf());
    EXPECT_TRUE(ui->find("Canvas/ModeSelectionPanel/GotoGameplayBtn")->activeSelf());

    click(ui, "Canvas/MainBGPanel/PrivacyPolicyBtn");
    click(ui, "Canvas/MainBGPanel/MoreGamesBtn");
    ASSERT_EQ(e.application().openedUrls.size(), 2u);
    // Compared with the controller's own fields, so the addresses can change in the template
    // without touching this test.
    EXPECT_EQ(e.application().openedUrls[0], menu->PrivacyPolicyUrl);
    EXPECT_EQ(e.application().openedUrls[1], menu->StoreDeveloperUrl);
    EXPECT_FALSE(menu->StoreDetailsUrl.empty());

    e.runFrames(1);
    EXPECT_EQ(ui->find("Canvas/MainBGPanel/Cash_Text")->GetComponent<engine::Text>()->text, "0");
}

TEST_F(MainMenuTemplate, TheSceneNamesTheVehiclesWhenItDropsTheTemplateIn) {
    // Selects the second entry of the list passed in below, which is "@Car_Sport".
    e.prefs().SetInt(keys::SelectedCar, 1);
    GameObject* ui = start(R"({"name": "MainMenuUI", "from": "MainMenuUI", "components": [
        {"type": "MainMenu", "override": true, "DefaultVehicle": "@Car_Sedan",
         "Vehicles": ["@Car_Sedan", "@Car_Sport", "@Car_Bolide"]}]})");
    ASSERT_NE(ui, nullptr);
    MainMenu* menu = ui->GetComponent<MainMenu>();
    ASSERT_NE(menu->CurrentVehicle.get(), nullptr);
    EXPECT_EQ(menu->CurrentVehicle->name, "Car_Sport");
    int menus = 0;  // the override sets the template's controller, it adds none
    // Components are compared by the address of their class description, and each match adds 1 to
    // the sum.
    for (const auto& c : ui->components()) menus += &c->classInfo() == &MainMenu::staticClass();
    EXPECT_EQ(menus, 1);
}

}  // namespace
}  // namespace carsim_test
