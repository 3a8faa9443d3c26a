/*
 * Checks how PlayerVehicle_Settings fits rims, tires, spoilers, skoopers and vinyls from stored
 * preferences, how a preview is saved or cancelled, and what the component does while driving.
 * Most tests build a vehicle in code, hand its scene to the engine and run one frame, so that
 * scene start is over before the first check. Stored values therefore have to be in the
 * preferences before the scene is adopted. The checks then read the active flags of the part
 * objects, the preferences and the warnings in the log. The last group loads the game's own
 * template data from disk instead, and checks that the vehicles in it meet what the component and
 * the gameplay controller rely on.
 */
#include "garage/PlayerVehicle_Settings.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/PrefKeys.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/ui/widgets.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

namespace keys = carsim::keys;
using carsim::Gameplay_Handler;
using carsim::PlayerVehicle_Settings;
using engine::GameObject;

// The parent owns the new object, and the returned pointer is borrowed. SetActive is called just
// for objects that should start hidden; the others keep the state they are created with.
GameObject* addChild(GameObject* parent, const std::string& name, bool active = true) {
    auto* go = parent->addChild(std::make_unique<GameObject>(name));
    if (!active) go->SetActive(false);
    return go;
}

// A player vehicle built in code: 4 wheels with 3 rims and 2 tire widths
// each, 3 spoilers, 2 skoopers, 2 vinyls, a driver and a steering wheel.
struct Rig {
    // These pointers are borrowed. buildVehicle moves the vehicle into the scene, so they are good
    // for as long as that scene keeps the object.
    GameObject* root = nullptr;
    PlayerVehicle_Settings* pvs = nullptr;
    // The texture the body material starts with. Tests compare against it to tell that no vinyl
    // was fitted.
    engine::Texture* bodyTexture = nullptr;

    // Looks at activeSelf, so a hidden parent does not matter here. The index is not range
    // checked: i has to be below the length of the shortest of the four lists.
    bool rimShownOnAllWheels(int i) const {
        for (const auto* l : {&pvs->Rims_FL, &pvs->Rims_FR, &pvs->Rims_RL, &pvs->Rims_RR})
            if (!(*l)[i]->activeSelf()) return false;
        return true;
    }
    // Not the opposite of rimShownOnAllWheels: with rim 1 on at FL and off on the other wheels,
    // both return false. That is why tests ask for one rim shown and also for the others hidden.
    bool rimHiddenOnAllWheels(int i) const {
        for (const auto* l : {&pvs->Rims_FL, &pvs->Rims_FR, &pvs->Rims_RL, &pvs->Rims_RR})
            if ((*l)[i]->activeSelf()) return false;
        return true;
    }
    // Same rule as for rims, for the two tire widths: one wheel that differs is enough to make it
    // false.
    bool tireShownOnAllWheels(int i) const {
        for (const auto* l : {&pvs->Tire_FL, &pvs->Tire_FR, &pvs->Tire_RL, &pvs->Tire_RR})
            if (!(*l)[i]->activeSelf()) return false;
        return true;
    }
    bool tireHiddenOnAllWheels(int i) const {
        for (const auto* l : {&pvs->Tire_FL, &pvs->Tire_FR, &pvs->Tire_RL, &pvs->Tire_RR})
            if ((*l)[i]->activeSelf()) return false;
        return true;
    }
    // Which entries of a list are active, e.g. {false, true, false}.
    static std::vector<bool> shown(const std::vector<engine::Ref<GameObject>>& list) {
        std::vector<bool> out;
        for (const auto& r : list) out.push_back(r->activeSelf());
        return out;
    }
};

struct RigOptions {
    // Names the root object and also forms the stored keys, so a test that changes it has to pass
    // the same name to key().
    std::string name = "Car_X";
    bool withDriver = true;
    bool withSteeringWheel = true;
    bool decals = false;
    // Off by default, since most tests call the component directly. Needed where the vehicle has
    // to move or collide through physics, or where its own Rigidbody is looked up.
    bool physicsBody = false;
    int rimsOnFR = 3;  // the other three wheels always have 3
};

// Puts the vehicle together completely before the scene receives it. Nothing starts until the
// scene is adopted, so a test can still change parts between this call and adoptNow.
Rig buildVehicle(engine::Engine& e, engine::Scene& scene, const RigOptions& o = {}) {
    Rig rig;
    auto owned = std::make_unique<GameObject>(o.name);
    GameObject* root = owned.get();
    root->tag = "Player";
    if (o.physicsBody) {
        auto* rb = root->AddComponent<engine::Rigidbody>();
        // There is no ground in these scenes. With gravity on, the vehicle would drop while frames
        // run.
        rb->setUseGravity(false);
        root->AddComponent<engine::BoxCollider>();
    }
    auto* p = root->AddComponent<PlayerVehicle_Settings>();
    rig.root = root;
    rig.pvs = p;

    auto& assets = e.assets();
    // The vehicle name is part of the asset names, so Car_A and Car_B in one engine get
    // differently named textures and materials.
    rig.bodyTexture = &assets.addTexture(o.name + "_BodyTex", 2, 2);
    engine::Material& body = assets.addMaterial(o.name + "_Body");
    body.SetTexture("_MainTex", rig.bodyTexture);
    p->BodyMaterial = &body;
    // The default texture is the same object that the material already shows, so falling back to
    // it and leaving the material alone both pass a comparison with bodyTexture.
    p->defaultTexture = rig.bodyTexture;
    p->Vinyls = {&assets.addTexture(o.name + "_Vinyl0", 2, 2), &assets.addTexture(o.name + "_Vinyl1", 2, 2)};
    // Six hex digits. A shorter value such as FF80 is refused when scene data is validated, as the
    // last test shows.
    p->initialColorValue = "FF8000";

    GameObject* bodyObj = addChild(root, "Body");
    // The renderer and BodyMaterial share one material object, so the body starts with the texture
    // set above.
    bodyObj->AddComponent<engine::Renderer>()->sharedMaterial = &body;
    p->Body = bodyObj;
    p->hasDecalsFunctionality = o.decals;
    if (o.withDriver) p->Driver = addChild(root, "Driver");
    if (o.withSteeringWheel) p->SteeringWheel = addChild(root, "SteeringWheel");
    p->MirrorCam = addChild(root, "MirrorCam", false);
    // Starts switched on, unlike the mirror camera, so that a test can see scene start turn it
    // off.
    p->SmokeParticle = addChild(root, "SmokeParticle");

    // The position in this list is the wheel number used below. It has to keep the same order as
    // the rims and tires arrays, or parts would hang under the wrong wheel.
    const char* wheels[] = {"FL", "FR", "RL", "RR"};
    // Pointers to the component's own lists, so that the loop can fill them by wheel number
    // instead of repeating itself for each field.
    std::array<std::vector<engine::Ref<GameObject>>*, 4> rims = {&p->Rims_FL, &p->Rims_FR, &p->Rims_RL, &p->Rims_RR};
    std::array<std::vector<engine::Ref<GameObject>>*, 4> tires = {&p->Tire_FL, &p->Tire_FR, &p->Tire_RL, &p->Tire_RR};
    for (int w = 0; w < 4; ++w) {
        GameObject* wheel = addChild(root, std::string(wheels[w]) + "_Wheel");
        // The component has fields for the two rear wheels, numbers 2 and 3, and those are set
        // here while the loop passes them.
        if (w == 2) p->RL_Wheel = wheel;
        if (w == 3) p->RR_Wheel = wheel;
        // Wheel 1 is FR, the one whose list can be made shorter to get lists of unequal length.
        const int rimCount = w == 1 ? o.rimsOnFR : 3;
        // The template shows rim 1 so that the scene start visibly resets it.
        for (int i = 0; i < rimCount; ++i) rims[w]->push_back(addChild(wheel, "Rim_" + std::to_string(i), i == 1));
        // Both widths start hidden, so a tire seen after scene start was switched on by the
        // component and not by this setup.
        for (int i = 0; i < 2; ++i) tires[w]->push_back(addChild(wheel, "Tire_" + std::to_string(i), false));
    }
    GameObject* spoilers = addChild(root, "Spoilers");
    for (int i = 0; i < 3; ++i) p->Spoilers.push_back(addChild(spoilers, "Spoiler_" + std::to_string(i), false));
    GameObject* skoopers = addChild(root, "Skoopers");
    for (int i = 0; i < 2; ++i) p->Skoopers.push_back(addChild(skoopers, "Skooper_" + std::to_string(i), false));

    // Moving the owner does not move the object itself, so the raw pointers kept in the rig still
    // point to the right place.
    scene.addRoot(std::move(owned));
    return rig;
}

