/*
 * Ties components to the engine: class records for the two base types, the enabled switch, and a
 * behaviour's way in and out of the per-frame lists. On going live it runs OnEnable, then either
 * queues for Start or, if already started, joins the lists its class has hooks for. Coroutines and
 * delayed calls are handed to the engine's routine scheduler.
 */
#include "platform/engine/behaviour.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace engine {

const ClassInfo& Component::staticClass() {
    static const ClassInfo& info = []() -> const ClassInfo& {
        ClassInfo& i = newClassInfo("Component", nullptr);
        i.creatable = false;
        return i;
    }();
    return info;
}

const ClassInfo& Behaviour::staticClass() {
    static const ClassInfo& info = []() -> const ClassInfo& {
        // Asking for Component's record here builds it first, whatever the order of static
        // initialization.
        ClassInfo& i = newClassInfo("Behaviour", &Component::staticClass());
        i.creatable = false;
        i.isBehaviour = true;
        Class<Behaviour> c(i);
        c.field("enabled", &Behaviour::enabled_);
        return i;
    }();
    return info;
}
[[maybe_unused]] static const ClassInfo& carsim_registered_Behaviour = Behaviour::staticClass();

// Needs an attached object: go_ is not checked, so callers that may run unattached test
// gameObject() first.
Engine& Component::engine() const { return go_->engine(); }
bool Component::CompareTag(std::string_view tag) const { return go_ && go_->CompareTag(tag); }
const std::string& Component::name() const { return go_->name; }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Outside a scene only the flag changes.
    if (go_ && go_->scene()) engine().lifecycle().enabledChanged(*this);
}

void Behaviour::becameLive() {
    Lifecycle& lc = engine().lifecycle();
    guarded(*this, "OnEnable", [this] { OnEnable(); });
    if (!isLive()) return;  // OnEnable switched itself off again
    if (!started_) {
        // The flag prevents a second entry when the behaviour is switched off and on before its
        // Start.
        if (!startQueued_) {
            startQueued_ = true;
            lc.starts_.push_back(this);
        }
        // Leaving before the lists are joined keeps Update from running ahead of Start.
        return;
    }
    const ClassInfo& ci = classInfo();
    if (ci.update) lc.update.add(*this, ci.update);
    if (ci.fixedUpdate) lc.fixedUpdate.add(*this, ci.fixedUpdate);
    if (ci.lateUpdate) lc.lateUpdate.add(*this, ci.lateUpdate);
}

void Behaviour::becameDead() {
    Lifecycle& lc = engine().lifecycle();
    // Also reached by a behaviour that has not started and so is in no list; remove() must accept
    // that.
    lc.update.remove(*this);
    lc.fixedUpdate.remove(*this);
    lc.lateUpdate.remove(*this);
    guarded(*this, "OnDisable", [this] { OnDisable(); });
}

void Behaviour::StartCoroutine(Routine&& routine) {
    if (!gameObject()) return;
    engine().routines().start(*this, std::move(routine));
}

void Behaviour::StopAllCoroutines() {
    if (gameObject()) engine().routines().stopAll(*this);
}

void Behaviour::Invoke(std::string_view op, float delay) {
    const OpInfo* info = classInfo().op(op);
    // An unknown name and an operation that takes an argument end alike: an error is logged and
    // nothing is scheduled.
    if (!info || info->arg != ArgKind::None) {
        engine().log().error("Trying to Invoke method: " + classInfo().name + "." + std::string(op) +
                             " couldn't be called.");
        return;
    }
    engine().routines().invoke(*this, *info, delay);
}

void Behaviour::CancelInvoke() { engine().routines().cancelInvoke(*this, nullptr); }

void Behaviour::CancelInvoke(std::string_view op) {
    std::string name(op);
    engine().routines().cancelInvoke(*this, &name);
}

bool Behaviour::IsInvoking(std::string_view op) const {
    // An unattached behaviour gives false without reaching for the engine.
    return gameObject() && engine().routines().isInvoking(*this, std::string(op));
}

}  // namespace engine
