// Identity of runtime objects and weak references to them.
//
// Every scene object and component registers itself in one process-wide slot
// table. A slot carries a generation that changes when its object dies, so a
// `Ref<T>` taken earlier reads as null afterwards instead of dangling. This is
// what makes a static `instance` of a component whose scene was unloaded read
// as absent. Single-threaded: only the main thread creates or destroys objects.
#pragma once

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

class Object {
public:
    Object();
    // A copy is a new object with its own identity (Instantiate relies on it).
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    ObjectId id() const { return id_; }

    // Is an object with this id still alive?
    static bool alive(ObjectId id);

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
