/*
 * Plays a list of textures as a flipbook on the object's material. Start finds the material and
 * turns fps into a period, Update adds up frame time and calls Increment for each period passed,
 * and a changed counter is then written to the material. timer_ holds the period, the elapsed
 * time, the last index shown and pointers to the material's texture slots, so the steady path
 * needs no lookup.
 */
#include "missions/WaterAnim2.h"

#include "platform/engine/animation.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace carsim {

CARSIM_REGISTER(WaterAnim2)

namespace {

// Frame times and the step are not exact in binary: a step due at 0.1 s
// after six frames of 1/60 s must not slip to the seventh.
constexpr double kTolerance = 1e-6;

// The pointer is kept across frames, so it must stay valid while other entries are added:
// "_BumpMap" is looked up after "_MainTex".
engine::Texture** slot(engine::Material& m, const char* property) { return &m.textures[property]; }

}  // namespace

void WaterAnim2::declare(engine::Class<WaterAnim2>& c) {
    c.field("Textures", &WaterAnim2::Textures)
        .field("NormalTextures", &WaterAnim2::NormalTextures)
        .field("NormalMapOn", &WaterAnim2::NormalMapOn)
        .field("fps", &WaterAnim2::fps)
        .field("counter", &WaterAnim2::counter)
        .op("Increment", &WaterAnim2::Increment);
}

void WaterAnim2::Start() {
    if (auto* renderer = GetComponent<engine::Renderer>()) timer_.material = renderer->material();
    if (timer_.material) timer_.mainSlot = slot(*timer_.material, "_MainTex");
    else engine().log().warning("WaterAnim2 on " + gameObject()->path() + " has no material to animate");
    int steps = fps;
    // Values below 1 must not reach the division: 0 gives no finite period, and a negative period
    // would make Update's loop add time instead of using it up, without end.
    if (steps < 1) {
        engine().log().warning("WaterAnim2 on " + gameObject()->path() + ": fps " + std::to_string(fps) +
                               " is below 1; playing at 1");
        steps = 1;
    }
    // The 1.0 keeps the division out of integers: fps 10 gives 0.1 s, where 1 / 10 would give 0.
    timer_.period = 1.0 / steps;
    timer_.sinceStep = 0;
    // One step is taken before the first Update, so with two or more textures a counter of 0 moves
    // to 1, and one of -1 to 0.
    Increment();
}

void WaterAnim2::Increment() {
    ++counter;
    // Also a counter that the data put past the end starts over.
    if (counter >= static_cast<int>(Textures.size()) || counter < 0) counter = 0;
}

void WaterAnim2::Update() {
    timer_.sinceStep += clock_.of(*this).deltaTime();
    // A loop, because one long frame can cover several periods: 0.35 s at a period of 0.1 s steps
    // three times and carries about 0.05 s over.
    while (timer_.sinceStep + kTolerance >= timer_.period) {
        timer_.sinceStep -= timer_.period;
        Increment();
    }
    // An unchanged picture is not written again. With no textures the counter rests at 0, and the
    // size test stops it from being used as an index.
    if (!timer_.mainSlot || counter == timer_.shown || static_cast<size_t>(counter) >= Textures.size()) return;
    timer_.shown = counter;
    const auto i = static_cast<size_t>(counter);
    *timer_.mainSlot = Textures[i];
    // When the normal maps run out before the textures, the main texture still changes and the
    // last normal map written stays.
    if (!NormalMapOn || i >= NormalTextures.size()) return;
    // Looked up when the first normal map is due. The material exists here, since mainSlot was
    // taken from it.
    if (!timer_.bumpSlot) timer_.bumpSlot = slot(*timer_.material, "_BumpMap");
    *timer_.bumpSlot = NormalTextures[i];
}

// Reports scene data that playback tolerates: a low fps plays at 1, and without textures or a
// renderer nothing is drawn into the material.
void WaterAnim2::validate(std::vector<std::string>& problems) const {
    if (fps < 1) problems.emplace_back("fps: must be at least 1 (it is " + std::to_string(fps) + ")");
    if (Textures.empty()) problems.emplace_back("Textures: no textures to show");
    if (NormalMapOn && NormalTextures.size() < Textures.size())
        problems.emplace_back("NormalTextures: " + std::to_string(NormalTextures.size()) + " normal maps for " +
                           std::to_string(Textures.size()) + " textures");
    if (gameObject() && !gameObject()->GetComponent<engine::Renderer>())
        problems.emplace_back("no Renderer on the object: the water has no material to animate");
}

}  // namespace carsim
