#include "platform/engine/object.h"

#include <atomic>
#include <cassert>
#include <mutex>

namespace engine {

constinit std::atomic<detail::ObjectSlot*> detail::objectSlotChunks[detail::kSlotChunks] = {};

namespace {

using Slot = detail::ObjectSlot;

// Objects made on a background loading thread (see BackgroundObjects).
thread_local bool tBackground = false;

// Slot 0 stays unused so that a zero id is null. Slots live in chunks that
// never move, so the main thread can check ids while a loading thread adds
// objects: that thread takes only never-used slots (an atomic counter), and
// the free list belongs to the main thread alone. Objects freed off the main
// thread (a failed background load) give their slots back through `pending`.
class Registry {
public:
    ObjectId acquire() {
        uint32_t index;
        if (!tBackground) {
            if (hasPending_.load(std::memory_order_relaxed)) [[unlikely]]
                drain();
            if (!free_.empty()) {
                index = free_.back();
                free_.pop_back();
                Slot& s = slot(index);
                s.used = true;
                return {index, s.generation};
            }
        }
        index = next_.fetch_add(1, std::memory_order_relaxed);
        assert(index != 0 && "object ids exhausted");
        Slot& s = slot(index);
        s.used = true;
        return {index, s.generation};
    }

    void release(ObjectId id) {
        if (tBackground) [[unlikely]] {
            std::lock_guard lock(pendingMutex_);
            pending_.push_back(id);
            hasPending_.store(true, std::memory_order_relaxed);
            return;
        }
        Slot& s = slot(id.index);
        assert(s.used && s.generation == id.generation && "object released twice");
        s.used = false;
        ++s.generation;
        if (s.generation == 0) s.generation = 1;  // wrapped; keep 0 meaning null
        free_.push_back(id.index);
    }

private:
    static constexpr uint32_t kChunkBits = detail::kSlotChunkBits;
    static constexpr uint32_t kChunkMask = detail::kSlotChunkMask;

    Slot& slot(uint32_t index) {
        std::atomic<Slot*>& c = detail::objectSlotChunks[index >> kChunkBits];
        Slot* chunk = c.load(std::memory_order_acquire);
        if (!chunk) [[unlikely]] {
            std::lock_guard lock(chunkMutex_);
            chunk = c.load(std::memory_order_relaxed);
            if (!chunk) {
                chunk = new Slot[size_t{1} << kChunkBits];  // kept for the whole run
                c.store(chunk, std::memory_order_release);
            }
        }
        return chunk[index & kChunkMask];
    }

    void drain() {
        std::vector<ObjectId> ids;
        {
            std::lock_guard lock(pendingMutex_);
            ids.swap(pending_);
            hasPending_.store(false, std::memory_order_relaxed);
        }
        for (ObjectId id : ids) release(id);
    }

    std::atomic<uint32_t> next_{1};
    std::vector<uint32_t> free_;
    std::mutex chunkMutex_;
    std::mutex pendingMutex_;
    std::vector<ObjectId> pending_;
    std::atomic<bool> hasPending_{false};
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

BackgroundObjects::BackgroundObjects() { tBackground = true; }
BackgroundObjects::~BackgroundObjects() { tBackground = false; }

}  // namespace engine