// The gameplay controller, with the three things the vehicle uses.
struct Controller {
    Gameplay_Handler* handler = nullptr;
    engine::Text* distance = nullptr;
    // Its GotHit flag is what the collision tests read to learn whether damage was shown.
    engine::Animator* damage = nullptr;
    engine::AudioSource* deathFx = nullptr;
};

// Call it before the scene is adopted, so that the controller takes part in scene start. The
// returned pointers are borrowed, as in Rig.
Controller addController(engine::Scene& scene) {
    Controller c;
    auto owned = std::make_unique<GameObject>("GameplayController");
    GameObject* root = owned.get();
    c.handler = root->AddComponent<Gameplay_Handler>();
    c.distance = addChild(root, "Distance")->AddComponent<engine::Text>();
    c.damage = addChild(root, "DamageAnim")->AddComponent<engine::Animator>();
    c.deathFx = addChild(root, "PeopleDeathFx")->AddComponent<engine::AudioSource>();
    // The handler's references are wired by hand here, because no scene data is loaded that would
    // fill them.
    c.handler->DistanceTravelled_Text = c.distance;
    c.handler->DamageAnim = c.damage;
    c.handler->PeopleDeathFx = c.deathFx;
    scene.addRoot(std::move(owned));
    return c;
}

// Matches a piece of the text and returns a count, so a test can ask for exactly one warning and
// thereby also catch a message that is logged twice.
size_t warningsContaining(engine::Engine& e, const std::string& part) {
    size_t n = 0;
    for (const auto& l : e.log().lines())
        if (l.level == engine::LogLevel::Warning && l.text.find(part) != std::string::npos) ++n;
    return n;
}

// googletest makes a new fixture object for each test, so each test has its own engine with its
// own preferences and log. PlayerVehicle_Settings::instance is static and is not part of that.
class PlayerVehicleSettings : public ::testing::Test {
protected:
    engine::Engine e;

    // A scene with a vehicle (and optionally the gameplay controller), started.
    Rig start(const std::string& sceneName = "Garage", RigOptions o = {}, Controller* controller = nullptr) {
        // Each call makes a new scene on the same engine, so a second call within a test keeps the
        // preferences the first vehicle saved.
        auto scene = std::make_unique<engine::Scene>(e, sceneName);
        if (controller) *controller = addController(*scene);
        Rig rig = buildVehicle(e, *scene, o);
        e.scenes().adoptNow(std::move(scene));
        // Scene-start work has to be done before the caller looks at the rig. What should be
        // fitted at start has to be stored before start() is called.
        e.runFrames(1);
        return rig;
    }
    // Builds the key with the same keys::vehicleKey the template tests use. The default name
    // matches RigOptions::name.
    std::string key(const keys::VehicleKeySuffix& s, const std::string& name = "Car_X") {
        return keys::vehicleKey(name, s);
    }
};

// ---------------------------------------------------------------------------
// Declaration: scene data and the garage bind to these names letter for letter.

TEST(PlayerVehicleSettingsDeclaration, DeclaresTheDataModelInOrderAndThePreviewOperations) {
    const engine::ClassInfo& ci = PlayerVehicle_Settings::staticClass();
    // Fields of the base class come first in the list, so skipping that many leaves just those
    // declared by PlayerVehicle_Settings itself.
    const size_t inherited = engine::Behaviour::staticClass().fields.size();
    std::vector<std::string> declared;
    for (size_t i = inherited; i < ci.fields.size(); ++i) declared.push_back(ci.fields[i].name);
    // The vectors are compared element by element, so renaming, adding, removing or moving a field
    // fails the test. A deliberate change to the data model has to be repeated here.
    const std::vector<std::string> expected = {
        "isBolide", "hasDecalsFunctionality", "hasVinyls", "hasSpoilers", "hasSkoopers", "hasScrollableVinyls",
        "MirrorCam", "VehicleName", "initialColorValue", "ExtraInterior", "ExtraExterior", "Body", "Driver",
        "SteeringWheel", "BodyMaterial", "RL_Wheel", "RR_Wheel", "SmokeParticle", "WheelSmokes", "SmokeMaterial",
        "Rim_Material", "Spoiler_Material", "SkoopersMaterial", "Spoilers", "Skoopers", "Rims_FL", "Rims_FR",
        "Rims_RL", "Rims_RR", "Tire_FL", "Tire_FR", "Tire_RL", "Tire_RR", "defaultTexture", "Vinyls",
        "currentVinyl_index", "previousVinyl_index", "currentspoiler_index", "previousSpoiler_index",
        "currentskooper_index", "previousSkooper_index", "previousRim_index", "currentRim_index",
        "previousTire_index", "currentTire_index", "hasSpoiler", "hasSkooper", "PreviousPosition",
        "TotalDistanceTravelled", "calculateDistance", "CanCalculateDistance", "SmokeColor", "col", "ragDollPrefab",
        "Pedestrian", "audioFx", "carRB"};
    EXPECT_EQ(declared, expected);

    struct Op {
        const char* name;
        engine::ArgKind arg;
    };
    // The argument kind matters as much as the name: the four selections take the index as an Int,
    // while PlayDeath and the save and cancel operations take nothing.
    for (Op op : {Op{"PlayDeath", engine::ArgKind::None}, Op{"SpoilerSelection", engine::ArgKind::Int},
                  Op{"SaveSpoilerSelection", engine::ArgKind::None},
                  Op{"CancelSpoilerSelection", engine::ArgKind::None},
                  Op{"RimSelection", engine::ArgKind::Int}, Op{"SaveRimSelection", engine::ArgKind::None},
                  Op{"CancelRimSelection", engine::ArgKind::None}, Op{"TireWidthSelection", engine::ArgKind::Int},
                  Op{"SaveTireSelection", engine::ArgKind::None}, Op{"CancelTireSelection", engine::ArgKind::None},
                  Op{"SkooperSelection", engine::ArgKind::Int}, Op{"SaveSkooperSelection", engine::ArgKind::None},
                  Op{"CancelSkooperSelection", engine::ArgKind::None}}) {
        const engine::OpInfo* info = ci.op(op.name);
        // An ASSERT, because info is dereferenced on the next line. It ends the test at the first
        // missing operation, so later ones go unchecked until that is put right.
        ASSERT_NE(info, nullptr) << op.name;
        EXPECT_EQ(info->arg, op.arg) << op.name;
    }
}

