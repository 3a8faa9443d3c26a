// Stand-in for the path-following package. A Path is an object whose
// children, in order, are the waypoints of a polyline (open, or closed back
// to its first point); a PathMover carries its own object along a path at a
// steady speed.
//
// Movers step with the physics clock (every fixed step, game time): an
// obstacle on a path moves in step with the bodies it meets, and stands still
// while the game is frozen.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace path {

// Points joined by straight segments, measured along their length.
class Polyline {
public:
    Polyline() = default;
    // `closed` adds the segment from the last point back to the first.
    Polyline(std::vector<engine::Vec3> points, bool closed);

    bool empty() const { return points_.empty(); }
    bool closed() const { return closed_; }
    size_t size() const { return points_.size(); }
    // Metres from the first point to the end (round to the first point again
    // when closed). 0 for fewer than two points.
    float length() const { return total_; }
    // The point `distance` metres along, clamped to 0..length() (wrapped
    // when closed). An empty line answers the origin.
    engine::Vec3 at(float distance) const;
    // Unit direction of travel at `distance`; (0, 0, 1) on a line of no length.
    engine::Vec3 directionAt(float distance) const;

private:
    size_t segmentAt(float distance, float& into) const;
    float wrap(float distance) const;

    std::vector<engine::Vec3> points_;
    std::vector<float> start_;  // distance at which segment i begins
    float total_ = 0;
    bool closed_ = false;
};

// The waypoints are the object's children, in order, at their world
// positions when the line is read.
class Path final : public engine::Behaviour {
    CARSIM_COMPONENT(Path, engine::Behaviour)

public:
    static void declare(engine::Class<Path>& c);
    Path() = default;
    Path(const Path&) = default;

    bool closed = false;  // back to the first waypoint after the last

    Polyline line() const;
};

// What a mover does at the end of its path.
enum class PathLoop {
    Once,      // stops at the end
    Loop,      // starts again at the beginning (round a closed path, it goes on round)
    PingPong,  // turns back, and again at the beginning
};

class PathMover final : public engine::Behaviour {
    CARSIM_COMPONENT(PathMover, engine::Behaviour)

public:
    static void declare(engine::Class<PathMover>& c);
    PathMover() = default;
    PathMover(const PathMover&) = default;

    // The scene's mover marked `singleInstance` (the one that woke last);
    // reads null once its scene is unloaded.
    static engine::Ref<PathMover> instance;

    engine::Ref<Path> path;
    float speed = 5.0f;           // metres per second along the path; negative reads as 0
    PathLoop loopType = PathLoop::Once;
    float startDistance = 0.0f;   // metres along the path where it starts (sets the phase of a looping mover)
    bool playOnAwake = false;     // starts moving when its scene starts
    bool orientToPath = false;    // faces the direction of travel (about the world up axis)
    bool singleInstance = false;  // becomes PathMover::instance when it wakes

    // Moves on from where it stands (a one-way mover that has arrived starts
    // again from startDistance). The path is read now: waypoints moved later
    // are not followed. A mover without a path, or with fewer than two
    // waypoints, logs once and stays where it is.
    void Play();
    void Stop();
    // Back to startDistance, then Play.
    void Restart();

    bool isPlaying() const { return state_.playing; }
    float distance() const { return state_.distance; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    void place();
    // Runtime only: a copy starts at rest.
    struct State {
        State() = default;
        State(const State&) {}
        State& operator=(const State&) { return *this; }
        Polyline line;
        float distance = 0;
        float direction = 1;
        bool playing = false;
        bool started = false;  // distance has been set from startDistance
        bool warned = false;
    } state_;
};

}  // namespace path

CARSIM_ENUM(path::PathLoop, "Once", "Loop", "PingPong")
