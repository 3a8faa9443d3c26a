/*
 * Keeps a binary tree of axis-aligned boxes in one array whose nodes refer to each other by index.
 * Proxies are the leaves, with boxes fattened so that small moves leave the tree alone; an inner
 * node's box encloses its two children. Changes go through insertLeaf and removeLeaf, which repair
 * boxes and heights from the changed spot up to the root and rotate uneven nodes on the way. A
 * proxy's id is its leaf's index, which holds until destroyProxy, even across a rebuild.
 */
#include "platform/engine/physics/broad_phase.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace engine::physics {

namespace {

// Moving leaves are stretched this many steps ahead along their motion.
constexpr float kDisplacementMultiplier = 4.0f;

}  // namespace

// Free nodes are chained through `parent`. The array grows only when that chain is empty, and
// growth can move every node, so a Node reference taken before this call must not be used after
// it.
int32_t DynamicTree::allocateNode() {
    if (freeList_ == kNull) {
        nodes_.push_back(Node{});
        return static_cast<int32_t>(nodes_.size() - 1);
    }
    int32_t id = freeList_;
    freeList_ = nodes_[id].parent;
    nodes_[id] = Node{};
    return id;
}

// Height -1 is the mark of a free node; rebuild() and validate() go by it.
void DynamicTree::freeNode(int32_t node) {
    nodes_[node].parent = freeList_;
    nodes_[node].height = -1;
    nodes_[node].child1 = kNull;
    nodes_[node].child2 = kNull;
    freeList_ = node;
}

int32_t DynamicTree::createProxy(const Aabb& tight, uint32_t user) {
    int32_t id = allocateNode();
    nodes_[id].aabb = tight.fattened(margin_);
    nodes_[id].user = user;
    nodes_[id].height = 0;
    insertLeaf(id);
    ++proxyCount_;
    ++insertsSinceBuild_;
    return id;
}

void DynamicTree::destroyProxy(int32_t proxy) {
    // A freed node has no children either, so it is the height of 0 that tells a live leaf from a
    // free node.
    assert(proxy >= 0 && proxy < static_cast<int32_t>(nodes_.size()) && nodes_[proxy].isLeaf() &&
           nodes_[proxy].height == 0 && "destroyProxy: not a live proxy");
    removeLeaf(proxy);
    freeNode(proxy);
    --proxyCount_;
}

bool DynamicTree::moveProxy(int32_t proxy, const Aabb& tight, Vec3 displacement) {
    Aabb fat = tight.fattened(margin_);
    Vec3 d = displacement * kDisplacementMultiplier;
    for (int i = 0; i < 3; ++i) {
        if (d[i] < 0) fat.min[i] += d[i];
        else fat.max[i] += d[i];
    }

    const Aabb& current = nodes_[proxy].aabb;
    if (current.contains(tight)) {
        // Still inside; keep it unless the box is far bigger than needed now
        // (a fast object that has slowed down).
        Aabb huge = fat.fattened(4.0f * margin_);
        // With a margin of 0.1 and no displacement, `huge` reaches 0.5 beyond the tight box; a box
        // still stretched by 2 from an earlier move sticks out of it and is replaced.
        if (huge.contains(current)) return false;
    }
    removeLeaf(proxy);
    nodes_[proxy].aabb = fat;
    insertLeaf(proxy);
    return true;
}

void DynamicTree::refit(int32_t node) {
    Node& n = nodes_[node];
    const Node& c1 = nodes_[n.child1];
    const Node& c2 = nodes_[n.child2];
    n.height = 1 + std::max(c1.height, c2.height);
    n.aabb = c1.aabb.merged(c2.aabb);
}