// Goes through the operation table instead of calling the methods, which proves that the argument
// 2 reaches RimSelection and that an empty OpArg suits an operation without a parameter.
TEST_F(PlayerVehicleSettings, PreviewOperationsCanBeCalledByName) {
    Rig r = start();
    r.pvs->classInfo().op("RimSelection")->call(*r.pvs, engine::OpArg{2});
    r.pvs->classInfo().op("SaveRimSelection")->call(*r.pvs, engine::OpArg{});
    EXPECT_TRUE(r.rimShownOnAllWheels(2));
    EXPECT_EQ(e.prefs().GetInt(key(keys::CurrentRim_index)), 2);
}

// ---------------------------------------------------------------------------
// Scene start

TEST_F(PlayerVehicleSettings, NoStoredKeysShowsRimAndTireZeroOnAllWheelsNoSpoilerNoSkooperTemplateTexture) {
    Rig r = start();
    EXPECT_EQ(r.pvs->VehicleName, "Car_X");
    EXPECT_TRUE(r.rimShownOnAllWheels(0));
    EXPECT_TRUE(r.rimHiddenOnAllWheels(1));
    EXPECT_TRUE(r.rimHiddenOnAllWheels(2));
    EXPECT_TRUE(r.tireShownOnAllWheels(0));
    EXPECT_TRUE(r.tireHiddenOnAllWheels(1));
    EXPECT_FALSE(r.pvs->hasSpoiler);
    EXPECT_FALSE(r.pvs->hasSkooper);
    EXPECT_EQ(Rig::shown(r.pvs->Spoilers), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Rig::shown(r.pvs->Skoopers), (std::vector<bool>{false, false}));
    EXPECT_EQ(r.pvs->BodyMaterial->mainTexture(), r.bodyTexture);
    EXPECT_FALSE(r.pvs->SmokeParticle->activeSelf());
    // Missing keys are the normal state of a new vehicle, so they must not be reported as bad
    // stored values.
    EXPECT_EQ(warningsContaining(e, "Car_X"), 0u);
}

