// The garage camera's orbit around the vehicle on its stand: a drag that
// begins off the user interface turns it, the scroll wheel zooms, and while
// nobody drags it turns slowly by itself. A line from the target keeps it in
// front of whatever the layer mask names. Runs in physics steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/transform.h"

namespace carsim {

class DragMouseOrbitAutomated : public engine::Behaviour {
    CARSIM_COMPONENT(DragMouseOrbitAutomated, engine::Behaviour)

public:
    static void declare(engine::Class<DragMouseOrbitAutomated>& c);
    DragMouseOrbitAutomated() = default;
    DragMouseOrbitAutomated(const DragMouseOrbitAutomated&) = default;

    engine::Ref<engine::Transform> target;  // the point orbited; nothing moves without one
    float distance = 5;                     // from the target, world units
    float xSpeed = 120;                     // horizontal drag and auto-turn factor
    float ySpeed = 120;                     // vertical drag factor
    float yMinLimit = -20;                  // lowest pitch, degrees
    float yMaxLimit = 80;                   // highest pitch, degrees
    float distanceMin = 0.5f;
    float distanceMax = 15;
    float smoothTime = 2;                   // damping rate of the turn, per second
    int32_t Layermask = 0;                  // layers that block the line from the target to the camera
    float rotationYAxis = 0;                // yaw, degrees
    float rotationXAxis = 0;                // pitch, degrees
    float velocityX = 0;                    // yaw change per physics step, degrees
    float velocityY = 0;                    // pitch change per physics step, degrees
    bool isAuomated = true;                 // turn by itself while not dragging
    bool dragging = false;                  // a drag that began off the interface is going on

    // Wraps once into -360..360, then clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void validate(std::vector<std::string>& problems) const override;

    // Scroll zoom per unit of the "Mouse ScrollWheel" axis, world units.
    static constexpr float kScrollZoom = 5.0f;
    // Drag turn per unit of pointer axis and of speed, degrees per step.
    static constexpr float kDragFactor = 0.02f;
    // Auto-turn per unit of speed and of distance, degrees per step.
    static constexpr float kAutoTurnFactor = 0.005f * 0.02f;

private:
    // Presses and releases of the pointer button, each seen by exactly one
    // physics step: the first step of its frame, or the next step after a
    // frame that had none (frames and steps do not pair up, and reading the
    // button's "went down" in every step would lose some and double others).
    struct PendingPointer {
        PendingPointer() = default;
        PendingPointer(const PendingPointer&) {}
        PendingPointer& operator=(const PendingPointer&) = delete;
        bool down = false, up = false;
        bool downOverUI = false, upOverUI = false;
        uint64_t takenFrame = UINT64_MAX;  // the frame whose press and release are taken
    };
    void takePointer();
    PendingPointer pending_;
};

}  // namespace carsim
