// Ten minutes of the endless road: what it keeps alive does not grow.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "demo/demo_test_scene.h"
#include "platform/engine/physics/physics_system.h"

namespace {

using carsim::CarController;

// AddressSanitizer holds freed memory back (its quarantine), so there the
// resident size measures the sanitizer, not the game.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeIsTheGames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentSizeIsTheGames = false;
#else
constexpr bool kResidentSizeIsTheGames = true;
#endif
#else
constexpr bool kResidentSizeIsTheGames = true;
#endif

// Resident memory of this process, bytes.
size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

class DemoEndurance : public demotest::DemoScene {
protected:
    struct Window {
        double objects = 0;  // mean live objects over the window
        size_t peak = 0;
        double colliders = 0;
        size_t resident = 0;  // at its end
    };
    // Plays on until game time `until`, counting over its last ten seconds.
    Window playUntil(double until) {
        Window w;
        size_t frames = 0;
        while (e.time().time() < until) {
            car().hp = 100;  // the player is good, but not perfect: some barriers are hit
            steerTowards(openLane());
            if (e.time().time() >= until - 10) {
                const size_t n = liveObjects();
                w.objects += static_cast<double>(n);
                w.colliders += static_cast<double>(e.physics().colliderCount());
                w.peak = std::max(w.peak, n);
                ++frames;
            }
        }
        w.objects /= static_cast<double>(frames);
        w.colliders /= static_cast<double>(frames);
        w.resident = residentBytes();
        return w;
    }
};

TEST_F(DemoEndurance, TenMinutesKeepAFlatObjectCountAndMemory) {
    ASSERT_TRUE(e.scenes().loadNow("Game"));  // no timeline kept: a long run would grow it
    e.frame();
    const Window one = playUntil(60);
    const Window ten = playUntil(600);
    std::printf("live objects: %.0f (peak %zu) after minute 1, %.0f (peak %zu) after minute 10\n", one.objects,
                one.peak, ten.objects, ten.peak);
    std::printf("colliders: %.0f, %.0f; resident: %.2f MB, %.2f MB; score %d, car at x %.0f, speed %.1f\n",
                one.colliders, ten.colliders, static_cast<double>(one.resident) / 1e6,
                static_cast<double>(ten.resident) / 1e6, CarController::score, carTransform().position().x,
                car().speed);
    EXPECT_GT(carTransform().position().x, 15000) << "it really drove for ten minutes";
    EXPECT_GT(CarController::score, 500);
    EXPECT_NEAR(ten.objects, one.objects, 0.05 * one.objects);
    EXPECT_NEAR(static_cast<double>(ten.peak), static_cast<double>(one.peak), 0.05 * static_cast<double>(one.peak));
    EXPECT_NEAR(ten.colliders, one.colliders, 0.05 * one.colliders);
    if (kResidentSizeIsTheGames) {
        EXPECT_NEAR(static_cast<double>(ten.resident), static_cast<double>(one.resident),
                    0.05 * static_cast<double>(one.resident));
    }
    EXPECT_LE(segments().size(), 2u);
}

}  // namespace