TEST_F(PlayerVehicleSettings, StoredChoicesAreFittedAtSceneStart) {
    e.prefs().SetInt(key(keys::CurrentRim_index), 2);
    e.prefs().SetInt(key(keys::CurrentTire_index), 1);
    e.prefs().SetInt(key(keys::CurrentSpoiler_index), 1);
    // Zero is a real choice once the key exists: skooper 0 is shown and hasSkooper is true.
    // Without the key, the index is also 0 but nothing is fitted, so the presence of the key has
    // to be checked and not just its value.
    e.prefs().SetInt(key(keys::CurrentSkooper_index), 0);
    e.prefs().SetInt(key(keys::CurrentVinyl_index), 1);
    Rig r = start();
    EXPECT_TRUE(r.rimShownOnAllWheels(2));
    EXPECT_TRUE(r.rimHiddenOnAllWheels(0));
    EXPECT_TRUE(r.rimHiddenOnAllWheels(1));
    EXPECT_TRUE(r.tireShownOnAllWheels(1));
    EXPECT_TRUE(r.pvs->hasSpoiler);
    EXPECT_EQ(r.pvs->currentspoiler_index, 1);
    EXPECT_EQ(Rig::shown(r.pvs->Spoilers), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(r.pvs->hasSkooper);
    EXPECT_EQ(Rig::shown(r.pvs->Skoopers), (std::vector<bool>{true, false}));
    EXPECT_EQ(r.pvs->currentVinyl_index, 1);
    EXPECT_EQ(r.pvs->BodyMaterial->mainTexture(), r.pvs->Vinyls[1]);
}

// Builds the scene by hand instead of using start(), because the spoiler has to be switched on
// after the vehicle is built and before scene start runs.
TEST_F(PlayerVehicleSettings, WithoutSpoilerKeyNoSpoilerObjectIsSwitched) {
    auto scene = std::make_unique<engine::Scene>(e, "Garage");
    Rig r = buildVehicle(e, *scene);
    r.pvs->Spoilers[2]->SetActive(true);  // whatever the template shows stays
    e.scenes().adoptNow(std::move(scene));
    e.runFrames(1);
    EXPECT_FALSE(r.pvs->hasSpoiler);
    EXPECT_EQ(Rig::shown(r.pvs->Spoilers), (std::vector<bool>{false, false, true}));
}

TEST_F(PlayerVehicleSettings, DecalVehicleWithNothingPaintedShowsNoBodyTextureEvenWithStoredVinyl) {
    // Vinyl 0 is a valid choice for this vehicle, so it would be fitted if decals did not take
    // precedence.
    e.prefs().SetInt(key(keys::CurrentVinyl_index), 0);
    RigOptions o;
    o.decals = true;
    Rig r = start("Garage", o);
    auto* renderer = r.pvs->Body->GetComponent<engine::Renderer>();
    // Neither the stored vinyl nor the default texture may remain: the main texture has to be
    // null. It is read through the renderer, because the body's look is what counts.
    EXPECT_EQ(renderer->material()->mainTexture(), nullptr);
}

TEST_F(PlayerVehicleSettings, SceneStartTakesTheControllersDeathSoundAndItsOwnBody) {
    Controller c;
    RigOptions o;
    // Gives the vehicle a Rigidbody to find; without it the carRB check would have nothing to
    // prove.
    o.physicsBody = true;
    Rig r = start("Gameplay", o, &c);
    EXPECT_EQ(r.pvs->audioFx.get(), c.deathFx);
    EXPECT_EQ(r.pvs->carRB.get(), r.root->GetComponent<engine::Rigidbody>());
}

// ---------------------------------------------------------------------------
// Preview protocol

TEST_F(PlayerVehicleSettings, PreviewSpoilerTwoThenCancelHidesPreviewAndPreviousAndStoresNothing) {
    Rig r = start();
    r.pvs->Spoilers[0]->SetActive(true);  // the object at the previous index (0)
    // The previous index is 0 even though hasSpoiler was false, and the object at that index is
    // switched off as spoiler 2 comes on.
    r.pvs->SpoilerSelection(2);
    EXPECT_TRUE(r.pvs->hasSpoiler);
    EXPECT_EQ(r.pvs->previousSpoiler_index, 0);
    EXPECT_EQ(Rig::shown(r.pvs->Spoilers), (std::vector<bool>{false, false, true}));
    // A preview changes objects and indices but not the preferences; storing is left to the save
    // operation.
    EXPECT_FALSE(e.prefs().HasKey(key(keys::CurrentSpoiler_index)));

    // With no stored key there is nothing to go back to, so cancelling leaves the vehicle without
    // a spoiler instead of bringing back object 0.
    r.pvs->CancelSpoilerSelection();
    EXPECT_FALSE(r.pvs->hasSpoiler);
    EXPECT_EQ(Rig::shown(r.pvs->Spoilers), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(e.prefs().HasKey(key(keys::CurrentSpoiler_index)));
}

TEST_F(PlayerVehicleSettings, SaveSpoilerStoresTheShownOneAndCancelThenKeepsIt) {
    Rig r = start();
    r.pvs->SpoilerSelection(1);
    r.pvs->SaveSpoilerSelection();
    EXPECT_EQ(e.prefs().GetInt(key(keys::CurrentSpoiler_index)), 1);
    // Now a choice is stored, so cancelling the preview of 2 leads back to spoiler 1 and not to an
    // empty car. Compare the test above, where no key exists.
    r.pvs->SpoilerSelection(2);
    r.pvs->CancelSpoilerSelection();
    EXPECT_TRUE(r.pvs->hasSpoiler);
    EXPECT_EQ(Rig::shown(r.pvs->Spoilers), (std::vector<bool>{false, true, false}));
}

// Cancel has to reset the current index along with the objects. With skooper 1 stored, the second
// preview of 0 must hide 1. If the current index stayed at 0 after the cancel, the next preview
// would take 0 as the previous one and skooper 1 could stay visible beside it.
TEST_F(PlayerVehicleSettings, AfterACancelTheNextPreviewHidesTheStoredChoice) {
    e.prefs().SetInt(key(keys::CurrentSkooper_index), 1);
    e.prefs().SetInt(key(keys::CurrentRim_index), 1);
    Rig r = start();
    r.pvs->SkooperSelection(0);
    r.pvs->CancelSkooperSelection();
    r.pvs->SkooperSelection(0);
    EXPECT_EQ(Rig::shown(r.pvs->Skoopers), (std::vector<bool>{true, false}));

    r.pvs->RimSelection(2);
    r.pvs->CancelRimSelection();
    EXPECT_EQ(r.pvs->currentRim_index, 1);
    // The same for rims: 1 is stored, 2 was previewed and cancelled, so selecting 0 has to hide
    // rim 1 and leave just rim 0 on each wheel.
    r.pvs->RimSelection(0);
    EXPECT_TRUE(r.rimShownOnAllWheels(0));
    EXPECT_TRUE(r.rimHiddenOnAllWheels(1));
    EXPECT_TRUE(r.rimHiddenOnAllWheels(2));
}

TEST_F(PlayerVehicleSettings, SavingARimStoresOnlyTheRim) {
    Rig r = start();
    r.pvs->RimSelection(2);
    // Both previews are open at once here. Saving the rim must leave the tire key unset while
    // keeping the tire preview, which the later SaveTireSelection then stores as 1.
    r.pvs->TireWidthSelection(1);
    r.pvs->SaveRimSelection();
    EXPECT_EQ(e.prefs().GetInt(key(keys::CurrentRim_index)), 2);
    EXPECT_FALSE(e.prefs().HasKey(key(keys::CurrentTire_index)));
    r.pvs->SaveTireSelection();
    EXPECT_EQ(e.prefs().GetInt(key(keys::CurrentTire_index)), 1);
}

// Covers both ways back in one test: the rim returns to its stored value 1, and the tire, which
// has no key, returns to width 0. Neither cancel may write a key.
TEST_F(PlayerVehicleSettings, CancelRimAndTirePutBackTheStoredChoice) {
    e.prefs().SetInt(key(keys::CurrentRim_index), 1);
    Rig r = start();  // no stored tire: width 0
    r.pvs->RimSelection(2);
    r.pvs->TireWidthSelection(1);
    EXPECT_TRUE(r.rimShownOnAllWheels(2));
    EXPECT_TRUE(r.rimHiddenOnAllWheels(1));
    EXPECT_TRUE(r.tireShownOnAllWheels(1));
    EXPECT_TRUE(r.tireHiddenOnAllWheels(0));

    r.pvs->CancelRimSelection();
    r.pvs->CancelTireSelection();
    EXPECT_TRUE(r.rimShownOnAllWheels(1));
    EXPECT_TRUE(r.rimHiddenOnAllWheels(2));
    EXPECT_TRUE(r.tireShownOnAllWheels(0));
    EXPECT_TRUE(r.tireHiddenOnAllWheels(1));
    EXPECT_EQ(e.prefs().GetInt(key(keys::CurrentRim_index)), 1);
    EXPECT_FALSE(e.prefs().HasKey(key(keys::CurrentTire_index)));
}

// The choices are rims 0 to 2, widths 0 to 1 and spoilers 0 to 2, so the three calls try a number
// far too high, a negative one and the first one past the end. Each leaves the indices and the
// visible parts as they were and logs one warning.
TEST_F(PlayerVehicleSettings, PreviewOfANumberTheVehicleLacksIsIgnoredAndLogged) {
    Rig r = start();
    r.pvs->RimSelection(57);
    r.pvs->TireWidthSelection(-1);
    r.pvs->SpoilerSelection(3);
    EXPECT_EQ(r.pvs->currentRim_index, 0);
    EXPECT_EQ(r.pvs->currentTire_index, 0);
    EXPECT_FALSE(r.pvs->hasSpoiler);
    EXPECT_TRUE(r.rimShownOnAllWheels(0));
    EXPECT_TRUE(r.tireShownOnAllWheels(0));
    EXPECT_EQ(warningsContaining(e, "no rim 57"), 1u);
    EXPECT_EQ(warningsContaining(e, "no tire width -1"), 1u);
    EXPECT_EQ(warningsContaining(e, "no spoiler 3"), 1u);
}

// ---------------------------------------------------------------------------
// Gameplay: collisions, distance, pedestrians

struct CollisionCase {
    engine::Vec3 relativeVelocity;
    // The expected value of the GotHit flag after the collision.
    bool damage;
};
// googletest finds PrintTo through the namespace of its argument and uses it to describe the case
// in its output. It has to stay in the same namespace as CollisionCase.
void PrintTo(const CollisionCase& c, std::ostream* os) {
    *os << "(" << c.relativeVelocity.x << ", " << c.relativeVelocity.y << ", " << c.relativeVelocity.z << ")";
}

// Adds a parameter to the fixture, so each case runs as a test of its own with a new engine and a
// new vehicle.
class PlayerVehicleCollision : public PlayerVehicleSettings, public ::testing::WithParamInterface<CollisionCase> {};

// Hands the component a made-up collision in which just the relative velocity is set, so the limit
// can be tested exactly, without the physics system in between.
TEST_P(PlayerVehicleCollision, OnlyRelativeSpeedAboveSevenShowsDamage) {
    Controller c;
    Rig r = start("Gameplay", {}, &c);
    engine::Collision hit;
    hit.relativeVelocity = GetParam().relativeVelocity;
    r.pvs->OnCollisionEnter(hit);
    EXPECT_EQ(c.damage->GetBool("GotHit"), GetParam().damage);
}

// The limit applies to the length of the vector and is exclusive. A speed of 7 shows nothing and
// 7.01 does; (5, 5, 0) has length 7.07 and counts, though each part is below 7. Direction plays no
// role, so -7 along z behaves like 7.
INSTANTIATE_TEST_SUITE_P(Speeds, PlayerVehicleCollision,
                         ::testing::Values(CollisionCase{{7.0f, 0, 0}, false}, CollisionCase{{7.01f, 0, 0}, true},
                                           CollisionCase{{0, 0, -7.0f}, false}, CollisionCase{{5, 5, 0}, true},
                                           CollisionCase{{0, 0, 0}, false}));

TEST_F(PlayerVehicleSettings, HardCollisionWithoutAControllerDoesNothing) {
    Rig r = start("Garage");
    engine::Collision hit;
    // Well above the limit of 7, so the missing controller is the reason nothing happens, not a
    // low speed.
    hit.relativeVelocity = {20, 0, 0};
    r.pvs->OnCollisionEnter(hit);  // no controller instance: skipped, no crash
    SUCCEED();
}

TEST_F(PlayerVehicleSettings, RammingAWallThroughPhysicsShowsDamage) {
    Controller c;
    RigOptions o;
    o.physicsBody = true;
    // Built by hand because the wall has to be in the scene too, which start() has no option for.
    auto scene = std::make_unique<engine::Scene>(e, "Gameplay");
    c = addController(*scene);
    Rig r = buildVehicle(e, *scene, o);
    auto wall = std::make_unique<GameObject>("Wall");
    // The wall is centred at z = 6 and 1 thick, so its near face lies at 5.5, in the path of a
    // vehicle that starts at the origin and moves along z.
    wall->transform().setLocalPosition({0, 0, 6});
    wall->AddComponent<engine::BoxCollider>()->size = {10, 10, 1};
    scene->addRoot(std::move(wall));
    e.scenes().adoptNow(std::move(scene));
    e.runFrames(1);
    // Set after the first frame, when scene start is over. At 15 the impact is well above the
    // limit of 7. Unlike the parameterized cases, the collision here has to come from the physics
    // system.
    r.root->GetComponent<engine::Rigidbody>()->setVelocity({0, 0, 15});
    e.runFrames(60);
    EXPECT_TRUE(c.damage->GetBool("GotHit"));
}

struct DistanceCase {
    std::vector<engine::Vec3> moves;  // one per frame
    std::string shown;
};
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.moves.size() << " moves -> \"" << c.shown << "\""; }

class PlayerVehicleDistance : public PlayerVehicleSettings, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(PlayerVehicleDistance, ShowsWholeMetresDriven) {
    Controller c;
    Rig r = start("Gameplay", {}, &c);
    ASSERT_TRUE(r.pvs->CanCalculateDistance);  // switched on by the controller's scene start
    // One frame per move makes each move a separate measured stretch. Two moves within one frame
    // would count as their sum: 5 forward and 5 back would give 0 instead of 10.
    for (const auto& m : GetParam().moves) {
        r.root->transform().Translate(m);
        e.runFrames(1);
    }
    EXPECT_EQ(c.distance->text, GetParam().shown);
}

// Metres are cut off and not rounded, so 10.6 shows as 10 and 0.999 as 0. The moves (3, 4, 0) and
// (0, 0, 12) are 5 and 12 long and give 17, while the straight line from start to end would be
// just 13.
INSTANTIATE_TEST_SUITE_P(
    Moves, PlayerVehicleDistance,
    ::testing::Values(DistanceCase{{{10.6f, 0, 0}}, "10 M"}, DistanceCase{{{0, 0, 0.999f}}, "0 M"},
                      DistanceCase{{{3, 4, 0}, {0, 0, 12}}, "17 M"},              // three axes, straight lines
                      DistanceCase{{{5, 0, 0}, {-5, 0, 0}, {0, 0, 0}}, "10 M"},   // driving back still counts
                      DistanceCase{{{125.7f, 0, 0}}, "125 M"}));

// This scene has no controller, so counting stays off. The 50 metres driven meanwhile are not
// lost: the first counted frame measures from the old PreviousPosition and adds them in one go,
// though the vehicle does not move in that frame.
TEST_F(PlayerVehicleSettings, DistanceIsNotCountedUntilSwitchedOn) {
    Rig r = start("Garage");
    r.root->transform().Translate({50, 0, 0});
    e.runFrames(1);
    EXPECT_EQ(r.pvs->TotalDistanceTravelled, 0.0f);
    r.pvs->CanCalculateDistance = true;  // measured from the position at scene start
    e.runFrames(1);
    EXPECT_FLOAT_EQ(r.pvs->TotalDistanceTravelled, 50.0f);
    EXPECT_EQ(r.pvs->calculateDistance, 50);
}

TEST_F(PlayerVehicleSettings, PlayDeathRemovesThePedestrianAndDropsARagDollAtTheTrigger) {
    Controller c;
    auto scene = std::make_unique<engine::Scene>(e, "Gameplay");
    c = addController(*scene);
    Rig r = buildVehicle(e, *scene);
    auto pedestrian = std::make_unique<GameObject>("Pedestrian");
    GameObject* ped = pedestrian.get();
    ped->transform().setLocalPosition({1, 0, 1});
    GameObject* trigger = addChild(ped, "HitVolume");
    // The trigger is a child of the pedestrian at (1, 0, 1), so its world position is (1, 0, 3).
    // That differs from the pedestrian's own position, which lets the test tell which of the two
    // the rag doll is placed at.
    trigger->transform().setLocalPosition({0, 0, 2});
    auto* volume = trigger->AddComponent<engine::BoxCollider>();
    volume->isTrigger = true;
    scene->addRoot(std::move(pedestrian));
    auto doll = std::make_unique<GameObject>("RagDoll");
    // Turned by 90 degrees so that the last check can tell that the copy keeps the template's
    // rotation.
    doll->transform().setLocalEulerAngles({0, 90, 0});
    GameObject* dollTemplate = doll.get();
    // Added as a template and not as a root, so that the object later found under this name is the
    // copy made by PlayDeath.
    scene->addTemplate(std::move(doll));
    e.scenes().adoptNow(std::move(scene));
    e.runFrames(1);

    // PlayDeath works from these three: what to create, what to remove, and the collider that
    // marks the place.
    r.pvs->ragDollPrefab = dollTemplate;
    r.pvs->Pedestrian = ped;
    r.pvs->col = volume;
    // A Ref reads as null once its object is destroyed, whereas the raw pointer ped would be left
    // dangling and must not be used after PlayDeath.
    engine::Ref<GameObject> pedRef = ped;
    r.pvs->PlayDeath();
    // Lets a frame pass so that the removal has taken effect before it is checked.
    e.runFrames(1);

    EXPECT_EQ(pedRef.get(), nullptr);
    GameObject* copy = e.scenes().activeScene()->find("RagDoll");
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->transform().position().x, 1, 1e-4);
    EXPECT_NEAR(copy->transform().position().z, 3, 1e-4);
    EXPECT_NEAR(copy->transform().eulerAngles().y, 90, 1e-3);
}

