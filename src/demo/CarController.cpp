/*
 * Drives the demo car in physics steps and shows its state once per frame. FixedUpdate checks hp,
 * moves the camera rig and drives; trigger and wall contacts change speed, hp and score, which
 * later steps and Update pick up. Start has to run first, because it takes the body, the audio
 * source and the rig offset that the other methods use. The static score, gameOver and
 * bloodTexture outlive a single car, so Start resets them for each game.
 */
#include "demo/CarController.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "demo/Road.h"
#include "garage/BrushPaint.h"
#include "platform/decal/decal_painter.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"

namespace carsim {

CARSIM_REGISTER(CarController)

int32_t CarController::score = 0;
engine::Texture* CarController::bloodTexture = nullptr;
bool CarController::gameOver = false;

namespace {

constexpr const char* kPaintedName = "Painted";
constexpr std::string_view kFigureName = "TedyBear";
constexpr std::string_view kObstacleName = "obstacle";
// Hit effects appear this far ahead of what was hit, along the road.
constexpr engine::Vec3 kEffectAhead{3.5f, 0, 0};
// The splash is thrown from above the figure back onto the car's front.
constexpr engine::Vec3 kSplashAbove{0, 1, 0};
constexpr engine::Vec3 kSplashAngles{30, 270, 0};
constexpr float kFastSplashSize = 6;
constexpr float kSlowSplashSize = 4;
constexpr float kSlowSplashAlpha = 0.4f;
constexpr float kSlowHitSlowdown = 0.2f;
constexpr float kSteeringResponse = 15;  // per second
constexpr float kSteeringYaw = 7;
constexpr float kMaxYawRate = 1;         // radians per second
// Scraping a wall slows the car by this much a step, down to kScrapeFloor.
constexpr float kScrapeSlowdown = 0.5f;
constexpr float kScrapeFloor = 20;
// Per physics step after game over.
constexpr float kFadeInPerStep = 0.005f;
constexpr float kFadeOutPerStep = 0.01f;
// The speed bar spans speed 20 (empty) to 33 (full).
constexpr float kSpeedBarFrom = 20;
constexpr float kSpeedBarSpan = 13;

// The game-over texture is one of the engine's own, and so is the painted
// texture the game-over panel hands back: both go when that engine goes, so
// the next run (another engine in the same process, as tests and in-process
// tours make) starts without them.
struct DemoTexturesOfThisRun : engine::Service {
    explicit DemoTexturesOfThisRun(engine::Engine&) {}
    ~DemoTexturesOfThisRun() override {
        BrushPaint::paintedTexture = nullptr;
        CarController::bloodTexture = nullptr;
    }
};

enum class Wall { None, Right, Left };

// Walls are matched by their exact name, unlike figures and obstacles, where part of the name is
// enough. A collision without an object counts as no wall.
Wall wallOf(const engine::Collision& c) {
    if (!c.gameObject) return Wall::None;
    if (c.gameObject->name == "right") return Wall::Right;
    if (c.gameObject->name == "left") return Wall::Left;
    return Wall::None;
}

}  // namespace

void CarController::declare(engine::Class<CarController>& c) {
    using C = CarController;
    c.field("carRB", &C::carRB)
        .field("cam", &C::cam)
        .field("startPos", &C::startPos)
        .field("smooth", &C::smooth)
        .field("speedImage", &C::speedImage)
        .field("speed", &C::speed)
        .field("speedText", &C::speedText)
        .field("decal", &C::decal)
        .field("ragDollPrefab", &C::ragDollPrefab)
        .field("explosionParticle", &C::explosionParticle)
        .field("obstacleParticle", &C::obstacleParticle)
        .field("rightSparks", &C::rightSparks)
        .field("leftSparks", &C::leftSparks)
        .field("renderer", &C::renderer)
        .field("skrejet", &C::skrejet)
        .field("bum", &C::bum)
        .field("explo", &C::explo)
        .field("obstacle", &C::obstacle)
        .field("audio", &C::audio)
        .field("healthImage", &C::healthImage)
        .field("hp", &C::hp)
        .field("GameUI", &C::GameUI)
        .field("GameOverUI", &C::GameOverUI)
        .field("red", &C::red);
}

float CarController::yawRate(float smooth, float forwardX) {
    // The turn tightens as the car slows; standing (or creeping) it cannot
    // turn at all, and nothing may divide by a speed of zero.
    if (!(std::fabs(forwardX) >= kMinTurningVelocity) || !std::isfinite(smooth)) return 0;
    // Full steering at 75 units per second gives 7 / 15, about 0.47; at 25 it gives 1.4, which is
    // cut to 1. A negative forwardX flips the sign of the turn.
    const float rate = smooth * kSteeringYaw / (forwardX / 5);
    return std::clamp(rate, -kMaxYawRate, kMaxYawRate);
}

void CarController::Start() {
    // The result goes unused: the call is there to tie the two static textures to this engine,
    // whose end then clears them.
    engine().service<DemoTexturesOfThisRun>();
    audio = GetComponent<engine::AudioSource>();
    carRB = GetComponent<engine::Rigidbody>();
    if (auto* rig = cam.get()) startPos = rig->position() - transform().position();
    // Without a painted texture the body keeps the one its material already has.
    if (BrushPaint::paintedTexture)
        if (auto* body = renderer.get()) {
            BrushPaint::paintedTexture->name = kPaintedName;
            body->material()->SetTexture(decal::kMainTex, BrushPaint::paintedTexture);
        }
    gameOver = false;
    engine().audio().setVolume(1);
    Road::prefCount = 0;
    score = 0;
    // A texture from an earlier game is no game-over texture of this one.
    bloodTexture = nullptr;
}

void CarController::Update() {
    if (auto* label = speedText.get()) {
        // Truncated towards zero; a speed beyond any label reads as the largest.
        const double shown = std::clamp(static_cast<double>(speed) * 3, -2147483647.0, 2147483647.0);
        // The clamp comes before the cast because converting an out-of-range double to an integer
        // is undefined. NaN passes through the clamp, so it is tested here and shown as 0. Speed
        // 25.5 gives 76.5 and reads "Speed: 76".
        label->text = fmt::format("Speed: {}", std::isfinite(shown) ? static_cast<int32_t>(shown) : 0);
    }
    const float t = std::clamp(engine().time().deltaTime(), 0.0f, 1.0f);
    // Each frame closes the fraction t of the gap, and t is at most 1, so a long frame cannot
    // overshoot. With hp 80, a full bar and a frame of 0.02 s, the fill goes from 1 to 0.996.
    if (auto* bar = healthImage.get()) bar->setFillAmount(bar->fillAmount() + (hp / 100 - bar->fillAmount()) * t);
    if (auto* bar = speedImage.get())
        bar->setFillAmount(bar->fillAmount() + ((speed - kSpeedBarFrom) / kSpeedBarSpan - bar->fillAmount()) * t);
}

void CarController::FixedUpdate() {
    // Checked before driving, so the step that finds hp used up already skips drive. From 100,
    // five obstacles at 20 each get there.
    if (hp <= 0) endGame();
    // The offset is added in world axes: the rig follows the car's position but does not turn with
    // it.
    if (auto* rig = cam.get()) rig->setPosition(transform().position() + startPos);
    if (!gameOver) drive(engine().time().fixedDeltaTime());
}

void CarController::endGame() {
    // Every step while the game is over: the panel fades in, the sound out.
    gameOver = true;
    if (auto* ui = GameUI.get()) ui->SetActive(false);
    if (auto* ui = GameOverUI.get()) {
        ui->SetActive(true);
        if (auto* fade = ui->GetComponentInChildren<engine::Image>(true))
            fade->color.a = std::min(1.0f, fade->color.a + kFadeInPerStep);
    }
    // Read again on every step after game over; a missing renderer or material leaves bloodTexture
    // as it was.
    if (const auto* body = renderer.get())
        if (const engine::Material* m = body->currentMaterial()) bloodTexture = m->mainTexture();
    auto& sound = engine().audio();
    // From full volume, silence takes about 100 steps, while a panel starting fully transparent
    // needs about 200 to become opaque.
    sound.setVolume(std::max(0.0f, sound.volume() - kFadeOutPerStep));
}

void CarController::drive(float dt) {
    speed += dt * kAcceleration;
    // Only the velocity is limited. speed itself keeps growing past kMaxVelocity, and the label
    // and scoring use that unlimited value.
    engine::Vec3 v = transform().right() * std::clamp(speed, kMinVelocity, kMaxVelocity);
    v.y = kFallVelocity;
    // The handbrake: a press is kept for the step after the frame it came in.
    if (engine().input().GetKeyDown(engine::KeyCode::G)) v = {};
    const float input = engine().input().GetAxis("Horizontal");
    // With a step of 0.02 s this closes 0.3 of the gap: full input from rest gives 0.3, then 0.51.
    // The clamp makes a long step land on the input instead of beyond it.
    smooth += (input - smooth) * std::clamp(kSteeringResponse * dt, 0.0f, 1.0f);
    if (auto* body = carRB.get()) {
        body->setVelocity(v);
        // Uses v.x after the handbrake, so a braked step gets yaw rate 0. speed is not touched by
        // braking, and the next step drives on with it.
        body->setAngularVelocity({0, yawRate(smooth, v.x), 0});
    }
}

void CarController::OnTriggerEnter(engine::Collider& other) {
    if (gameOver) return;
    engine::GameObject* go = other.gameObject();
    // An object waiting to be destroyed may trigger again, for instance through a second collider;
    // skipping it keeps one hit from scoring or costing health twice.
    if (!go || go->destroyQueued()) return;
    // Matching part of the name also accepts numbered copies. The figure test comes first, so a
    // name containing both words counts as a figure.
    if (go->name.find(kFigureName) != std::string::npos) hitFigure(*go);
    else if (go->name.find(kObstacleName) != std::string::npos) hitObstacle(*go);
}

void CarController::hitFigure(engine::GameObject& figure) {
    const engine::Vec3 at = figure.transform().position();
    if (speed > kScoringSpeed) {
        // The effect keeps its prefab's own rotation. The test avoids reading the rotation of an
        // unset prefab, for which spawn creates nothing.
        spawn(explosionParticle, at + kEffectAhead, explosionParticle ? explosionParticle->transform().rotation()
                                                                      : engine::Quat{});
        playOnce(explo);
        ++score;
        splash(at, 1, kFastSplashSize, 0);
    } else {
        // drive regains this loss in 0.4 s.
        speed -= kSlowHitSlowdown;
        spawn(ragDollPrefab, at, figure.transform().rotation());
        playOnce(bum);
        splash(at, kSlowSplashAlpha, kSlowSplashSize, static_cast<float>(engine().random().Range(0, 360)));
    }
    engine().Destroy(&figure);
}

void CarController::hitObstacle(engine::GameObject& block) {
    spawn(obstacleParticle, block.transform().position() + kEffectAhead,
          obstacleParticle ? obstacleParticle->transform().rotation() : engine::Quat{});
    engine().Destroy(&block);
    hp -= kObstacleDamage;
    playOnce(obstacle);
}

void CarController::splash(engine::Vec3 at, float alpha, float size, float angle) {
    auto* body = renderer.get();
    if (!body || !decal) return;
    decal::DecalOptions o;
    // Repeated entries weight the pick: the default list holds 0.2 four times and 0.6 three times.
    // An empty list gives full red.
    const float r = red.empty() ? 1.0f : red[static_cast<size_t>(engine().random().Range(0, static_cast<int>(red.size())))];
    o.color = {r, 0, 0, alpha};
    o.size = size;
    o.angle = angle;
    engine().service<decal::DecalPainter>().CreateDecal(*body->gameObject(), at + kSplashAbove,
                                                        engine::Quat::euler(kSplashAngles), decal, o);
}

void CarController::OnCollisionEnter(const engine::Collision& c) {
    if (wallOf(c) != Wall::None) playOnce(skrejet);
}

void CarController::OnCollisionStay(const engine::Collision& c) {
    const Wall wall = wallOf(c);
    if (wall == Wall::None) return;
    // The floor is tested before subtracting, so speed can end slightly below it: 20.3 becomes
    // 19.8.
    if (speed > kScrapeFloor) speed -= kScrapeSlowdown;
    const auto& sparks = wall == Wall::Right ? rightSparks : leftSparks;
    if (auto* s = sparks.get()) s->SetActive(true);
}

// Clears the sparks on both sides whichever wall was left; if the car still touches the other one,
// the next OnCollisionStay shows its sparks again.
void CarController::OnCollisionExit(const engine::Collision& c) {
    if (wallOf(c) == Wall::None) return;
    if (auto* s = rightSparks.get()) s->SetActive(false);
    if (auto* s = leftSparks.get()) s->SetActive(false);
    if (auto* a = audio.get()) a->Stop();
}

void CarController::playOnce(engine::AudioClip* clip) {
    if (auto* a = audio.get(); a && clip) a->PlayOneShot(clip);
}

engine::GameObject* CarController::spawn(const engine::Ref<engine::GameObject>& prefab, engine::Vec3 at,
                                         engine::Quat rotation) {
    const engine::GameObject* original = prefab.get();
    return original ? engine().Instantiate(*original, at, rotation) : nullptr;
}

void CarController::validate(std::vector<std::string>& problems) const {
    if (!renderer) problems.emplace_back("renderer: the car body's renderer is not set");
    if (!decal) problems.emplace_back("decal: no splash sticker texture");
    if (!cam) problems.emplace_back("cam: the camera rig is not set");
    // Asks for the component itself because carRB is only filled in Start.
    if (!GetComponent<engine::Rigidbody>()) problems.emplace_back("the car has no Rigidbody to drive");
    if (!std::isfinite(speed) || !std::isfinite(hp)) problems.emplace_back("speed and hp must be numbers");
    // Written as a negated range test so that NaN is reported too.
    for (size_t i = 0; i < red.size(); ++i)
        if (!(red[i] >= 0 && red[i] <= 1)) problems.push_back(fmt::format("red[{}]: {} is not within 0..1", i, red[i]));
}

}  // namespace carsim
