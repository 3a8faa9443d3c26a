/*
 * Decides when components go live, start and die, and calls the per-frame hooks of those that are
 * live. Activating an object runs Awake and OnEnable; runStarts later calls Start on queued
 * behaviours and enters them into the dispatch lists, so Start comes before their first update
 * from there. Destruction is queued and carried out by flushDestroys, or at once by destroyNow.
 * Hooks can re-enter nearly all of this, which is why flags are set before a hook is called and
 * checked again after it.
 */
#include "platform/engine/lifecycle.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/guarded.h"
#include "platform/engine/physics/physics_system.h"

namespace engine {

// ---------------------------------------------------------------------------
// DispatchList

void DispatchList::add(Behaviour& b, ClassInfo::RunAll fn) {
    // dispatchSlot_ holds, for each phase, the index in the bucket's items, -1 when not listed, or
    // -2 when waiting in pending_.
    if (b.dispatchSlot_[phase_] != -1) return;
    if (running_) {
        // Marked so a second add or a remove before the merge sees it.
        b.dispatchSlot_[phase_] = -2;
        pending_.emplace_back(&b, fn);
        return;
    }
    uint32_t t = b.classInfo().typeIndex;
    // Maps a type index to its bucket, with -1 for none. If the first behaviour added has type 7,
    // the table grows to 8 entries and entry 7 becomes 0.
    if (t >= bucketOfType_.size()) bucketOfType_.resize(t + 1, -1);
    if (bucketOfType_[t] < 0) {
        bucketOfType_[t] = static_cast<int32_t>(buckets_.size());
        // The bucket keeps the fn of the first add for its class; the fn passed by later adds of
        // that class is not used.
        buckets_.push_back({&b.classInfo(), fn, {}});
    }
    Bucket& bucket = buckets_[static_cast<size_t>(bucketOfType_[t])];
    b.dispatchSlot_[phase_] = static_cast<int32_t>(bucket.items.size());
    bucket.items.push_back(&b);
}

void DispatchList::remove(Behaviour& b) {
    int32_t slot = b.dispatchSlot_[phase_];
    if (slot == -1) return;
    b.dispatchSlot_[phase_] = -1;
    if (slot == -2) {
        // Taken out of pending_ so that the merge after the run does not list it after all.
        auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == &b; });
        if (it != pending_.end()) pending_.erase(it);
        return;
    }
    uint32_t bi = static_cast<uint32_t>(bucketOfType_[b.classInfo().typeIndex]);
    Bucket& bucket = buckets_[bi];
    // The array keeps its size, so this is possible while the bucket runs; its run function can
    // then meet a null entry.
    bucket.items[static_cast<size_t>(slot)] = nullptr;
    // The hole is closed by the next run: closing it now would make tearing
    // down a scene of n behaviours cost n * n.
    ++bucket.holes;
}

void DispatchList::compact(Bucket& bucket, uint32_t) {
    if (bucket.holes == 0) return;
    // Stable, so the call order stays the order in which behaviours went live.
    size_t w = 0;
    for (size_t r = 0; r < bucket.items.size(); ++r) {
        Behaviour* b = bucket.items[r];
        if (!b) continue;
        // The slot must follow the move, or a later remove would clear another behaviour's entry.
        // With [a, null, c], c moves from slot 2 to slot 1.
        b->dispatchSlot_[phase_] = static_cast<int32_t>(w);
        bucket.items[w++] = b;
    }
    bucket.items.resize(w);
    bucket.holes = 0;
}

void DispatchList::run() {
    // Compaction has to come before running_ is set, while no run function holds a pointer into
    // items.
    for (uint32_t i = 0; i < buckets_.size(); ++i) compact(buckets_[i], i);
    running_ = true;
    for (auto& bucket : buckets_)
        if (!bucket.items.empty()) bucket.fn(bucket.items.data(), bucket.items.size());
    running_ = false;
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [b, fn] : pending) {
        // Reset from -2, or add would take it for already listed and return. What was added during
        // this run is first called in the next one.
        b->dispatchSlot_[phase_] = -1;
        add(*b, fn);
    }
}

size_t DispatchList::size() const {
    size_t n = pending_.size();
    // Holes are not counted: 5 items with 2 holes and 1 pending make 4.
    for (const auto& b : buckets_) n += b.items.size() - b.holes;
    return n;
}