// The prefab, the pedestrian and the collider are unset here. Passing means that the call and the
// next frame return without a crash.
TEST_F(PlayerVehicleSettings, PlayDeathWithNothingSetDoesNothing) {
    Rig r = start("Gameplay");
    r.pvs->PlayDeath();
    e.runFrames(1);
    SUCCEED();
}

// ---------------------------------------------------------------------------
// Driver and steering wheel by scene name

struct SeatCase {
    const char* scene;
    // Whether the driver should be visible. The steering wheel is expected in the opposite state,
    // so exactly one of the two shows.
    bool driver;
};
void PrintTo(const SeatCase& c, std::ostream* os) { *os << c.scene; }

class PlayerVehicleSeat : public PlayerVehicleSettings, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(PlayerVehicleSeat, DriverOnlyInTheFreeRoamScene) {
    Rig r = start(GetParam().scene);
    EXPECT_EQ(r.pvs->Driver->activeSelf(), GetParam().driver);
    EXPECT_EQ(r.pvs->SteeringWheel->activeSelf(), !GetParam().driver);
}

// The scene name has to match as a whole: Gameplay_City and Gameplay_Stunts begin with the
// free-roam scene's name and still show the steering wheel instead of the driver.
INSTANTIATE_TEST_SUITE_P(Scenes, PlayerVehicleSeat,
                         ::testing::Values(SeatCase{"Gameplay", true}, SeatCase{"Gameplay_City", false},
                                           SeatCase{"Garage", false}, SeatCase{"Gameplay_Stunts", false}));

