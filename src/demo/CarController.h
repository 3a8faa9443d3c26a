// The demo's self-driving car: it speeds up by itself along its own right
// axis, the player only steers. Driving into a teddy-bear figure splashes a
// red decal onto the body (and scores when fast), obstacles cost health,
// scraping a side wall slows it and throws sparks. At zero health the game
// is over: the in-game panel gives way to the game-over panel, which fades
// in while the sound fades out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/audio.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class CarController : public engine::Behaviour {
    CARSIM_COMPONENT(CarController, engine::Behaviour)

public:
    static void declare(engine::Class<CarController>& c);
    CarController() = default;
    CarController(const CarController&) = default;

    // Figures destroyed at high speed in this game; reset when the car starts.
    static int32_t score;
    // The body's texture at game over, which the game-over panel can hand
    // back to the painting scene; none until a game has ended.
    static engine::Texture* bloodTexture;
    // The game has ended; reset when the car starts.
    static bool gameOver;

    engine::Ref<engine::Rigidbody> carRB;     // the car's own body, taken at start
    engine::Ref<engine::Transform> cam;       // the camera rig that follows the car
    engine::Vec3 startPos{};                  // rig offset from the car, taken at start
    float smooth = 0;                         // smoothed steering input, -1..1
    engine::Ref<engine::Image> speedImage;    // speed bar: empty at speed 20, full at 33
    float speed = 25;                         // units per second; the car never moves faster than 75
    engine::Ref<engine::Text> speedText;      // "Speed: " + speed × 3
    engine::Texture* decal = nullptr;         // the splash sticker
    engine::Ref<engine::GameObject> ragDollPrefab;      // a figure knocked over at low speed
    engine::Ref<engine::GameObject> explosionParticle;  // a figure hit at high speed
    engine::Ref<engine::GameObject> obstacleParticle;   // an obstacle hit
    engine::Ref<engine::GameObject> rightSparks;        // shown while scraping the "right" wall
    engine::Ref<engine::GameObject> leftSparks;         // shown while scraping the "left" wall
    engine::Ref<engine::Renderer> renderer;   // the body that carries the painted texture
    engine::AudioClip* skrejet = nullptr;     // wall scrape
    engine::AudioClip* bum = nullptr;         // low-speed hit
    engine::AudioClip* explo = nullptr;       // high-speed hit
    engine::AudioClip* obstacle = nullptr;    // obstacle hit
    engine::Ref<engine::AudioSource> audio;   // the car's own audio source, taken at start
    engine::Ref<engine::Image> healthImage;   // health bar
    float hp = 100;                           // health; an obstacle costs 20
    engine::Ref<engine::GameObject> GameUI;      // the in-game panel
    engine::Ref<engine::GameObject> GameOverUI;  // the game-over panel; its first image fades in
    std::vector<float> red{0.2f, 0.2f, 0.2f, 0.2f, 0.6f, 0.6f, 0.6f};  // red intensities of the splash

    // A figure hit faster than this scores and explodes; at it or below, it falls over.
    static constexpr float kScoringSpeed = 33;
    static constexpr float kMaxVelocity = 75;    // along the right axis, units per second
    static constexpr float kMinVelocity = -100;
    static constexpr float kFallVelocity = -5;   // keeps the car pressed onto the road
    static constexpr float kAcceleration = 0.5f; // speed gained per second
    static constexpr float kObstacleDamage = 20;
    // Below this forward velocity the car cannot turn (the yaw rate divides by it).
    static constexpr float kMinTurningVelocity = 0.01f;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& c) override;
    void OnCollisionStay(const engine::Collision& c) override;
    void OnCollisionExit(const engine::Collision& c) override;
    void validate(std::vector<std::string>& problems) const override;

    // Yaw rate in radians per second for the steering `smooth` at the
    // velocity `forwardX` along the world x axis: 0 when the car (nearly)
    // stands, never more than 1 either way.
    static float yawRate(float smooth, float forwardX);

private:
    void endGame();
    void drive(float dt);
    void hitFigure(engine::GameObject& figure);
    void hitObstacle(engine::GameObject& obstacle);
    void splash(engine::Vec3 at, float alpha, float size, float angle);
    void playOnce(engine::AudioClip* clip);
    engine::GameObject* spawn(const engine::Ref<engine::GameObject>& prefab, engine::Vec3 at, engine::Quat rotation);
};

}  // namespace carsim
