// One declaration per component.
//
// Each component class lists its fields and public operations once, by their
// exact names, in a static `declare(Class<T>&)`. Scene loading, Instantiate's
// reference remapping, button bindings, Invoke, dumps, scenario expectations
// and validation all read that declaration; there is no second list.
//
//   void LoadingManager::declare(engine::Class<LoadingManager>& c) {
//       c.field("SceneName", &LoadingManager::SceneName)
//        .field("LoadingPanel", &LoadingManager::LoadingPanel)
//        .op("LoadScene", &LoadingManager::LoadScene);
//   }
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/data_view.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class Behaviour;
class Component;
class GameObject;
class Transform;
class ClassInfo;
struct StructInfo;
struct EnumInfo;
class Routine;

// Written values (dumps, expectations) are JSON documents. Only declared
// here: code that looks inside one includes <nlohmann/json.hpp> itself.
using Json = nlohmann::json;

// A scalar kept as the data wrote it, for its owner to interpret later (a
// button's argument): null, true/false, an integer, a number or a string.
struct DataScalar {
    DataView::Kind kind = DataView::Kind::Null;  // never Array or Object
    bool b = false;
    int64_t i = 0;
    double d = 0;
    std::string s;

    // As code writes a value ({target, "Comp", "Op", 3}).
    DataScalar() = default;
    DataScalar(std::nullptr_t) {}
    DataScalar(bool v) : kind(DataView::Kind::Bool), b(v) {}
    DataScalar(int v) : kind(DataView::Kind::Int), i(v) {}
    DataScalar(int64_t v) : kind(DataView::Kind::Int), i(v) {}
    DataScalar(float v) : kind(DataView::Kind::Number), d(v) {}
    DataScalar(double v) : kind(DataView::Kind::Number), d(v) {}
    DataScalar(std::string v) : kind(DataView::Kind::String), s(std::move(v)) {}
    DataScalar(const char* v) : kind(DataView::Kind::String), s(v) {}

    bool isNull() const { return kind == DataView::Kind::Null; }
    bool isBool() const { return kind == DataView::Kind::Bool; }
    bool isInt() const { return kind == DataView::Kind::Int; }
    bool isNumber() const { return kind == DataView::Kind::Int || kind == DataView::Kind::Number; }
    bool isString() const { return kind == DataView::Kind::String; }
    double number() const { return kind == DataView::Kind::Int ? static_cast<double>(i) : d; }
    bool operator==(const DataScalar&) const = default;
};

enum class FieldKind { Bool, Int, Float, String, Vec2, Vec3, Color, Enum, ObjectRef, ComponentRef, Asset, Array, Struct, Any };

// Type of a declared field, for loading, dumping and error messages.
struct FieldType {
    FieldType(FieldKind k, std::string n) : kind(k), name(std::move(n)) {}
    FieldKind kind;
    std::string name;                        // "int", "GameObject", "Slider", "array of GameObject"
    const FieldType* element = nullptr;      // Array
    const StructInfo* structInfo = nullptr;  // Struct
    const ClassInfo* componentClass = nullptr;  // ComponentRef (Transform too)
    const EnumInfo* enumInfo = nullptr;      // Enum
    std::string assetKind;                   // Asset: "AudioClip", "Material", "Texture", "Sprite"

    // Reading a live value in place (at a field's address), for readers that
    // walk paths through arrays and references without going through text.
    GameObject* (*refObject)(const void* ref) = nullptr;         // ObjectRef, ComponentRef: the object, or null
    Component* (*refComponent)(const void* ref) = nullptr;       // ComponentRef: the component, or null
    size_t (*arraySize)(const void* array) = nullptr;            // Array
    const void* (*arrayAt)(const void* array, size_t i) = nullptr;  // Array: element i < arraySize
};

// What the loader offers to a field while reading scene data.
class ReadContext {
public:
    // Sets a reference field once the object it names is known: false when
    // `target` cannot serve (e.g. lacks the wanted component).
    using Assign = bool (*)(void* slot, GameObject* target);

    virtual ~ReadContext() = default;
    // Reports a data error at the current location ("file: object path: Component.field").
    virtual void error(std::string_view message) = 0;
    // Queues a reference for resolution once the whole tree exists. `path`
    // stays valid until then (it points into the document); `wanted` names
    // what the field takes, for the error when the object cannot serve.
    virtual void reference(std::string_view path, void* slot, Assign assign, const FieldType* wanted) = 0;
    // Looks up a named asset of the given kind; null, after reporting it, when unknown.
    virtual void* asset(std::string_view kind, std::string_view name) = 0;
    // Nested location for error messages: an array element, a struct member.
    virtual void pushIndex(size_t index) = 0;
    virtual void pushMember(std::string_view name) = 0;
    virtual void pop() = 0;
};

// Where a field's value goes when it is written out (dumps, scenario
// expectations): the value in JSON terms, one call per value.
class DataWriter {
public:
    virtual ~DataWriter() = default;
    virtual void null() = 0;
    virtual void boolean(bool v) = 0;
    virtual void integer(int64_t v) = 0;
    virtual void number(double v) = 0;
    virtual void string(std::string_view v) = 0;
    virtual void beginArray() = 0;
    virtual void endArray() = 0;
    virtual void beginObject() = 0;
    virtual void key(std::string_view k) = 0;  // before each member's value
    virtual void endObject() = 0;
};