// In this scene a vehicle with a driver would have its steering wheel hidden. Without one there is
// nothing to swap, so the wheel stays visible.
TEST_F(PlayerVehicleSettings, WithoutADriverTheSteeringWheelIsLeftAlone) {
    RigOptions o;
    o.withDriver = false;
    Rig r = start("Gameplay", o);
    EXPECT_TRUE(r.pvs->SteeringWheel->activeSelf());  // as the template had it
}

// ---------------------------------------------------------------------------
// Single instance and shared keys

TEST_F(PlayerVehicleSettings, InstanceIsTheVehicleActivatedLast) {
    auto scene = std::make_unique<engine::Scene>(e, "Garage");
    RigOptions a, b;
    a.name = "Car_A";
    b.name = "Car_B";
    Rig ra = buildVehicle(e, *scene, a);
    Rig rb = buildVehicle(e, *scene, b);
    // Both are switched off before adoption, so the SetActive calls below alone decide the order
    // of activation.
    ra.root->SetActive(false);
    rb.root->SetActive(false);
    e.scenes().adoptNow(std::move(scene));
    e.runFrames(1);

    ra.root->SetActive(true);
    EXPECT_EQ(PlayerVehicle_Settings::instance.get(), ra.pvs);
    rb.root->SetActive(true);
    EXPECT_EQ(PlayerVehicle_Settings::instance.get(), rb.pvs);
    ra.root->SetActive(false);
    EXPECT_EQ(PlayerVehicle_Settings::instance.get(), rb.pvs);  // deactivation never moves it
    ra.root->SetActive(true);
    EXPECT_EQ(PlayerVehicle_Settings::instance.get(), ra.pvs);

    // Destroying the current vehicle empties the reference. It does not pass to Car_B, although
    // that one is still active, so users of instance have to expect null.
    e.Destroy(ra.root);
    e.runFrames(1);
    EXPECT_EQ(PlayerVehicle_Settings::instance.get(), nullptr);
}

// Stored keys depend on the object name, not on the scene or the particular object. Two vehicles
// with one name therefore read and overwrite each other's choices.
TEST_F(PlayerVehicleSettings, TwoVehiclesWithTheSameObjectNameShareTheirKeys) {
    Rig first = start("Garage");
    first.pvs->RimSelection(2);
    first.pvs->SaveRimSelection();
    first.pvs->SpoilerSelection(1);
    first.pvs->SaveSpoilerSelection();

    // Another vehicle, in another scene, that happens to carry the same name.
    RigOptions o;
    o.withDriver = false;
    // Replaces the first scene on the same engine; the preferences outlive the scene change, so
    // the new vehicle is fitted with rim 2 and spoiler 1.
    Rig second = start("Gameplay", o);
    EXPECT_NE(second.pvs, first.pvs);
    EXPECT_EQ(second.pvs->VehicleName, "Car_X");
    EXPECT_TRUE(second.rimShownOnAllWheels(2));
    EXPECT_TRUE(second.pvs->hasSpoiler);
    EXPECT_EQ(Rig::shown(second.pvs->Spoilers), (std::vector<bool>{false, true, false}));
}

// ---------------------------------------------------------------------------
// Stored values this vehicle cannot show

struct BadValue {
    // The one key that gets a bad value in this case. The others stay unset, so the whole vehicle
    // is expected in its default state.
    keys::VehicleKeySuffix suffix;
    int32_t value;
};
void PrintTo(const BadValue& b, std::ostream* os) { *os << b.suffix.text << " = " << b.value; }

class PlayerVehicleBadStoredValue : public PlayerVehicleSettings, public ::testing::WithParamInterface<BadValue> {};

TEST_P(PlayerVehicleBadStoredValue, LeavesTheDefaultAndLogsOneLine) {
    const std::string k = key(GetParam().suffix);
    e.prefs().SetInt(k, GetParam().value);
    Rig r = start();

    EXPECT_TRUE(r.rimShownOnAllWheels(0));
    EXPECT_TRUE(r.rimHiddenOnAllWheels(1));
    EXPECT_TRUE(r.tireShownOnAllWheels(0));
    EXPECT_EQ(r.pvs->currentRim_index, 0);
    EXPECT_EQ(r.pvs->currentTire_index, 0);
    EXPECT_FALSE(r.pvs->hasSpoiler);
    EXPECT_FALSE(r.pvs->hasSkooper);
    EXPECT_EQ(Rig::shown(r.pvs->Spoilers), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Rig::shown(r.pvs->Skoopers), (std::vector<bool>{false, false}));
    EXPECT_EQ(r.pvs->BodyMaterial->mainTexture(), r.bodyTexture);
    // The warning has to name both the full key and the value, and appear once, even where the
    // value concerns four wheels.
    EXPECT_EQ(warningsContaining(e, k + " = " + std::to_string(GetParam().value)), 1u);
    EXPECT_EQ(e.prefs().GetInt(k), GetParam().value);  // the stored value is kept, not rewritten
}

