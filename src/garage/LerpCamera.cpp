/*
 * Moves a transform toward one of seven numbered viewpoints. StartCamLerp records a number and
 * switches the motion on; from then on Update refreshes the destination from that viewpoint and
 * takes one step toward it. The motion stays on after arrival, so a new request only has to change
 * the number.
 */
#include "garage/LerpCamera.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(LerpCamera)

engine::Ref<LerpCamera> LerpCamera::instance;

void LerpCamera::declare(engine::Class<LerpCamera>& c) {
    using L = LerpCamera;
    c.field("Camera", &L::Camera)
        .field("initialPosition", &L::initialPosition)
        .field("PaintPosition", &L::PaintPosition)
        .field("DecalsPosition", &L::DecalsPosition)
        .field("RimPosition", &L::RimPosition)
        .field("SmokePosition", &L::SmokePosition)
        .field("SpoilerPosition", &L::SpoilerPosition)
        .field("RoofSpookPosition", &L::RoofSpookPosition)
        .field("CamMoveSpeed", &L::CamMoveSpeed)
        .field("_Cam", &L::_Cam)
        .field("CanLerp", &L::CanLerp)
        .field("LerpToIndex", &L::LerpToIndex)
        .field("currentCamPosition", &L::currentCamPosition)
        .field("destinationPosition", &L::destinationPosition)
        .op("StartCamLerp", &L::StartCamLerp);
}

void LerpCamera::OnEnable() { instance = this; }

void LerpCamera::Start() {
    LerpToIndex = 0;
    // Only the destination is set here; the transform itself stays put until the first request.
    if (auto* p = initialPosition.get()) _Cam = p->position();
}

void LerpCamera::Update() {
    if (!CanLerp) return;
    // Re-read each frame, so a viewpoint that moves is followed. An unknown number or an unset
    // viewpoint leaves the last destination in force.
    if (const auto* v = viewpoint(LerpToIndex))
        if (auto* p = v->get()) {
            _Cam = p->position();
            destinationPosition = _Cam;
        }
    auto* cam = Camera.get();
    if (!cam) return;
    // At speed 2 and a frame of 0.02 s the share is 0.04, so 10 units of remaining way shrink to
    // 9.6. The upper limit makes a very long frame land on the destination instead of passing it.
    const float share = std::clamp(CamMoveSpeed * engine().time().deltaTime(), 0.0f, 1.0f);
    const engine::Vec3 at = cam->position();
    cam->setPosition(at + (_Cam - at) * share);
}

void LerpCamera::StartCamLerp(int index) {
    LerpToIndex = index;
    CanLerp = true;
}

const engine::Ref<engine::Transform>* LerpCamera::viewpoint(int32_t index) const {
    // The order here is the numbering StartCamLerp accepts, so it must match the numbers the
    // panels send.
    const engine::Ref<engine::Transform>* all[kViewpoints] = {&initialPosition, &PaintPosition, &DecalsPosition,
                                                              &RimPosition,     &SmokePosition, &SpoilerPosition,
                                                              &RoofSpookPosition};
    return index >= 0 && index < kViewpoints ? all[index] : nullptr;
}

void LerpCamera::validate(std::vector<std::string>& problems) const {
    if (!Camera) problems.push_back("Camera: the transform to move is not set");
    for (int32_t i = 0; i < kViewpoints; ++i)
        if (!*viewpoint(i)) problems.push_back("viewpoint " + std::to_string(i) + " is not set");
}

}  // namespace carsim
