/*
 * Turns waypoints into a line measured by distance and carries an object along it at each physics
 * step. Path::line() reads the children's positions into a Polyline. PathMover::Play() keeps that
 * line, and FixedUpdate() then advances a single number, the distance, which place() turns into a
 * position and perhaps a heading. The position is worked out afresh each time, so rounding cannot
 * pull the mover off the line. Play() must succeed once before there is a line to follow.
 */
#include "platform/path/path.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace path {

// ---------------------------------------------------------------------------
// Polyline

Polyline::Polyline(std::vector<engine::Vec3> points, bool closed) : points_(std::move(points)), closed_(closed) {
    // Taken from points_, because the parameter has been moved from. Four points give 4 segments
    // closed and 3 open; fewer than two give none.
    const size_t n = points_.size();
    const size_t segments = n < 2 ? 0 : (closed_ ? n : n - 1);
    start_.reserve(segments);
    for (size_t i = 0; i < segments; ++i) {
        // Pushed before the length is added: segments of 3 m and 4 m give start_ {0, 3} and total_
        // 7.
        start_.push_back(total_);
        total_ += engine::distance(points_[i], points_[(i + 1) % n]);
    }
}

float Polyline::wrap(float d) const {
    if (!std::isfinite(d)) return 0;
    if (closed_ && total_ > 0) {
        // fmod keeps the sign of d, hence the lap added below: on a 10 m loop, -1 becomes 9 and 23
        // becomes 3.
        d = std::fmod(d, total_);
        return d < 0 ? d + total_ : d;
    }
    return std::clamp(d, 0.0f, total_);
}

size_t Polyline::segmentAt(float d, float& into) const {
    // The last segment that begins at or before d.
    auto it = std::upper_bound(start_.begin(), start_.end(), d);
    // With starts {0, 3, 7}, d = 3 gives segment 1 and into = 0, so a waypoint belongs to the
    // segment that leaves it. Callers check first that start_ is not empty.
    size_t i = it == start_.begin() ? 0 : static_cast<size_t>(it - start_.begin()) - 1;
    into = d - start_[i];
    return i;
}

engine::Vec3 Polyline::at(float distance) const {
    if (points_.empty()) return {};
    if (start_.empty()) return points_.front();
    float into = 0;
    size_t i = segmentAt(wrap(distance), into);
    engine::Vec3 a = points_[i], b = points_[(i + 1) % points_.size()];
    float len = engine::distance(a, b);
    return len > 0 ? engine::lerp(a, b, std::min(into / len, 1.0f)) : a;
}

engine::Vec3 Polyline::directionAt(float distance) const {
    if (start_.empty() || total_ <= 0) return engine::Vec3::forward();
    float into = 0;
    size_t i = segmentAt(wrap(distance), into);
    // A repeated waypoint makes a segment of no length: look further along.
    for (size_t k = 0; k < start_.size(); ++k) {
        size_t s = (i + k) % start_.size();
        engine::Vec3 d = points_[(s + 1) % points_.size()] - points_[s];
        if (engine::length(d) > 1e-6f) return engine::normalize(d);
    }
    return engine::Vec3::forward();
}

// ---------------------------------------------------------------------------
// Path

CARSIM_REGISTER(Path)

void Path::declare(engine::Class<Path>& c) { c.field("closed", &Path::closed); }

Polyline Path::line() const {
    std::vector<engine::Vec3> points;
    points.reserve(gameObject()->children().size());
    for (const auto& child : gameObject()->children()) points.push_back(child->transform().position());
    return Polyline(std::move(points), closed);
}

// ---------------------------------------------------------------------------
// PathMover

CARSIM_REGISTER(PathMover)

engine::Ref<PathMover> PathMover::instance;

void PathMover::declare(engine::Class<PathMover>& c) {
    c.field("path", &PathMover::path)
        .field("speed", &PathMover::speed)
        .field("loopType", &PathMover::loopType)
        .field("startDistance", &PathMover::startDistance)
        .field("playOnAwake", &PathMover::playOnAwake)
        .field("orientToPath", &PathMover::orientToPath)
        .field("singleInstance", &PathMover::singleInstance)
        .op("Play", &PathMover::Play)
        .op("Stop", &PathMover::Stop)
        .op("Restart", &PathMover::Restart);
}

void PathMover::Awake() {
    if (singleInstance) instance = this;
}

void PathMover::Start() {
    if (playOnAwake) Play();
}

void PathMover::Play() {
    State& s = state_;
    const Path* p = path.get();
    Polyline line = p ? p->line() : Polyline();
    if (line.size() < 2) {
        if (!s.warned)
            engine().log().error("PathMover on '" + gameObject()->path() + "': " +
                                 (p ? "its path has fewer than two waypoints" : "no path") + "; it stays where it is");
        s.warned = true;
        return;
    }
    s.line = std::move(line);
    // Tested against the line just read, not the old one. A closed line is left out because a
    // finished Once lap has already put the distance back at startDistance.
    const bool arrived = loopType == PathLoop::Once && !s.line.closed() && s.distance >= s.line.length();
    if (!s.started || arrived) {
        s.distance = startDistance;
        s.direction = 1;
        s.started = true;
    }
    s.playing = true;
    place();
}

void PathMover::Stop() { state_.playing = false; }

void PathMover::Restart() {
    state_.started = false;
    Play();
}

void PathMover::FixedUpdate() {
    State& s = state_;
    if (!s.playing) return;
    const float len = s.line.length();
    float d = s.distance + std::max(speed, 0.0f) * engine().time().fixedDeltaTime() * s.direction;
    if (s.line.closed()) {
        // Round and round; Once stops back at the start.
        if (loopType == PathLoop::Once && d >= len + startDistance) {
            // The lap is counted from startDistance: on a 20 m loop started at 3 it ends at 23,
            // which is the same point as 3.
            d = startDistance;
            s.playing = false;
        } else if (loopType == PathLoop::PingPong && (d > len || d < 0)) {
            s.direction = -s.direction;
            d = std::clamp(d, 0.0f, len);
        } else if (loopType == PathLoop::Loop) {
            d = d >= len ? d - len : (d < 0 ? d + len : d);
        }
    } else if (d >= len || d <= 0) {
        switch (loopType) {
        case PathLoop::Once:
            d = std::clamp(d, 0.0f, len);
            if (d >= len) s.playing = false;
            break;
        case PathLoop::Loop:
            d = d >= len ? d - len : d;
            break;
        case PathLoop::PingPong:
            // Reflected off the end, so the speed along the path stays steady.
            d = d >= len ? 2 * len - d : -d;
            s.direction = -s.direction;
            d = std::clamp(d, 0.0f, len);
            break;
        }
    }
    s.distance = d;
    place();
}

void PathMover::place() {
    const State& s = state_;
    engine::Transform& t = transform();
    const engine::Vec3 at = s.line.at(s.distance);
    if (!orientToPath) {
        t.setPosition(at);
        return;
    }
    // On the way back direction is -1, which turns the heading round. With the height dropped, a
    // vertical stretch leaves nothing to aim by, and the rotation stays as it was.
    engine::Vec3 dir = s.line.directionAt(s.distance) * s.direction;
    dir.y = 0;
    if (engine::length(dir) < 1e-6f) {
        t.setPosition(at);
        return;
    }
    // x comes first so that 0 degrees faces +z: a direction of (1, 0, 0) gives 90.
    float yaw = std::atan2(dir.x, dir.z) * engine::kRadToDeg;
    t.setPositionAndRotation(at, engine::Quat::angleAxis(yaw, engine::Vec3::up()));
}

}  // namespace path
