/*
 * Show and Hide both go through set, which switches the target's active state or logs a warning
 * when there is no target.
 */
#include "platform/engine/ui/object_switch.h"

#include "platform/engine/engine.h"

namespace engine {

CARSIM_REGISTER(ObjectSwitch)

void ObjectSwitch::declare(Class<ObjectSwitch>& c) {
    c.field("target", &ObjectSwitch::target).required().op("Show", &ObjectSwitch::Show).op("Hide", &ObjectSwitch::Hide);
}

void ObjectSwitch::Show() { set(true); }
void ObjectSwitch::Hide() { set(false); }

void ObjectSwitch::set(bool active) {
    if (GameObject* go = target.get()) {
        go->SetActive(active);
        return;
    }
    // Outside a scene the switch stays silent; the warning needs its object's path.
    if (!gameObject() || !gameObject()->scene()) return;
    engine().log().warning("ObjectSwitch '" + gameObject()->path() + "': no target to " + (active ? "show" : "hide"));
}

}  // namespace engine
