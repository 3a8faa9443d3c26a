// A small free-roam scene for the pick-up and trigger tests: a gameplay
// controller with its one-shot source, clips, HUD texts, collect effects and
// start panels, and bodies to drive into volumes.
#pragma once

#include <memory>
#include <string>

#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/assets.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/ui/widgets.h"

namespace missionstest {

inline engine::AudioClip kCheckPoint{"CheckPoint", 0.5f};
inline engine::AudioClip kCashCollected{"CashCollected", 0.5f};
inline engine::AudioClip kDiamondCollected{"DiamondCollected", 0.5f};

using enginetest::shippedData;

// Where the bodies wait when they are in no volume.
inline constexpr engine::Vec3 kAway{500, 0, 500};

// A body of the given tag with a kinematic box, parked away from everything.
inline engine::GameObject* body(enginetest::SceneBuilder& b, const std::string& name, const std::string& tag) {
    auto go = std::make_unique<engine::GameObject>(name);
    go->tag = tag;
    go->transform().setLocalPosition(kAway);
    auto* rb = go->AddComponent<engine::Rigidbody>();
    rb->setKinematic(true);
    rb->setUseGravity(false);
    go->AddComponent<engine::BoxCollider>();
    return b.root(std::move(go));
}

// A trigger volume at `at` carrying component T.
template <class T>
T* volume(enginetest::SceneBuilder& b, const std::string& name, engine::Vec3 at, engine::GameObject* parent = nullptr) {
    auto go = std::make_unique<engine::GameObject>(name);
    go->transform().setLocalPosition(at);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {4, 4, 4};
    T* t = go->AddComponent<T>();
    if (parent)
        enginetest::SceneBuilder::child(parent, std::move(go));
    else
        b.root(std::move(go));
    return t;
}

struct Controller {
    carsim::Gameplay_Handler* gh = nullptr;
    engine::AudioSource* sfx = nullptr;
    engine::Text* cash = nullptr;
    engine::Text* diamond = nullptr;
    engine::GameObject* cashAnim = nullptr;
    engine::GameObject* diamondAnim = nullptr;
    engine::GameObject* taxiPanel = nullptr;
    engine::GameObject* stuntsPanel = nullptr;
    engine::GameObject* destructionPanel = nullptr;
};

inline engine::GameObject* hidden(engine::GameObject* parent, const std::string& name) {
    auto* go = enginetest::SceneBuilder::child(parent, std::make_unique<engine::GameObject>(name));
    go->SetActive(false);
    return go;
}

inline Controller controller(enginetest::SceneBuilder& b) {
    Controller c;
    auto* root = b.root(std::make_unique<engine::GameObject>("Controller"));
    c.gh = root->AddComponent<carsim::Gameplay_Handler>();
    auto* sfxGo = enginetest::SceneBuilder::child(root, std::make_unique<engine::GameObject>("itemSoundEffect"));
    c.sfx = sfxGo->AddComponent<engine::AudioSource>();
    c.cash = enginetest::SceneBuilder::child(root, std::make_unique<engine::GameObject>("Cash_Text"))
                 ->AddComponent<engine::Text>();
    c.diamond = enginetest::SceneBuilder::child(root, std::make_unique<engine::GameObject>("Diamond_Text"))
                    ->AddComponent<engine::Text>();
    c.cashAnim = hidden(root, "CashCollected_Anim");
    c.diamondAnim = hidden(root, "DiamondCollected_Anim");
    c.taxiPanel = hidden(root, "TaxiMissionStartPanel");
    c.stuntsPanel = hidden(root, "StuntsMissionStartPanel");
    c.destructionPanel = hidden(root, "DestructionMissionStartPanel");
    c.gh->itemSoundEffect = c.sfx;
    c.gh->CheckPoint = &kCheckPoint;
    c.gh->CashCollected = &kCashCollected;
    c.gh->DiamondCollected = &kDiamondCollected;
    c.gh->Cash_Text = c.cash;
    c.gh->Diamond_Text = c.diamond;
    c.gh->CashCollected_Anim = c.cashAnim;
    c.gh->DiamondCollected_Anim = c.diamondAnim;
    c.gh->TaxiMissionStartPanel = c.taxiPanel;
    c.gh->StuntsMissionStartPanel = c.stuntsPanel;
    c.gh->DestructionMissionStartPanel = c.destructionPanel;
    return c;
}

// Puts the body at `at` and runs long enough for the trigger messages.
inline void moveTo(engine::Engine& e, engine::GameObject* go, engine::Vec3 at) {
    go->transform().setPosition(at);
    e.runFrames(3);
}

}  // namespace missionstest