// ---------------------------------------------------------------------------
// Lifecycle

namespace {

bool sceneIsLive(Engine& e, Scene* s) {
    return s && (s == e.scenes().activeScene() || s == &e.scenes().persistentScene());
}

// Lists parents before their children. Children switched off themselves are skipped with all below
// them, as they are inactive whatever the parent's state. The first object is not tested; the
// caller has settled its state.
void collect(GameObject& go, bool active, std::vector<GameObject*>& out,
             void (*set)(GameObject&, bool)) {
    set(go, active);
    out.push_back(&go);
    for (const auto& c : go.children())
        if (c->activeSelf()) collect(*c, active, out, set);
}

}  // namespace

void Lifecycle::activationChanged(GameObject& go) {
    // A root object has no parent to ask, so its scene decides.
    bool parentActive = go.parent_ ? go.parent_->activeInHierarchy_ : sceneIsLive(engine_, go.scene_);
    bool now = parentActive && go.activeSelf_;
    if (now == go.activeInHierarchy_) return;
    // Flags first, for the whole affected subtree, so callbacks see a
    // consistent hierarchy; then callbacks, re-checking each object because a
    // callback may have switched it again.
    Scratch scratch(*this);
    std::vector<GameObject*>& affected = scratch.list;
    collect(go, now, affected, [](GameObject& g, bool a) { g.activeInHierarchy_ = a; });
    for (GameObject* o : affected) {
        if (o->activeInHierarchy_ != now) continue;
        if (now) activateComponents(*o);
        else deactivateComponents(*o);
    }
}

void Lifecycle::activateComponents(GameObject& go) {
    // By index with the size read anew, because a hook may add components and reallocate the
    // vector.
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (c.classInfo().isBehaviour) {
            auto& b = static_cast<Behaviour&>(c);
            if (!b.awoken_) {
                // Set before the call, so that an activation from inside Awake does not run it a
                // second time.
                b.awoken_ = true;
                guarded(b, "Awake", [&] { b.Awake(); });
                // Awake switched the object off. The remaining components keep awoken_ false and
                // get their Awake at the next activation.
                if (!go.activeInHierarchy_) return;
            }
        }
        if (c.enabled_ && !c.live_ && go.activeInHierarchy_) setLive(c, true);
    }
}

void Lifecycle::deactivateComponents(GameObject& go) {
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (c.live_) setLive(c, false);
        // Done for disabled behaviours too, not just live ones. Pending invokes are left alone
        // here; they are cancelled on destruction.
        if (c.classInfo().isBehaviour) engine_.routines().stopAll(static_cast<Behaviour&>(c));
    }
}

void Lifecycle::setLive(Component& c, bool live) {
    // Set before the hook, so that enabledChanged called from within it compares against the new
    // state.
    c.live_ = live;
    if (live) guarded(c, "OnEnable", [&] { c.becameLive(); });
    else guarded(c, "OnDisable", [&] { c.becameDead(); });
}

void Lifecycle::enabledChanged(Component& c) {
    GameObject* go = c.gameObject();
    // An object waiting for destruction can still lose live components here but gains none.
    bool shouldLive = c.enabled_ && go->activeInHierarchy_ && !go->destroyQueued_;
    if (shouldLive == c.live_) return;
    if (shouldLive && c.classInfo().isBehaviour) {
        auto& b = static_cast<Behaviour&>(c);
        if (!b.awoken_) {
            b.awoken_ = true;
            guarded(b, "Awake", [&] { b.Awake(); });
            if (!(c.enabled_ && go->activeInHierarchy_)) return;
        }
    }
    setLive(c, shouldLive);
}

void Lifecycle::componentAdded(Component& c) {
    GameObject* go = c.gameObject();
    // On an inactive object Awake waits until activateComponents reaches the component.
    if (!go->activeInHierarchy_) return;
    if (c.classInfo().isBehaviour) {
        auto& b = static_cast<Behaviour&>(c);
        b.awoken_ = true;
        guarded(b, "Awake", [&] { b.Awake(); });
    }
    if (c.enabled_ && !c.live_ && go->activeInHierarchy_) setLive(c, true);
}

