// Dynamic AABB tree: the broad phase. Leaves hold fattened boxes so that
// small moves need no tree change; inserts pick the sibling by surface-area
// cost and rotations keep the tree height logarithmic. A query touches only
// the branches whose boxes overlap it, so finding what is near a body costs
// about log(n) plus the number of hits, however many proxies there are.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"

namespace engine::physics {

class DynamicTree {
public:
    static constexpr int32_t kNull = -1;

    // margin: how much each leaf box is grown beyond the tight box, metres.
    explicit DynamicTree(float margin = 0.1f) : margin_(margin) {}

    // Adds a leaf for `tight` carrying `user`; returns its proxy id (stable
    // until destroyed, then reused).
    int32_t createProxy(const Aabb& tight, uint32_t user);
    void destroyProxy(int32_t proxy);

    // The object now has bounds `tight` after moving by `displacement`. Keeps
    // the leaf when its fat box still holds the object (and is not far too
    // big); otherwise reinserts it with a box stretched along the motion.
    // Returns true when the leaf was reinserted.
    bool moveProxy(int32_t proxy, const Aabb& tight, Vec3 displacement);

    const Aabb& fatAabb(int32_t proxy) const { return nodes_[proxy].aabb; }
    uint32_t user(int32_t proxy) const { return nodes_[proxy].user; }

    // Calls visit(user, proxy) for every leaf whose fat box overlaps `box`;
    // visit returns false to stop early. Order follows the tree layout, which
    // is a pure function of the call history.
    template <class Visit>
    void query(const Aabb& box, Visit&& visit) const;

    // Calls visit(user, proxy, maxFraction) for each leaf whose fat box the
    // segment from..to crosses before maxFraction. visit returns the new
    // maxFraction: 0 stops, a smaller value clips the rest of the search,
    // maxFraction itself carries on unchanged. The search starts clipped at
    // `maxFraction` (of the whole segment).
    template <class Visit>
    void rayCast(Vec3 from, Vec3 to, Visit&& visit, float maxFraction = 1) const;

    // Incremental inserts give a tree several times worse to query than one
    // built over all leaves at once. rebuild() does that (a top-down median
    // split, O(n log n)); proxy ids stay valid. rebuildIfWorn() rebuilds only
    // once the proxies created since the last build reach an eighth of the
    // tree, so the cost stays O(log n) per new proxy, amortised, and nothing
    // while the tree only sees moves (which reinsert near where they were).
    void rebuild();
    bool rebuildIfWorn();

    int height() const { return root_ == kNull ? 0 : nodes_[root_].height; }
    int proxyCount() const { return proxyCount_; }

    // Checks links, heights, bounds and the free list. For tests.
    bool validate() const;

private:
    struct Node {
        Aabb aabb;
        int32_t parent = kNull;  // next free node while on the free list
        int32_t child1 = kNull;
        int32_t child2 = kNull;
        int32_t height = 0;  // leaf 0, free -1
        uint32_t user = 0;
        bool isLeaf() const { return child1 == kNull; }
    };

    // Traversal stack: a fixed array, spilling to the heap only for
    // degenerate trees.
    class Stack {
    public:
        void push(int32_t v) {
            if (size_ < fixed_.size()) fixed_[size_] = v;
            else spill_.push_back(v);
            ++size_;
        }
        int32_t pop() {
            --size_;
            if (size_ < fixed_.size()) return fixed_[size_];
            int32_t v = spill_.back();
            spill_.pop_back();
            return v;
        }
        bool empty() const { return size_ == 0; }

    private:
        std::array<int32_t, 64> fixed_;
        std::vector<int32_t> spill_;
        size_t size_ = 0;
    };

    int32_t allocateNode();
    void freeNode(int32_t node);
    void insertLeaf(int32_t leaf);
    void removeLeaf(int32_t leaf);
    int32_t balance(int32_t a);
    int32_t buildRange(int32_t* leaves, int count, int32_t parent);
    void refit(int32_t node);
    bool validateNode(int32_t node, int32_t parent, int& leaves) const;

    static bool segmentHitsBox(Vec3 p, Vec3 d, float maxT, const Aabb& b);

    std::vector<Node> nodes_;
    int32_t root_ = kNull;
    int32_t freeList_ = kNull;
    int proxyCount_ = 0;
    int insertsSinceBuild_ = 0;
    float margin_;
};

template <class Visit>
void DynamicTree::query(const Aabb& box, Visit&& visit) const {
    if (root_ == kNull || !nodes_[root_].aabb.overlaps(box)) return;
    // Children are tested before they are pushed: a popped node is a hit.
    Stack stack;
    stack.push(root_);
    while (!stack.empty()) {
        int32_t id = stack.pop();
        const Node& n = nodes_[id];
        if (n.isLeaf()) {
            if (!visit(n.user, id)) return;
            continue;
        }
        if (nodes_[n.child1].aabb.overlaps(box)) stack.push(n.child1);
        if (nodes_[n.child2].aabb.overlaps(box)) stack.push(n.child2);
    }
}

template <class Visit>
void DynamicTree::rayCast(Vec3 from, Vec3 to, Visit&& visit, float maxFraction) const {
    if (root_ == kNull) return;
    Vec3 d = to - from;
    Stack stack;
    stack.push(root_);
    while (!stack.empty()) {
        int32_t id = stack.pop();
        const Node& n = nodes_[id];
        if (!segmentHitsBox(from, d, maxFraction, n.aabb)) continue;
        if (n.isLeaf()) {
            float value = visit(n.user, id, maxFraction);
            if (value <= 0) return;
            if (value < maxFraction) maxFraction = value;
        } else {
            stack.push(n.child1);
            stack.push(n.child2);
        }
    }
}

}  // namespace engine::physics