void DynamicTree::insertLeaf(int32_t leaf) {
    if (root_ == kNull) {
        root_ = leaf;
        nodes_[leaf].parent = kNull;
        return;
    }

    // Walk down to the sibling that makes the tree's total surface smallest.
    Aabb leafBox = nodes_[leaf].aabb;
    int32_t index = root_;
    while (!nodes_[index].isLeaf()) {
        const Node& n = nodes_[index];
        float area = n.aabb.surfaceArea();
        float combinedArea = n.aabb.merged(leafBox).surfaceArea();
        // Cost of making a new parent for this node and the leaf.
        float cost = 2.0f * combinedArea;
        // Cost every level below pays for growing this node.
        float inheritance = 2.0f * (combinedArea - area);

        // A leaf child would need a new parent around both boxes, so its whole merged area counts;
        // an inner child adds only its growth. With areas 10 here and 14 merged, stopping costs 28
        // and inheritance is 8. A leaf child of merged area 12 costs 20, an inner one growing from
        // 6 to 9 costs 11 and is taken.
        auto descendCost = [&](int32_t child) {
            const Node& c = nodes_[child];
            float grown = c.aabb.merged(leafBox).surfaceArea();
            return (c.isLeaf() ? grown : grown - c.aabb.surfaceArea()) + inheritance;
        };
        float cost1 = descendCost(n.child1);
        float cost2 = descendCost(n.child2);
        if (cost < cost1 && cost < cost2) break;
        index = cost1 < cost2 ? n.child1 : n.child2;
    }

    int32_t sibling = index;
    int32_t oldParent = nodes_[sibling].parent;
    int32_t newParent = allocateNode();  // may reallocate: no references held across
    nodes_[newParent].parent = oldParent;
    nodes_[newParent].aabb = nodes_[sibling].aabb.merged(leafBox);
    nodes_[newParent].height = nodes_[sibling].height + 1;
    nodes_[newParent].child1 = sibling;
    nodes_[newParent].child2 = leaf;
    nodes_[sibling].parent = newParent;
    nodes_[leaf].parent = newParent;
    if (oldParent == kNull) {
        root_ = newParent;
    } else if (nodes_[oldParent].child1 == sibling) {
        nodes_[oldParent].child1 = newParent;
    } else {
        nodes_[oldParent].child2 = newParent;
    }

    // balance() may put another node in this place, so the refit and the step to the parent both
    // go on from the index it returns.
    for (int32_t i = nodes_[leaf].parent; i != kNull; i = nodes_[i].parent) {
        i = balance(i);
        refit(i);
    }
}

// The sibling takes the place of the leaf's parent, which is freed. The leaf itself stays
// allocated with its old links, for the caller to reinsert or free.
void DynamicTree::removeLeaf(int32_t leaf) {
    if (leaf == root_) {
        root_ = kNull;
        return;
    }
    int32_t parent = nodes_[leaf].parent;
    int32_t grandParent = nodes_[parent].parent;
    int32_t sibling = nodes_[parent].child1 == leaf ? nodes_[parent].child2 : nodes_[parent].child1;

    if (grandParent == kNull) {
        root_ = sibling;
        nodes_[sibling].parent = kNull;
        freeNode(parent);
        return;
    }
    if (nodes_[grandParent].child1 == parent) nodes_[grandParent].child1 = sibling;
    else nodes_[grandParent].child2 = sibling;
    nodes_[sibling].parent = grandParent;
    freeNode(parent);

    for (int32_t i = grandParent; i != kNull; i = nodes_[i].parent) {
        i = balance(i);
        refit(i);
    }
}

