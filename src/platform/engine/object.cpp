#include "platform/engine/object.h"

#include <cassert>

namespace engine {
namespace {

struct Slot {
    uint32_t generation = 1;
    bool used = false;
};

// Slot 0 stays unused so that a zero id is null.
struct Registry {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> free;

    ObjectId acquire() {
        uint32_t index;
        if (!free.empty()) {
            index = free.back();
            free.pop_back();
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.push_back(Slot{});
        }
        slots[index].used = true;
        return {index, slots[index].generation};
    }

    void release(ObjectId id) {
        Slot& s = slots[id.index];
        assert(s.used && s.generation == id.generation && "object released twice");
        s.used = false;
        ++s.generation;
        if (s.generation == 0) s.generation = 1;  // wrapped; keep 0 meaning null
        free.push_back(id.index);
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

Object::Object() : id_(registry().acquire()) {}
Object::Object(const Object&) : id_(registry().acquire()) {}
Object::~Object() { registry().release(id_); }

bool Object::alive(ObjectId id) {
    const auto& slots = registry().slots;
    return id.index != 0 && id.index < slots.size() && slots[id.index].used &&
           slots[id.index].generation == id.generation;
}

}  // namespace engine