// Besides clear misses such as 57 and -5, the cases include the first number past the end: 2 for
// tires, skoopers and vinyls, of which there are two each, and 3 for the three spoilers.
INSTANTIATE_TEST_SUITE_P(
    Values, PlayerVehicleBadStoredValue,
    ::testing::Values(BadValue{keys::CurrentRim_index, 57}, BadValue{keys::CurrentRim_index, -1},
                      BadValue{keys::CurrentTire_index, 2}, BadValue{keys::CurrentTire_index, -1},
                      BadValue{keys::CurrentSpoiler_index, 3}, BadValue{keys::CurrentSpoiler_index, -5},
                      BadValue{keys::CurrentSkooper_index, 2}, BadValue{keys::CurrentVinyl_index, 2},
                      BadValue{keys::CurrentVinyl_index, -1}));

// Cancel checks the stored value against the parts again. Since 9 does not exist, it counts as no
// choice: the previewed spoiler 1 goes away, nothing replaces it, and the stored 9 is left as it
// is.
TEST_F(PlayerVehicleSettings, CancelWithAStoredSpoilerTheVehicleLacksFitsNothing) {
    e.prefs().SetInt(key(keys::CurrentSpoiler_index), 9);
    Rig r = start();
    r.pvs->SpoilerSelection(1);
    r.pvs->CancelSpoilerSelection();
    EXPECT_FALSE(r.pvs->hasSpoiler);
    EXPECT_EQ(Rig::shown(r.pvs->Spoilers), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(e.prefs().GetInt(key(keys::CurrentSpoiler_index)), 9);
}

// The shortest list sets the limit for the four wheels. FR has two rims, so 0 and 1 are valid, and
// the stored 2 is refused although FL, RL and RR have such a rim.
TEST_F(PlayerVehicleSettings, RimListsOfUnequalLengthNeverIndexPastTheShortest) {
    e.prefs().SetInt(key(keys::CurrentRim_index), 2);
    RigOptions o;
    o.rimsOnFR = 2;  // FR lacks rim 2
    Rig r = start("Garage", o);
    EXPECT_EQ(r.pvs->currentRim_index, 0);
    EXPECT_TRUE(r.rimShownOnAllWheels(0));
    EXPECT_EQ(Rig::shown(r.pvs->Rims_FR), (std::vector<bool>{true, false}));
    // FL is read directly, because rimHiddenOnAllWheels(2) would index past the end of the FR
    // list.
    EXPECT_FALSE(r.pvs->Rims_FL[2]->activeSelf());
    EXPECT_EQ(warningsContaining(e, "differ in length"), 1u);
    r.pvs->RimSelection(2);  // not a choice on every wheel
    EXPECT_TRUE(r.rimShownOnAllWheels(0));
}

// ---------------------------------------------------------------------------
// The vehicle templates shipped with the game

const std::filesystem::path kData = CARSIM_SOURCE_DATA_DIR;

class PlayerVehicleTemplates : public ::testing::Test {
protected:
    engine::Engine e;
    // Bound to a part of e, so e has to be declared before it: members are initialised in the
    // order of declaration.
    engine::Scene& holder = e.templates().holder();
    std::vector<std::string> errors;

    // Problems from both loads collect in one list and do not fail the setup themselves. Tests
    // that depend on complete data have to check errors on their own.
    void SetUp() override {
        e.assets().load(kData / "assets.json", errors);
        e.templates().loadDirectory(kData / "templates", errors);
    }
    // Keeps just the templates whose root object carries the component, since the directory may
    // hold other kinds of objects. The returned pointers still belong to the holder scene.
    std::vector<GameObject*> vehicles() const {
        std::vector<GameObject*> out;
        for (const auto& t : holder.templates())
            if (t->GetComponent<PlayerVehicle_Settings>()) out.push_back(t.get());
        return out;
    }
    // Walks up the parents from go. The root counts as inside itself, and a null go gives false,
    // so an unset reference fails the check instead of crashing.
    static bool inside(const GameObject* go, const GameObject* root) {
        for (; go; go = go->parent())
            if (go == root) return true;
        return false;
    }
};

TEST_F(PlayerVehicleTemplates, LoadCleanlyWithDistinctNamesAndStats) {
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    auto all = vehicles();
    ASSERT_GE(all.size(), 3u);
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            // The name forms the stored keys, so two templates sharing one would also share their
            // saved choices.
            EXPECT_NE(all[i]->name, all[j]->name);
            auto* a = all[i]->GetComponent<vehicle::VehicleController>();
            auto* b = all[j]->GetComponent<vehicle::VehicleController>();
            ASSERT_TRUE(a && b);
            // Fails just when top speed and acceleration are both equal; two cars may have one of
            // them in common.
            EXPECT_FALSE(a->maxSpeed == b->maxSpeed && a->acceleration == b->acceleration)
                << all[i]->name << " and " << all[j]->name << " drive the same";
        }
}

TEST_F(PlayerVehicleTemplates, EveryVehicleCarriesWhatTheGameExpects) {
    for (GameObject* v : vehicles()) {
        SCOPED_TRACE(v->name);
        auto* p = v->GetComponent<PlayerVehicle_Settings>();
        EXPECT_EQ(v->tag, "Player");
        EXPECT_NE(v->GetComponent<engine::Rigidbody>(), nullptr);
        EXPECT_NE(v->GetComponent<engine::BoxCollider>(), nullptr);
        // One collider per vehicle carries the tag, so every volume counts the
        // vehicle once (a coin pays once, a bay sees the car leave only when
        // all of it has left); it is the body's, and its footprint covers the
        // others' so no part of the car reaches past it.
        auto* bodyBox = v->GetComponent<engine::BoxCollider>();
        ASSERT_NE(bodyBox, nullptr);
        for (auto* c : v->GetComponentsInChildren<engine::Collider>(true)) {
            // Compares two booleans, so it fails in both directions: when the body's collider
            // lacks the tag and when another collider has it.
            EXPECT_EQ(c == bodyBox, c->gameObject()->CompareTag("Player")) << c->gameObject()->path();
            auto* box = dynamic_cast<engine::BoxCollider*>(c);
            ASSERT_NE(box, nullptr) << c->gameObject()->path();
            // Brings the collider's centre into the vehicle's own space, so that it can be
            // compared with the body box however deep the part sits in the hierarchy.
            const engine::Vec3 at = v->transform().InverseTransformPoint(c->transform().TransformPoint(box->center));
            // Distance between the centres plus half the part must stay within half the body. A
            // part 0.4 wide, 0.8 off the centre of a body 2 wide, reaches exactly 1.0 and passes.
            // Height is left out, as this concerns the footprint; the small margin absorbs
            // rounding.
            EXPECT_LE(std::fabs(at.x - bodyBox->center.x) + box->size.x / 2, bodyBox->size.x / 2 + 1e-4f);
            EXPECT_LE(std::fabs(at.z - bodyBox->center.z) + box->size.z / 2, bodyBox->size.z / 2 + 1e-4f);
        }

        ASSERT_TRUE(p->Body);
        auto* body = p->Body->GetComponent<engine::Renderer>();
        ASSERT_NE(body, nullptr);
        EXPECT_NE(p->BodyMaterial, nullptr);
        // Has to be the same object and not a look-alike, so that a texture put on BodyMaterial
        // shows on the body.
        EXPECT_EQ(body->sharedMaterial, p->BodyMaterial);
        for (auto* m : {p->SmokeMaterial, p->Rim_Material, p->Spoiler_Material, p->SkoopersMaterial})
            EXPECT_NE(m, nullptr);

        // Equal lengths matter, because a shorter list on one wheel takes a choice away from the
        // other three as well.
        for (const auto* l : {&p->Rims_FL, &p->Rims_FR, &p->Rims_RL, &p->Rims_RR}) EXPECT_EQ(l->size(), 3u);
        for (const auto* l : {&p->Tire_FL, &p->Tire_FR, &p->Tire_RL, &p->Tire_RR}) EXPECT_EQ(l->size(), 2u);
        EXPECT_EQ(p->Spoilers.size(), 2u);
        EXPECT_EQ(p->Skoopers.size(), 2u);
        // A reference that leaves the template would still point at a foreign object after the
        // vehicle is copied, so each part has to belong to the vehicle's own hierarchy.
        for (const auto* l : {&p->Rims_FL, &p->Rims_FR, &p->Rims_RL, &p->Rims_RR, &p->Tire_FL, &p->Tire_FR,
                              &p->Tire_RL, &p->Tire_RR, &p->Spoilers, &p->Skoopers})
            for (const auto& r : *l) EXPECT_TRUE(r && inside(r.get(), v));
        // Only the stored choice is switched on: spoilers, skoopers and tire widths start hidden.
        for (const auto* l : {&p->Tire_FL, &p->Tire_FR, &p->Tire_RL, &p->Tire_RR, &p->Spoilers, &p->Skoopers})
            for (const auto& r : *l) EXPECT_FALSE(r->activeSelf()) << r->path();
        ASSERT_EQ(p->Vinyls.size(), 2u);
        for (auto* t : p->Vinyls) EXPECT_NE(t, nullptr);
        EXPECT_NE(p->defaultTexture, nullptr);

        EXPECT_TRUE(p->Driver && inside(p->Driver.get(), v));
        EXPECT_TRUE(p->SteeringWheel && inside(p->SteeringWheel.get(), v));
        ASSERT_TRUE(p->MirrorCam);
        EXPECT_NE(p->MirrorCam->GetComponent<engine::Camera>(), nullptr);
        EXPECT_TRUE(p->SmokeParticle && inside(p->SmokeParticle.get(), v));
        EXPECT_FALSE(p->WheelSmokes.empty());
        for (const auto& s : p->WheelSmokes) EXPECT_TRUE(s && s->material == p->SmokeMaterial);
        EXPECT_TRUE(p->RL_Wheel && p->RR_Wheel);
    }
}

