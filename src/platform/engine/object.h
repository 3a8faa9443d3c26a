// Identity of runtime objects and weak references to them.
//
// Every scene object and component registers itself in one process-wide slot
// table. A slot carries a generation that changes when its object dies, so a
// `Ref<T>` taken earlier reads as null afterwards instead of dangling. This is
// what makes a static `instance` of a component whose scene was unloaded read
// as absent. Objects belong to the main thread; a background scene load may
// create them (see BackgroundObjects) and hand them over.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/engine/asserts.h"

namespace engine {

class ClassInfo;

// Memory for the runtime's many small blocks (objects, components, their
// lists), recycled through per-size free lists of the thread that frees
// them instead of going back to malloc; it stays with the free lists for
// the rest of the run. Blocks are 16-byte aligned. Sanitizer builds use
// plain new and delete, so that use after free is still caught.
void* recycledAlloc(std::size_t size);
void recycledFree(void* p, std::size_t size) noexcept;

template <class T>
struct RecyclingAllocator {
    static_assert(alignof(T) <= 16, "recycled blocks are 16-byte aligned");
    using value_type = T;
    RecyclingAllocator() = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(recycledAlloc(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { recycledFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const { return true; }
};

struct ObjectId {
    uint32_t index = 0;  // slot 0 is never used, so {0, 0} is null
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

namespace detail {
// The slot table behind object ids (object.cpp keeps it). Here so that the
// liveness check inlines: every Ref::get makes it, thousands of times a frame.
struct ObjectSlot {
    uint32_t generation = 1;
    bool used = false;
};
constexpr uint32_t kSlotChunkBits = 16;
constexpr uint32_t kSlotChunkMask = (1u << kSlotChunkBits) - 1;
constexpr std::size_t kSlotChunks = std::size_t{1} << (32 - kSlotChunkBits);
// Chunks never move once made, so ids can be checked while a loading thread adds some.
extern constinit std::atomic<ObjectSlot*> objectSlotChunks[kSlotChunks];
}  // namespace detail

class Object {
public:
    Object();
    // A copy is a new object with its own identity (Instantiate relies on it).
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    ObjectId id() const { return id_; }

    // Is an object with this id still alive?
    static bool alive(ObjectId id) {
        if (id.index == 0) return false;
        const detail::ObjectSlot* chunk =
            detail::objectSlotChunks[id.index >> detail::kSlotChunkBits].load(std::memory_order_acquire);
        if (!chunk) return false;
        const detail::ObjectSlot& s = chunk[id.index & detail::kSlotChunkMask];
        return s.used && s.generation == id.generation;
    }

    // Scene objects and components come and go by the thousand (Instantiate,
    // scene loads): their memory is recycled (recycledAlloc above).
    static void* operator new(std::size_t size) { return recycledAlloc(size); }
    static void operator delete(void* p, std::size_t size) noexcept { recycledFree(p, size); }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
        ::operator delete(p, size, align);
    }

    // Scratch used while cloning a template: marks an object as part of the
    // subtree being copied and points at its copy. Meaningless otherwise.
    uint32_t cloneEpoch_ = 0;
    Object* cloneCopy_ = nullptr;

private:
    ObjectId id_;
};

// Runtime-only state of a component (its place in the engine's lists, what it
// is doing right now): a copy made by Instantiate starts from the initial
// value instead of the original's, so that the component's copy constructor
// can be defaulted and copy exactly what it declares.
//   Fresh<bool> playing_;                 // false in every copy
//   Fresh<uint32_t, 0xffffffffu> id_;     // an initial value of its own (integers, pointers, enums)
//   Fresh<std::map<std::string, bool>> m; // a class: it is one, starting empty
//   struct Run { double since = -1; };    // any other initial value: a struct's
//   Fresh<Run> run_;
// Only copying starts anew; assignment (a = b) assigns the value as usual.
template <class T, auto... Initial>
class Fresh {
    static_assert(!std::is_class_v<T> && sizeof...(Initial) <= 1);

public:
    Fresh() = default;
    Fresh(T v) : v_(v) {}
    Fresh(const Fresh&) {}
    Fresh& operator=(const Fresh& o) {
        v_ = o.v_;
        return *this;
    }
    Fresh& operator=(T v) {
        v_ = v;
        return *this;
    }
    operator T&() { return v_; }
    operator const T&() const { return v_; }
    T operator->() const
        requires std::is_pointer_v<T>
    {
        return v_;
    }

private:
    T v_ = T{Initial...};
};

template <class T>
    requires std::is_class_v<T>
class Fresh<T> : public T {
public:
    Fresh() = default;
    Fresh(const Fresh&) : T() {}
    Fresh& operator=(const Fresh& o) {
        T::operator=(o);
        return *this;
    }
    using T::operator=;
};

// While one lives, objects made on this thread are being built for the main
// thread (a background scene load): they take ids the main thread never
// hands out, and ids they free go back through the main thread.
class BackgroundObjects {
public:
    BackgroundObjects();
    ~BackgroundObjects();
    BackgroundObjects(const BackgroundObjects&) = delete;
    BackgroundObjects& operator=(const BackgroundObjects&) = delete;
};

// Weak, typed reference. Reads as null once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}

    T* get() const { return ptr_ && Object::alive(id_) ? ptr_ : nullptr; }
    // Dereferencing asks for a live target: test with get() or `if (ref)` first.
    T* operator->() const { return live(); }
    T& operator*() const { return *live(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    // The raw pointer without the liveness check, for the clone remapper only.
    T* unchecked() const { return ptr_; }

private:
    T* live() const {
        T* p = get();
        CARSIM_ASSERT(p, ptr_ ? "dereferencing a Ref whose object was destroyed" : "dereferencing a null Ref");
        return p;
    }
    T* ptr_ = nullptr;
    ObjectId id_;
};

}  // namespace engine
