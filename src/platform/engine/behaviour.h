// Components and behaviours: what scene objects carry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/guarded.h"
#include "platform/engine/object.h"
#include "platform/engine/reflection.h"

namespace engine {

class Collider;
class Engine;
class GameObject;
class Routine;
class Transform;
struct Collision;

// Anything attached to a scene object. Components are copied by Instantiate
// through their copy constructors, which are defaulted: engine bookkeeping
// is Fresh<> and starts anew in the copy.
class Component : public Object {
public:
    using Super = void;
    static const ClassInfo& staticClass();
    virtual const ClassInfo& classInfo() const = 0;

    Component() = default;
    Component(const Component&) = default;
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject* gameObject() const { return go_; }
    // Inline (game_object.h): behaviours ask for it in every hook.
    inline Transform& transform() const;
    Engine& engine() const;

    // A component is live while it is enabled and its object is active in the
    // hierarchy. Components without an enabled switch (Transform) stay enabled.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isLive() const { return live_; }

    template <class T>
    T* GetComponent() const;

    bool CompareTag(std::string_view tag) const;
    const std::string& name() const;

    // Checks made after a scene file is loaded and its references resolved
    // (e.g. that a button's operation exists). Problems are reported, not thrown.
    // May run on a background loading thread: it reads the component's own data only.
    virtual void validate(std::vector<std::string>& problems) const { (void)problems; }

protected:
    // Called by the runtime when the component becomes live or stops being live.
    virtual void becameLive() {}
    virtual void becameDead() {}

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class Behaviour;
    Fresh<GameObject*> go_;
    bool enabled_ = true;
    Fresh<bool> live_;
};

// A component with game code: lifecycle messages, per-frame hooks, physics
// messages, timed routines and calls by name.
class Behaviour : public Component {
public:
    using Super = Component;
    static const ClassInfo& staticClass();
    const ClassInfo& classInfo() const override { return staticClass(); }

    Behaviour() = default;
    Behaviour(const Behaviour&) = default;
    ~Behaviour() override = default;

    // Lifecycle. Awake once, when the object is first active; OnEnable each
    // time the behaviour becomes live; Start once, at the start of the frame
    // after it first became live and before its first Update.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics messages, sent after each fixed step to behaviours on the
    // objects of both colliders (and of the rigid body they belong to).
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    // Solid contacts: began, went on through a step (every step while
    // touching), ended.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

    // Timed routines run on this behaviour; they end when its object is
    // deactivated or destroyed.
    void StartCoroutine(Routine&& routine);
    void StopAllCoroutines();

    // Calls a declared operation (no argument) by name after `delay` seconds
    // of game time. Survives deactivation; ends with the behaviour.
    void Invoke(std::string_view op, float delay);
    void CancelInvoke();
    void CancelInvoke(std::string_view op);
    bool IsInvoking(std::string_view op) const;

    bool isActiveAndEnabled() const { return isLive(); }

protected:
    void becameLive() override;
    void becameDead() override;

private:
    friend class Lifecycle;
    friend class DispatchList;
    friend class RoutineScheduler;
    struct DispatchSlots {
        int32_t slot[3] = {-1, -1, -1};  // index in the Update, FixedUpdate, LateUpdate lists
        int32_t& operator[](size_t i) { return slot[i]; }
        int32_t operator[](size_t i) const { return slot[i]; }
    };
    Fresh<int32_t> routines_;  // running routines, so deactivation can skip the scheduler
    Fresh<bool> awoken_;
    Fresh<bool> started_;
    Fresh<bool> startQueued_;
    Fresh<DispatchSlots> dispatchSlot_;
};

// Runs a hook over a bucket of one class, non-virtually (`C::Update()`: the
// bucket holds only C). A throwing behaviour is logged and the others go on.
template <class Call>
void runHook(Behaviour* const* items, size_t n, std::string_view hook, Call call) {
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = items[i]) guarded(*b, hook, [&] { call(b); });
}

template <class C>
void runUpdate(Behaviour* const* items, size_t n) {
    runHook(items, n, "Update", [](Behaviour* b) { static_cast<C*>(b)->C::Update(); });
}
template <class C>
void runFixedUpdate(Behaviour* const* items, size_t n) {
    runHook(items, n, "FixedUpdate", [](Behaviour* b) { static_cast<C*>(b)->C::FixedUpdate(); });
}
template <class C>
void runLateUpdate(Behaviour* const* items, size_t n) {
    runHook(items, n, "LateUpdate", [](Behaviour* b) { static_cast<C*>(b)->C::LateUpdate(); });
}

}  // namespace engine