// If one child of `ia` is more than one level taller than the other, rotate
// that child up into `ia`'s place. Returns the node now at that place.
int32_t DynamicTree::balance(int32_t ia) {
    // The children's heights must be current, but this node's own may still date from before the
    // change; the callers refit it afterwards.
    Node& a = nodes_[ia];
    if (a.isLeaf() || a.height < 2) return ia;

    int32_t ib = a.child1, ic = a.child2;
    Node& b = nodes_[ib];
    Node& c = nodes_[ic];
    int32_t diff = c.height - b.height;

    // Finds the parent through the new child, whose `parent` must therefore be set before the
    // call.
    auto replaceInParent = [&](int32_t oldChild, int32_t newChild) {
        int32_t p = nodes_[newChild].parent;
        if (p == kNull) root_ = newChild;
        else if (nodes_[p].child1 == oldChild) nodes_[p].child1 = newChild;
        else nodes_[p].child2 = newChild;
    };

    // The taller child of c stays under c; the other fills the place c left in a. With heights b
    // 0, c 2, f 1, g 0, a takes b and g and drops to 1, and c ends at 2 where a stood at 3. a is
    // finished first because c's box and height are built from it.
    if (diff > 1) {  // rotate c up
        int32_t iF = c.child1, iG = c.child2;
        Node& f = nodes_[iF];
        Node& g = nodes_[iG];
        c.child1 = ia;
        c.parent = a.parent;
        a.parent = ic;
        replaceInParent(ia, ic);
        if (f.height > g.height) {
            c.child2 = iF;
            a.child2 = iG;
            g.parent = ia;
            a.aabb = b.aabb.merged(g.aabb);
            c.aabb = a.aabb.merged(f.aabb);
            a.height = 1 + std::max(b.height, g.height);
            c.height = 1 + std::max(a.height, f.height);
        } else {
            c.child2 = iG;
            a.child2 = iF;
            f.parent = ia;
            a.aabb = b.aabb.merged(f.aabb);
            c.aabb = a.aabb.merged(g.aabb);
            a.height = 1 + std::max(b.height, f.height);
            c.height = 1 + std::max(a.height, g.height);
        }
        return ic;
    }

    if (diff < -1) {  // rotate b up
        int32_t iD = b.child1, iE = b.child2;
        Node& d = nodes_[iD];
        Node& e = nodes_[iE];
        b.child1 = ia;
        b.parent = a.parent;
        a.parent = ib;
        replaceInParent(ia, ib);
        if (d.height > e.height) {
            b.child2 = iD;
            a.child1 = iE;
            e.parent = ia;
            a.aabb = c.aabb.merged(e.aabb);
            b.aabb = a.aabb.merged(d.aabb);
            a.height = 1 + std::max(c.height, e.height);
            b.height = 1 + std::max(a.height, d.height);
        } else {
            b.child2 = iE;
            a.child1 = iD;
            d.parent = ia;
            a.aabb = c.aabb.merged(d.aabb);
            b.aabb = a.aabb.merged(e.aabb);
            a.height = 1 + std::max(c.height, d.height);
            b.height = 1 + std::max(a.height, e.height);
        }
        return ib;
    }
    return ia;
}

// Leaves keep their indices and boxes. The inner nodes freed here, n - 1 for n leaves, are as many
// as buildRange() takes back, so the array does not grow.
void DynamicTree::rebuild() {
    insertsSinceBuild_ = 0;
    if (root_ == kNull) return;
    std::vector<int32_t> leaves;
    leaves.reserve(static_cast<size_t>(proxyCount_));
    for (int32_t i = 0; i < static_cast<int32_t>(nodes_.size()); ++i) {
        if (nodes_[i].height < 0) continue;
        if (nodes_[i].isLeaf()) leaves.push_back(i);
        else freeNode(i);
    }
    root_ = buildRange(leaves.data(), static_cast<int>(leaves.size()), kNull);
}

bool DynamicTree::rebuildIfWorn() {
    // With 80 proxies this comes due at 26 creations; reinsertions by moveProxy() are not counted.
    if (insertsSinceBuild_ < 16 + proxyCount_ / 8) return false;
    rebuild();
    return true;
}

