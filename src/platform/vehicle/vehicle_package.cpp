/*
 * Keeps track of the scene's driving camera and enabled vehicles, and turns the speed and gear of
 * one of them into dashboard text at the start of each frame. Cameras and vehicles are held
 * through Refs, which are checked for null before use.
 */
#include "platform/vehicle/vehicle_package.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_controller.h"

namespace vehicle {

DrivingCamera* VehiclePackage::camera() const { return camera_.get(); }

void VehiclePackage::registerCamera(DrivingCamera* c) { camera_ = c; }

void VehiclePackage::unregisterCamera(DrivingCamera* c) {
    // Only the current camera may clear the slot: if a new one registered before the old one was
    // disabled, the new one stays.
    if (camera_.get() == c) camera_ = nullptr;
}

void VehiclePackage::registerVehicle(VehicleController* v) {
    // Removing it first prevents duplicates and moves a vehicle enabled again to the end, where
    // dashboardVehicle looks first. Empty Refs are dropped too.
    unregisterVehicle(v);
    vehicles_.emplace_back(v);
}

void VehiclePackage::unregisterVehicle(VehicleController* v) {
    std::erase_if(vehicles_, [v](const engine::Ref<VehicleController>& r) { return !r || r.get() == v; });
}

VehicleController* VehiclePackage::dashboardVehicle() const {
    if (DrivingCamera* cam = camera_.get())
        if (engine::Transform* t = cam->target.get())
            if (auto* v = t->gameObject()->GetComponent<VehicleController>(); v && v->isLive()) return v;
    for (auto it = vehicles_.rbegin(); it != vehicles_.rend(); ++it)
        if (VehicleController* v = it->get()) return v;
    return nullptr;
}

void VehiclePackage::refreshDashboard() {
    VehicleController* v = dashboardVehicle();
    if (!v) {
        // Assigned from strings, not literals: g++ 12 warns falsely (-Wrestrict) on these.
        static const std::string kZero = "0", kNeutral = "N";
        speedText_ = kZero;
        gearText_ = kNeutral;
        return;
    }
    float kmh = v->speedKmh();
    if (useMiles) kmh *= 0.62f;
    // The cast cuts off the fraction: 50.5 km/h shows "50", or "31" in miles.
    speedText_ = std::to_string(static_cast<int>(kmh));
    gearText_ = v->gearLabel();
}

void VehiclePackage::beginFrame() { refreshDashboard(); }

}  // namespace vehicle
