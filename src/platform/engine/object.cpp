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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
constexpr std::size_t kGrain = 16;
constexpr std::size_t kMaxRecycled = 1024;  // bigger objects are rare; they use plain new
struct FreeBlock {
    FreeBlock* next;
};
// Trivially destructible, so objects freed during static destruction still find it.
thread_local FreeBlock* tFree[kMaxRecycled / kGrain + 1];

std::size_t sizeClass(std::size_t n) { return (n + kGrain - 1) / kGrain; }

}  // namespace

void* recycledAlloc(std::size_t size) {
    if (!kRecycle || size > kMaxRecycled) return ::operator new(size);
    std::size_t c = sizeClass(size);
    if (FreeBlock* b = tFree[c]) {
        tFree[c] = b->next;
        return b;
    }
    return ::operator new(c * kGrain);
}

void recycledFree(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kRecycle || size > kMaxRecycled) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    std::size_t c = sizeClass(size);
    b->next = tFree[c];
    tFree[c] = b;
}

Object::Object() : id_(registry().acquire()) {}
Object::Object(const Object&) : id_(registry().acquire()) {}
Object::~Object() { registry().release(id_); }

bool Object::alive(ObjectId id) {
    const auto& slots = registry().slots;
    return id.index != 0 && id.index < slots.size() && slots[id.index].used &&
           slots[id.index].generation == id.generation;
}

}  // namespace engine