// Splits the leaves at the median of their centres along the axis where the
// centres spread the most.
int32_t DynamicTree::buildRange(int32_t* leaves, int count, int32_t parent) {
    if (count == 1) {
        nodes_[leaves[0]].parent = parent;
        return leaves[0];
    }
    Vec3 lo = nodes_[leaves[0]].aabb.center(), hi = lo;
    for (int i = 1; i < count; ++i) {
        Vec3 c = nodes_[leaves[i]].aabb.center();
        lo = vmin(lo, c);
        hi = vmax(hi, c);
    }
    Vec3 spread = hi - lo;
    int axis = spread.x >= spread.y ? (spread.x >= spread.z ? 0 : 2) : (spread.y >= spread.z ? 1 : 2);
    // count is at least 2 here, so neither half is empty: 5 leaves split into 2 and 3.
    int mid = count / 2;
    std::nth_element(leaves, leaves + mid, leaves + count, [&](int32_t a, int32_t b) {
        // min + max is twice the centre, which sorts the same. Equal centres fall back to the node
        // index, so which leaves land in each half does not depend on their order in the array.
        float ca = nodes_[a].aabb.min[axis] + nodes_[a].aabb.max[axis];
        float cb = nodes_[b].aabb.min[axis] + nodes_[b].aabb.max[axis];
        return ca != cb ? ca < cb : a < b;
    });
    int32_t id = allocateNode();  // may reallocate: children are built after
    int32_t c1 = buildRange(leaves, mid, id);
    int32_t c2 = buildRange(leaves + mid, count - mid, id);
    nodes_[id].parent = parent;
    nodes_[id].child1 = c1;
    nodes_[id].child2 = c2;
    refit(id);
    return id;
}

// Clips the range 0..maxT against the box's two planes on each axis and hits if something is left.
// t counts in lengths of d, which need not be normalised. From x = 0 with d.x = 2, a box from 4 to
// 6 gives 2..3: maxT 1 misses, maxT 2 just touches and counts as a hit.
bool DynamicTree::segmentHitsBox(Vec3 p, Vec3 d, float maxT, const Aabb& b) {
    float tMin = 0, tMax = maxT;
    for (int i = 0; i < 3; ++i) {
        // Parallel to these two planes: there is no crossing to divide for, so the start point
        // alone decides.
        if (std::fabs(d[i]) < 1e-20f) {
            if (p[i] < b.min[i] || p[i] > b.max[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (b.min[i] - p[i]) * inv, t2 = (b.max[i] - p[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    return true;
}

bool DynamicTree::validateNode(int32_t id, int32_t parent, int& leaves) const {
    if (id < 0 || id >= static_cast<int32_t>(nodes_.size())) return false;
    const Node& n = nodes_[id];
    if (n.parent != parent || n.height < 0) return false;
    if (n.isLeaf()) {
        ++leaves;
        return n.height == 0 && n.child2 == kNull;
    }
    if (n.child2 == kNull) return false;
    if (!validateNode(n.child1, id, leaves) || !validateNode(n.child2, id, leaves)) return false;
    const Node& c1 = nodes_[n.child1];
    const Node& c2 = nodes_[n.child2];
    if (n.height != 1 + std::max(c1.height, c2.height)) return false;
    return n.aabb.contains(c1.aabb) && n.aabb.contains(c2.aabb);
}

bool DynamicTree::validate() const {
    int leaves = 0;
    if (root_ != kNull && !validateNode(root_, kNull, leaves)) return false;
    if (leaves != proxyCount_) return false;
    int freeCount = 0;
    for (int32_t i = freeList_; i != kNull; i = nodes_[i].parent) {
        // The count also ends the walk if the chain loops back on itself.
        if (nodes_[i].height != -1 || ++freeCount > static_cast<int>(nodes_.size())) return false;
    }
    // Every node is either in the tree (leaves and leaves - 1 inner nodes) or free.
    int inTree = leaves == 0 ? 0 : 2 * leaves - 1;
    return inTree + freeCount == static_cast<int>(nodes_.size());
}

}  // namespace engine::physics