TEST_F(PlayerVehicleTemplates, TheGameplayControllerSpawnsATemplateThatFitsItsStoredChoices) {
    ASSERT_TRUE(errors.empty());
    GameObject* sport = holder.findTemplate("Car_Sport");
    ASSERT_NE(sport, nullptr);
    // The number is a position in the Vehicles list set up below, where 0 is the sedan and 1 the
    // sport car.
    e.prefs().SetInt(keys::SelectedCar, 1);
    e.prefs().SetInt(keys::vehicleKey("Car_Sport", keys::CurrentRim_index), 2);
    e.prefs().SetInt(keys::vehicleKey("Car_Sport", keys::CurrentSpoiler_index), 1);

    auto scene = std::make_unique<engine::Scene>(e, "Gameplay");
    Controller c = addController(*scene);
    GameObject* spawn = scene->addRoot(std::make_unique<GameObject>("Spawn_City"));
    spawn->transform().setLocalPosition({100, 0, 50});
    c.handler->instantiatePoint_City = &spawn->transform();
    // The order decides which car SelectedCar picks. These are templates; the controller makes its
    // own copy at scene start.
    c.handler->Vehicles = {holder.findTemplate("Car_Sedan"), sport};
    e.scenes().adoptNow(std::move(scene));
    e.runFrames(1);

    GameObject* car = c.handler->CurrentVehicle.get();
    ASSERT_NE(car, nullptr);
    // The copy has to register itself as the instance, which the next checks confirm by comparing
    // its object with CurrentVehicle.
    auto* p = PlayerVehicle_Settings::instance.get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->gameObject(), car);
    EXPECT_EQ(p->VehicleName, "Car_Sport");
    EXPECT_TRUE(inside(p->Body.get(), car));  // references point into the copy
    for (const auto* l : {&p->Rims_FL, &p->Rims_FR, &p->Rims_RL, &p->Rims_RR}) {
        // activeInHierarchy also demands active parents, so this proves that the rim can really be
        // seen on the spawned car, which activeSelf alone would not.
        EXPECT_TRUE((*l)[2]->activeInHierarchy());
        EXPECT_FALSE((*l)[0]->activeInHierarchy());
    }
    // No tire key was stored, so width 0 is fitted, as with a vehicle built in code.
    for (const auto* l : {&p->Tire_FL, &p->Tire_FR, &p->Tire_RL, &p->Tire_RR})
        EXPECT_TRUE((*l)[0]->activeInHierarchy());
    EXPECT_TRUE(p->Spoilers[1]->activeInHierarchy());
    EXPECT_TRUE(p->Driver->activeInHierarchy());
    EXPECT_FALSE(p->SteeringWheel->activeInHierarchy());
    EXPECT_EQ(p->audioFx.get(), c.deathFx);
    EXPECT_TRUE(p->CanCalculateDistance);
    EXPECT_FALSE(holder.findTemplate("Car_Sport")->find("Wheels/FL_Wheel/Rim_2")->activeSelf());  // template untouched
}

TEST_F(PlayerVehicleTemplates, ValidationRejectsUnequalListsAndABadFactoryColour) {
    // Two mistakes in one object: the colour has four digits instead of six, and Rims_FR has one
    // entry where the other rim lists have two.
    const std::string text = R"({"scene": "Garage", "objects": [
        {"name": "Car_Bad", "tag": "Player",
         "components": [{"type": "PlayerVehicle_Settings", "initialColorValue": "FF80",
                         "Rims_FL": ["Car_Bad/R0", "Car_Bad/R1"], "Rims_FR": ["Car_Bad/R0"],
                         "Rims_RL": ["Car_Bad/R0", "Car_Bad/R1"], "Rims_RR": ["Car_Bad/R0", "Car_Bad/R1"]}],
         "children": [{"name": "R0"}, {"name": "R1"}]}]})";
    std::vector<std::string> problems;
    auto scene = engine::SceneLoader(e).parse("Garage", text, "bad.json", problems);
    // Validation problems make the parser return no scene at all, instead of one with the bad
    // values dropped.
    EXPECT_EQ(scene, nullptr);
    // Looks for the field name within the messages, so the rest of the wording can change without
    // breaking the test.
    auto mentions = [&](const std::string& part) {
        for (const auto& p : problems)
            if (p.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("PlayerVehicle_Settings.Rims_FL")) << ::testing::PrintToString(problems);
    EXPECT_TRUE(mentions("PlayerVehicle_Settings.initialColorValue")) << ::testing::PrintToString(problems);
    EXPECT_FALSE(mentions("Tire_FL"));  // four empty tire lists are equal
}

}  // namespace