// Rewrites references that point into a cloned subtree to the clones.
struct RemapContext {
    uint32_t epoch = 0;  // the mark of the objects being copied

    template <class T>
    void remap(Ref<T>& r) const {
        // A dead target is left alone (it reads null anyway); its memory may
        // be reused by an object of the tree being copied.
        T* p = r.get();
        if (!p) return;
        const Object* o = static_cast<const Object*>(p);
        if (o->cloneEpoch_ == epoch) r = static_cast<T*>(o->cloneCopy_);
    }
};

// Type-erased access to one field of an owner (component or struct).
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    virtual void read(void* owner, DataView value, ReadContext& ctx) const = 0;
    virtual void writeTo(const void* owner, DataWriter& out) const = 0;
    // The value as JSON, as writeTo gives it.
    Json write(const void* owner) const;
    virtual void remap(void* owner, const RemapContext& ctx) const = 0;
    virtual bool hasRefs() const = 0;
    // A null reference or an empty array: what a required field may not be.
    virtual bool unset(const void* owner) const = 0;
    virtual void* address(void* owner) const = 0;
};

struct FieldInfo {
    std::string name;
    const FieldType* type = nullptr;
    const FieldAccess* access = nullptr;  // made once, at registration (keepAccess), and kept for the run
    bool required = false;  // a reference the component cannot work without; validation insists on it
};

struct StructInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    bool hasRefs = false;
    const FieldInfo* field(std::string_view n) const;
};

struct EnumInfo {
    std::string name;
    std::vector<std::string> names;  // index = value
    int valueOf(std::string_view n) const;  // -1 when unknown
};

// Argument of an operation called from a button, a scenario or Invoke.
enum class ArgKind { None, Bool, Int, Float, String, Object, Enum };
using OpArg = std::variant<std::monostate, bool, int, float, std::string, GameObject*>;

struct OpParam {
    ArgKind kind = ArgKind::None;
    const EnumInfo* enumInfo = nullptr;  // ArgKind::Enum
};

struct OpInfo {
    std::string name;
    std::vector<OpParam> params;  // in declaration order
    // The first parameter, for callers that pass at most one argument
    // (buttons, Invoke): None when the operation takes none.
    ArgKind arg = ArgKind::None;
    const EnumInfo* enumInfo = nullptr;  // ArgKind::Enum
    // Calls with one argument per parameter; a missing argument, or one of
    // another kind, reads as the parameter type's zero.
    std::function<void(Component&, std::span<const OpArg>)> callWith;
    void call(Component& c, const OpArg& a) const { callWith(c, std::span<const OpArg>(&a, 1)); }
};

std::string_view argKindName(ArgKind k);
// Is `a` what an operation taking `kind` may be called with (an int serves a float)?
bool opArgFits(ArgKind kind, const OpArg& a);
std::string opArgMismatch(const Component& c, const char* op, ArgKind kind, const OpArg& a);

// Runtime description of a component class.
class ClassInfo {
public:
    std::string name;
    const ClassInfo* base = nullptr;
    uint32_t typeIndex = 0;
    bool isBehaviour = false;
    bool creatable = true;  // can be named in scene data
    std::vector<FieldInfo> fields;  // base fields first
    std::vector<OpInfo> ops;
    bool hasRefs = false;
    std::vector<const FieldAccess*> refFields;  // the fields that hold references, for Instantiate's remap

    std::unique_ptr<Component> (*create)() = nullptr;
    std::unique_ptr<Component> (*clone)(const Component&) = nullptr;

    // Per-frame hooks; only classes that define them are dispatched at all.
    // Each runs the hook over a whole bucket of that class, non-virtually.
    using RunAll = void (*)(Behaviour* const* items, size_t count);
    RunAll update = nullptr, fixedUpdate = nullptr, lateUpdate = nullptr;

    bool isA(const ClassInfo& other) const;
    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

// All registered classes, by name.
class ClassRegistry {
public:
    static ClassRegistry& get();
    const ClassInfo* find(std::string_view name) const;  // names are unique: a second class of a name is asserted
    const std::vector<const ClassInfo*>& all() const { return classes_; }
    void add(ClassInfo* info);

private:
    void place(const ClassInfo* info);
    std::vector<const ClassInfo*> classes_;
    // By name, open addressing (a scene load looks up every component's type):
    // a power-of-two table at most half full, empty slots null.
    std::vector<const ClassInfo*> byName_;
};

// ---------------------------------------------------------------------------
// Field traits: how each field type reads, writes and remaps.

template <class T, class = void>
struct FieldTraits;  // specialised below and in reflection_traits.h

// Struct types declare `static void declare(StructBuilder<T>&)`.
template <class T>
class StructBuilder;

// Enums opt in with a specialisation of EnumNames<E> carrying `static const EnumInfo& info()`.
template <class E>
struct EnumNames;

}  // namespace engine

#include "platform/engine/reflection_traits.h"