void Lifecycle::runStarts() {
    // Start may make more behaviours live; they start in this same pass.
    while (!starts_.empty()) {
        // Swapped, not moved: both lists keep their capacity from frame to frame.
        std::vector<Ref<Behaviour>>& batch = startBatch_;
        batch.clear();
        // Behaviours queued by a Start land in the other vector, so the loop below is not
        // disturbed; the outer loop picks them up.
        batch.swap(starts_);
        for (auto& ref : batch) {
            Behaviour* b = ref.get();
            if (!b) continue;
            b->startQueued_ = false;
            // One switched off before its Start keeps started_ false and can be queued again
            // later.
            if (!b->live_ || b->started_) continue;
            b->started_ = true;
            guarded(*b, "Start", [&] { b->Start(); });
            // Start may have disabled or destroyed its own component, which then must not enter
            // the dispatch lists.
            if (!b->live_) continue;
            const ClassInfo& ci = b->classInfo();
            if (ci.update) update.add(*b, ci.update);
            if (ci.fixedUpdate) fixedUpdate.add(*b, ci.fixedUpdate);
            if (ci.lateUpdate) lateUpdate.add(*b, ci.lateUpdate);
        }
        batch.clear();
    }
}

void Lifecycle::queueDestroy(GameObject& go) {
    if (go.destroyQueued_) return;
    go.destroyQueued_ = true;
    destroyObjects_.push_back(&go);
}

void Lifecycle::queueDestroy(Component& c) {
    if (!c.gameObject() || &c == &c.gameObject()->transform()) return;  // a transform goes with its object
    // No check for duplicates: if queued twice, the second Ref reads null in flushDestroys once
    // the first has freed the component.
    destroyComponents_.push_back(&c);
}

void Lifecycle::flushDestroys() {
    // OnDestroy may destroy more; keep going until nothing is queued.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // Moved out first, so that hooks can queue more without changing the list being walked.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            GameObject* go = c->gameObject();
            // The order is OnDisable, then routines and invokes stopped, then OnDestroy, and only
            // then is the component freed. A behaviour that never had Awake gets no OnDestroy.
            if (c->live_) setLive(*c, false);
            if (c->classInfo().isBehaviour) {
                auto& b = static_cast<Behaviour&>(*c);
                engine_.routines().stopAll(b);
                engine_.routines().cancelInvoke(b, nullptr);
                if (b.awoken_) guarded(b, "OnDestroy", [&] { b.OnDestroy(); });
            }
            auto& v = go->components_;
            // Searched by pointer only now, since the hooks above may have changed the vector.
            v.erase(std::remove_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; }), v.end());
        }
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& ref : objs)
            if (GameObject* go = ref.get()) destroyNow(*go);
    }
}

void Lifecycle::destroyComponentsOf(GameObject& go) {
    for (auto& c : go.components_) {
        if (!c->classInfo().isBehaviour) continue;
        auto& b = static_cast<Behaviour&>(*c);
        engine_.routines().stopAll(b);
        engine_.routines().cancelInvoke(b, nullptr);
        if (b.awoken_) guarded(b, "OnDestroy", [&] { b.OnDestroy(); });
    }
    // Visits inactive children as well, unlike collect, since they may have been awake earlier.
    for (auto& ch : go.children_) destroyComponentsOf(*ch);
}

void Lifecycle::destroyNow(GameObject& go) {
    // Keeps enabledChanged from making components live again during the hooks below, and makes a
    // further queueDestroy of this object do nothing.
    go.destroyQueued_ = true;
    if (go.activeInHierarchy_) {
        Scratch scratch(*this);
        collect(go, false, scratch.list, [](GameObject& g, bool a) { g.activeInHierarchy_ = a; });
        // The whole subtree gets its OnDisable before any OnDestroy runs.
        for (GameObject* o : scratch.list) deactivateComponents(*o);
    }
    destroyComponentsOf(go);
    // Detach and free; every Ref to the subtree reads null from here on.
    std::unique_ptr<GameObject> owned;
    if (GameObject* p = go.parent_) {
        auto& kids = p->children_;
        for (auto it = kids.begin(); it != kids.end(); ++it)
            if (it->get() == &go) { owned = std::move(*it); kids.erase(it); break; }
    } else if (go.scene_) {
        owned = go.scene_->detachRoot(&go);
    }
}

}  // namespace engine
