#include "missions/ParkingArea_Handler.h"

#include "core/PrefKeys.h"
#include "core/Totals.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"

namespace carsim {

CARSIM_REGISTER(ParkingArea_Handler)

void ParkingArea_Handler::declare(engine::Class<ParkingArea_Handler>& c) {
    c.field("inside", &ParkingArea_Handler::inside)
        .required()
        .field("outside_0", &ParkingArea_Handler::outside_0)
        .required()
        .field("outside_1", &ParkingArea_Handler::outside_1)
        .required()
        .field("outside_2", &ParkingArea_Handler::outside_2)
        .required()
        .field("outside_3", &ParkingArea_Handler::outside_3)
        .required()
        .field("p0", &ParkingArea_Handler::p0)
        .field("p1", &ParkingArea_Handler::p1)
        .field("p2", &ParkingArea_Handler::p2)
        .field("p3", &ParkingArea_Handler::p3)
        .field("pInside", &ParkingArea_Handler::pInside)
        .field("isLevelComplete", &ParkingArea_Handler::isLevelComplete);
}

namespace {

// A missing volume reads as not touched; with the bay volume missing the bay
// can never be parked, which validation reports for scene files.
template <class V>
bool flag(const engine::Ref<V>& volume) {
    const V* v = volume.get();
    return v && v->isTrue;
}

}  // namespace

void ParkingArea_Handler::OnEnable() {
    isLevelComplete = false;
    p0 = p1 = p2 = p3 = false;
    pInside = false;
}

void ParkingArea_Handler::Update() {
    if (isLevelComplete) return;
    p0 = flag(outside_0);
    p1 = flag(outside_1);
    p2 = flag(outside_2);
    p3 = flag(outside_3);
    pInside = flag(inside);
    if (p0 || p1 || p2 || p3 || !pInside) return;
    isLevelComplete = true;
    complete();
}

void ParkingArea_Handler::complete() {
    engine::Engine& e = engine();
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    if (!gh) {
        e.log().error("ParkingArea_Handler on '" + gameObject()->path() + "': no Gameplay_Handler; bay parked unrewarded");
        return;
    }
    if (gh->isParkingLevel) {
        // Called by name: the controller's operation may be missing from an
        // older build, and then the level simply does not end.
        if (const engine::OpInfo* op = gh->classInfo().op("ParkingMissionComplete")) {
            op->call(*gh, engine::OpArg{});
        } else {
            e.log().warning("ParkingArea_Handler: Gameplay_Handler has no ParkingMissionComplete; level end not shown");
        }
        return;
    }
    if (auto* panel = gh->parkingcompleteRandom.get()) panel->SetActive(true);
    addToTotal(e, keys::TotalCash, kReward);
}

}  // namespace carsim
