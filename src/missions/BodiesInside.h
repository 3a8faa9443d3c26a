// Which bodies are inside a volume, each counted once. A vehicle carries more
// than one collider (body and cabin) and each reports its own enter and
// leave, so a volume that acted on every report would act once per
// collider. Colliders are grouped by their rigid body; one without a body
// counts alone.
#pragma once

#include <vector>

#include "platform/engine/object.h"

namespace engine {
class Collider;
}

namespace carsim {

class BodiesInside {
public:
    BodiesInside() = default;
    // Runtime state: a copied volume starts empty.
    BodiesInside(const BodiesInside&) {}
    BodiesInside& operator=(const BodiesInside&) { return *this; }

    // True when `other` is the first collider of its body to enter.
    bool enter(const engine::Collider& other);
    // True when `other` was the last collider of its body inside.
    bool exit(const engine::Collider& other);
    // A volume switched off loses its overlaps without leave events.
    void clear() { inside_.clear(); }
    bool empty() const { return inside_.empty(); }

private:
    struct Entry {
        engine::ObjectId body;
        int colliders;
    };
    std::vector<Entry> inside_;
};

}  // namespace carsim
