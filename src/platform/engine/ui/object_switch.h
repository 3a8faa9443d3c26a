// Shows or hides one scene object from a button, for screens that need no
// code of their own: a button binds Show or Hide of the switch whose
// `target` is the object to change.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace engine {

class ObjectSwitch final : public Behaviour {
    CARSIM_COMPONENT(ObjectSwitch, Behaviour)

public:
    static void declare(Class<ObjectSwitch>& c);
    ObjectSwitch() = default;
    ObjectSwitch(const ObjectSwitch&) = default;

    // The object shown and hidden. Required; a target destroyed later is
    // logged and skipped.
    Ref<GameObject> target;

    void Show();
    void Hide();

private:
    void set(bool active);
};

}  // namespace engine
