// Activation, the per-frame dispatch lists, Start and deferred destruction.
//
// The frame never walks the scene tree: behaviours that define a per-frame
// hook sit in per-class buckets while they are live, and only those are
// called. A bucket is never reallocated while it runs; additions made during a
// run wait in a side list, and removals leave a hole that the next run
// closes before it starts.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/engine/game_object.h"

namespace engine {

class Engine;

class DispatchList {
public:
    explicit DispatchList(int phase) : phase_(phase) {}
    void add(Behaviour& b, ClassInfo::RunAll fn);
    void remove(Behaviour& b);
    void run();
    size_t size() const;

private:
    struct Bucket {
        const ClassInfo* cls;
        ClassInfo::RunAll fn;
        std::vector<Behaviour*> items;
        size_t holes = 0;
    };
    void compact(Bucket& bucket, uint32_t bucketIndex);
    int phase_;
    bool running_ = false;
    std::vector<Bucket> buckets_;
    std::vector<int32_t> bucketOfType_;
    std::vector<std::pair<Behaviour*, ClassInfo::RunAll>> pending_;
};

class Lifecycle {
public:
    explicit Lifecycle(Engine& e) : engine_(e) {}

    // Re-evaluates activeInHierarchy below `go` and runs Awake/OnEnable or
    // OnDisable for every object whose state changed.
    void activationChanged(GameObject& go);
    void enabledChanged(Component& c);
    void componentAdded(Component& c);

    void runStarts();
    void queueDestroy(GameObject& go);
    void queueDestroy(Component& c);
    void flushDestroys();
    // Destroys at once, with OnDisable and OnDestroy (scene unload, shutdown).
    void destroyNow(GameObject& go);

    DispatchList update{0}, fixedUpdate{1}, lateUpdate{2};
    size_t pendingStarts() const { return starts_.size(); }

private:
    void setLive(Component& c, bool live);
    void activateComponents(GameObject& go);
    void deactivateComponents(GameObject& go);
    void destroyComponentsOf(GameObject& go);
    friend class Behaviour;

    // Object lists for activationChanged and destroyNow, one per nesting level
    // (callbacks switch objects too), kept so that they allocate only once.
    struct Scratch {
        explicit Scratch(Lifecycle& lc)
            : owner(lc), list(lc.depth_ < lc.scratch_.size() ? lc.scratch_[lc.depth_] : lc.scratch_.emplace_back()) {
            ++owner.depth_;
            list.clear();
        }
        ~Scratch() { --owner.depth_; }
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        Lifecycle& owner;
        std::vector<GameObject*>& list;
    };

    Engine& engine_;
    std::deque<std::vector<GameObject*>> scratch_;  // a deque: outer levels keep their lists while inner ones are added
    size_t depth_ = 0;
    std::vector<Ref<Behaviour>> starts_;
    std::vector<Ref<Behaviour>> startBatch_;  // the batch runStarts() is working through
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
};

}  // namespace engine
