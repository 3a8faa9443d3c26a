// Drives the player's vehicle through the shipped scenes as a player would:
// throttle, brake and steering on the input axes, one frame at a time,
// nothing moved by hand. Used to show that a mission's route can be driven.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/physics/physics_system.h"

namespace missionstest {

class Autopilot {
public:
    Autopilot(engine::Engine& e, engine::GameObject& car) : e_(e), car_(car) {}

    engine::Vec3 position() const { return car_.transform().position(); }
    // Ground speed, m/s.
    float speed() const {
        auto* rb = car_.GetComponent<engine::Rigidbody>();
        if (!rb) return 0;
        engine::Vec3 v = rb->velocity();
        return std::hypot(v.x, v.z);
    }

    // Steers for `target` at up to `cruise` m/s until the car is within
    // `radius` of it (ground distance) or `until` holds; false after
    // `timeout` seconds of clock time (which runs on while the game is frozen).
    bool driveTo(engine::Vec3 target, float cruise, float radius, double timeout = 60,
                 const std::function<bool()>& until = {}) {
        const double end = e_.time().unscaledTime() + timeout;
        while (e_.time().unscaledTime() < end) {
            if (until && until()) return release(true);
            const engine::Vec3 p = position();
            const float dx = target.x - p.x, dz = target.z - p.z;
            const float dist = std::hypot(dx, dz);
            if (dist <= radius) return release(true);
            steerFor(dx, dz, std::min(cruise, std::max(3.0f, dist * 0.8f)));
            e_.runFrames(1);
        }
        return release(false);
    }

    // Brakes to a standstill (at most `timeout` seconds).
    bool stop(double timeout = 10) {
        const double end = e_.time().unscaledTime() + timeout;
        while (e_.time().unscaledTime() < end) {
            if (speed() < 0.05f) return release(true);
            e_.input().queueAxis("Vertical", -1);
            e_.input().queueAxis("Horizontal", 0);
            e_.runFrames(1);
        }
        return release(false);
    }

    // Runs frames with the pedals released until `until` holds.
    bool waitFor(const std::function<bool()>& until, double timeout) {
        const double end = e_.time().unscaledTime() + timeout;
        while (e_.time().unscaledTime() < end) {
            if (until()) return true;
            e_.runFrames(1);
        }
        return until();
    }

private:
    void steerFor(float dx, float dz, float want) {
        const engine::Vec3 f = car_.transform().forward();
        const float err = std::remainder(std::atan2(dx, dz) - std::atan2(f.x, f.z), 2 * 3.14159265f) * engine::kRadToDeg;
        // Horizontal +1 turns the car toward its right (+x when heading +z).
        const float steer = std::clamp(err / 25.0f, -1.0f, 1.0f);
        // Slow down for sharp turns, so the turning circle stays tight.
        const float limit = std::fabs(err) > 45 ? std::min(want, 8.0f) : want;
        const float v = speed();
        float pedal = v < limit ? 1.0f : (v > limit + 1.5f ? -1.0f : 0.0f);
        e_.input().queueAxis("Vertical", pedal);
        e_.input().queueAxis("Horizontal", steer);
    }

    bool release(bool result) {
        e_.input().queueAxis("Vertical", 0);
        e_.input().queueAxis("Horizontal", 0);
        return result;
    }

    engine::Engine& e_;
    engine::GameObject& car_;
};

}  // namespace missionstest
