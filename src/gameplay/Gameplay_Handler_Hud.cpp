// The heads-up display of the gameplay controller: totals, dashboard texts,
// the rear-view mirror and the damage indicator.
#include <string>

#include "core/PrefKeys.h"
#include "core/Totals.h"
#include "gameplay/Gameplay_Handler.h"
#include "garage/PlayerVehicle_Settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim {

void Gameplay_Handler::UpdateGameplayUI() {
    if (auto* t = Cash_Text.get()) t->text = displayTotalText(engine(), keys::TotalCash, warnedCash_);
    if (auto* t = Diamond_Text.get()) t->text = displayTotalText(engine(), keys::TotalDiamond, warnedDiamond_);
}

// The package formats its labels (km/h or miles, "N", "R"); we only copy them.
void Gameplay_Handler::copyDashboardTexts() {
    const vehicle::VehiclePackage& dashboard = engine().service<vehicle::VehiclePackage>();
    if (auto* t = Gear.get()) t->text = dashboard.gearText();
    if (auto* t = VehicleSpeed.get()) t->text = dashboard.speedText();
}

void Gameplay_Handler::ShowMirror() {
    engine::GameObject* panel = MirrorPanel.get();
    if (!panel) return;
    // The panel decides, so the camera can never end up out of step with it.
    const bool show = !panel->activeSelf();
    if (auto* vehicle = PlayerVehicle_Settings::instance.get())
        if (auto* cam = vehicle->MirrorCam.get()) cam->SetActive(show);
    panel->SetActive(show);
}

void Gameplay_Handler::ShowDamageAnimation() {
    if (auto* anim = DamageAnim.get()) anim->SetBool("GotHit", true);
}

}  // namespace carsim
