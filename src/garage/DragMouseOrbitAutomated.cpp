/*
 * Orbits a camera around a target by turning pointer input into yaw and pitch velocities that fade
 * over time. Update and FixedUpdate both gather button presses into pending_, and FixedUpdate
 * alone consumes them. Each step then updates the drag state, velocities, angles and distance,
 * places the camera and finally damps the velocities for the next step.
 */
#include "garage/DragMouseOrbitAutomated.h"

#include <algorithm>
#include <cstdint>

#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(DragMouseOrbitAutomated)

void DragMouseOrbitAutomated::declare(engine::Class<DragMouseOrbitAutomated>& c) {
    using D = DragMouseOrbitAutomated;
    c.field("target", &D::target)
        .field("distance", &D::distance)
        .field("xSpeed", &D::xSpeed)
        .field("ySpeed", &D::ySpeed)
        .field("yMinLimit", &D::yMinLimit)
        .field("yMaxLimit", &D::yMaxLimit)
        .field("distanceMin", &D::distanceMin)
        .field("distanceMax", &D::distanceMax)
        .field("smoothTime", &D::smoothTime)
        .field("Layermask", &D::Layermask)
        .field("rotationYAxis", &D::rotationYAxis)
        .field("rotationXAxis", &D::rotationXAxis)
        .field("velocityX", &D::velocityX)
        .field("velocityY", &D::velocityY)
        .field("isAuomated", &D::isAuomated)
        .field("dragging", &D::dragging);
}

float DragMouseOrbitAutomated::ClampAngle(float angle, float min, float max) {
    // One turn is removed at most: 370 becomes 10, but 800 becomes 440 and is then cut to the
    // upper limit.
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    // std::clamp has undefined behaviour when its lower bound is above its upper one.
    if (min > max) std::swap(min, max);  // limits entered the wrong way round still bound the angle
    return std::clamp(angle, min, max);
}

void DragMouseOrbitAutomated::Start() {
    const engine::Vec3 e = transform().eulerAngles();
    rotationYAxis = e.y;
    // Euler angles come as 0..360; a camera set looking slightly up (350°)
    // is -10° for the pitch limits, not above them.
    rotationXAxis = e.x > 180.0f ? e.x - 360.0f : e.x;
    // Our rigid bodies do not rotate, so there is no rotation to freeze.
}

void DragMouseOrbitAutomated::takePointer() {
    const uint64_t frame = engine().time().frameCount();
    // Update and several physics steps can share a frame; only the first call in it reads the
    // button edges.
    if (pending_.takenFrame == frame) return;
    pending_.takenFrame = frame;
    const engine::Input& in = engine().input();
    if (in.GetMouseButtonDown(0)) {
        // Flags are only ever raised here, so a press waits through frames without a physics step
        // until FixedUpdate lowers it.
        pending_.down = true;
        pending_.downOverUI = in.IsPointerOverUI();
    }
    if (in.GetMouseButtonUp(0)) {
        pending_.up = true;
        pending_.upOverUI = in.IsPointerOverUI();
    }
}

void DragMouseOrbitAutomated::Update() { takePointer(); }

void DragMouseOrbitAutomated::FixedUpdate() {
    engine::Transform* t = target.get();
    if (!t) return;
    engine::Engine& e = engine();
    const engine::Input& in = e.input();
    takePointer();

    // The first case that matches only.
    if (pending_.down && !pending_.downOverUI) {
        dragging = true;
    } else if (pending_.up && !pending_.upOverUI) {
        dragging = false;
    } else if (in.GetMouseButton(0) && dragging && !in.IsPointerOverUI()) {
        // Adds to the velocity, so the turn glides on after the pointer stops. At xSpeed 120, one
        // axis unit adds 2.4 degrees per step.
        velocityX += xSpeed * in.GetAxis("Mouse X") * kDragFactor;
        velocityY += ySpeed * in.GetAxis("Mouse Y") * kDragFactor;
    }
    pending_.down = pending_.up = false;

    // With xSpeed 120 and distance 5 this adds 0.06 per step. Damping of 4% per step settles the
    // turn at 1.5 degrees per step; a larger distance turns faster.
    if (isAuomated && !dragging) velocityX += xSpeed * kAutoTurnFactor * distance;

    rotationYAxis += velocityX;
    // Only the pitch is limited; the yaw may grow past 360.
    rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);
    const engine::Quat rotation = engine::Quat::euler({rotationXAxis, rotationYAxis, 0});

    const float nearest = std::min(distanceMin, distanceMax), farthest = std::max(distanceMin, distanceMax);
    distance = std::clamp(distance - kScrollZoom * in.GetAxis("Mouse ScrollWheel"), nearest, farthest);

    // Something between the target and the camera pulls the camera in, never
    // nearer than distanceMin and never farther out than it was.
    engine::RaycastHit hit;
    if (e.physics().Linecast(t->position(), transform().position(), hit, static_cast<uint32_t>(Layermask)))
        distance = std::max(nearest, distance - hit.distance);

    // The offset points backwards along the view, so the camera sits distance behind the target
    // and faces it.
    transform().setPositionAndRotation(rotation * engine::Vec3{0, 0, -distance} + t->position(), rotation);

    // A 0.02 s step with smoothTime 2 gives k = 0.04, keeping 96% of the velocity. The cap at 1
    // makes a very long step stop the turn instead of reversing it.
    const float k = std::clamp(e.time().fixedDeltaTime() * smoothTime, 0.0f, 1.0f);
    velocityX *= 1.0f - k;
    velocityY *= 1.0f - k;
}

void DragMouseOrbitAutomated::validate(std::vector<std::string>& problems) const {
    // Swapped limits are reported here, though the orbit itself reorders them and keeps working.
    if (distanceMin > distanceMax) problems.push_back("distanceMin: must not be above distanceMax");
    if (yMinLimit > yMaxLimit) problems.push_back("yMinLimit: must not be above yMaxLimit");
}

}  // namespace carsim
