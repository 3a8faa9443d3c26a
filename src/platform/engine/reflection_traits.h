// Field traits and the class builder behind the reflection declarations.
// Included from reflection.h; not meant to be included on its own.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace engine {

// Helpers implemented where GameObject is complete.
GameObject* ownerOf(const Component* c);
Transform* transformOf(GameObject* go);
GameObject* objectOfTransform(const Transform* t);
Component* findComponent(GameObject* go, const ClassInfo& cls);
// How a reference to `go` is written: "@Name" for a template, else its path.
void writeObjectRef(const GameObject* go, DataWriter& out);
// The type() functions below call this from a function-local static, so a FieldType is built and
// interned on the first call and later calls return the same pointer.
const FieldType* internType(FieldType t);  // keeps field types alive and shared
// Takes ownership and hands back a raw pointer, which FieldInfo::access and ClassInfo::refFields
// then share without owning it.
const FieldAccess* keepAccess(std::unique_ptr<FieldAccess> a);  // keeps a field's accessor for the run

// Each trait: type(), read(v, data, ctx), write(v, out), hasRefs, remap(v, ctx)
// and unset(v) (true for what a required field may not be).

// ---------------------------------------------------------------------------
// Scalars

template <>
struct FieldTraits<bool> {
    static const FieldType* type() { static auto t = internType({FieldKind::Bool, "bool"}); return t; }
    // A value of the wrong kind is reported and leaves v as it was, so the field keeps the value
    // its constructor gave it. The int, float and string readers below follow the same rule.
    static void read(bool& v, DataView j, ReadContext& ctx) {
        if (!j.isBool()) return ctx.error("expected true or false");
        v = j.asBool();
    }
    static void write(const bool& v, DataWriter& out) { out.boolean(v); }
    static constexpr bool hasRefs = false;
    static void remap(bool&, const RemapContext&) {}
    static bool unset(const bool&) { return false; }
};

template <>
struct FieldTraits<int> {
    static const FieldType* type() { static auto t = internType({FieldKind::Int, "int"}); return t; }
    static void read(int& v, DataView j, ReadContext& ctx) {
        if (!j.isInt()) return ctx.error("expected an integer");
        int64_t x = j.asInt();
        // The check is made on the 64-bit value, before the cast can lose bits: with a 32-bit int,
        // 3000000000 is reported and v keeps its old value.
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
            return ctx.error("integer out of range");
        v = static_cast<int>(x);
    }
    static void write(const int& v, DataWriter& out) { out.integer(v); }
    static constexpr bool hasRefs = false;
    static void remap(int&, const RemapContext&) {}
    static bool unset(const int&) { return false; }
};

template <>
struct FieldTraits<float> {
    static const FieldType* type() { static auto t = internType({FieldKind::Float, "float"}); return t; }
    static void read(float& v, DataView j, ReadContext& ctx) {
        if (!j.isNumber()) return ctx.error("expected a number");
        double d = j.asNumber();
        // Infinity and NaN are turned away here, so a bad number in the data does not spread
        // through later arithmetic on the field.
        if (!std::isfinite(d)) return ctx.error("expected a finite number");
        v = static_cast<float>(d);
    }
    // The float widens to double unchanged, so 0.1f reaches the writer as about 0.10000000149 and
    // not as 0.1. Expected values compared with the output have to allow for that.
    static void write(const float& v, DataWriter& out) { out.number(v); }
    static constexpr bool hasRefs = false;
    static void remap(float&, const RemapContext&) {}
    static bool unset(const float&) { return false; }
};

template <>
struct FieldTraits<std::string> {
    static const FieldType* type() { static auto t = internType({FieldKind::String, "string"}); return t; }
    static void read(std::string& v, DataView j, ReadContext& ctx) {
        if (!j.isString()) return ctx.error("expected a string");
        v = j.asString();
    }
    static void write(const std::string& v, DataWriter& out) { out.string(v); }
    static constexpr bool hasRefs = false;
    static void remap(std::string&, const RemapContext&) {}
    static bool unset(const std::string&) { return false; }
};

// A raw scalar, interpreted later by its owner (a button's argument).
template <>
struct FieldTraits<DataScalar> {
    static const FieldType* type() { static auto t = internType({FieldKind::Any, "value"}); return t; }
    static void read(DataScalar& v, DataView j, ReadContext& ctx);
    static void write(const DataScalar& v, DataWriter& out);
    static constexpr bool hasRefs = false;
    static void remap(DataScalar&, const RemapContext&) {}
    static bool unset(const DataScalar&) { return false; }
};

// `out` must have room for n floats. Callers use its contents only when the result is true.
bool readFloats(DataView j, float* out, int n, ReadContext& ctx);

template <>
struct FieldTraits<Vec2> {
    static const FieldType* type() { static auto t = internType({FieldKind::Vec2, "vector2"}); return t; }
    static void read(Vec2& v, DataView j, ReadContext& ctx) {
        float f[2];
        // v is assigned as a whole and only on success, so the uninitialised f is not copied after
        // a failed read and v cannot end up with one new and one old component.
        if (readFloats(j, f, 2, ctx)) v = {f[0], f[1]};
    }
    static void write(const Vec2& v, DataWriter& out) {
        out.beginArray();
        out.number(v.x);
        out.number(v.y);
        out.endArray();
    }
    static constexpr bool hasRefs = false;
    static void remap(Vec2&, const RemapContext&) {}
    static bool unset(const Vec2&) { return false; }
};

template <>
struct FieldTraits<Vec3> {
    static const FieldType* type() { static auto t = internType({FieldKind::Vec3, "vector"}); return t; }
    static void read(Vec3& v, DataView j, ReadContext& ctx) {
        float f[3];
        if (readFloats(j, f, 3, ctx)) v = {f[0], f[1], f[2]};
    }
    static void write(const Vec3& v, DataWriter& out) {
        out.beginArray();
        out.number(v.x);
        out.number(v.y);
        out.number(v.z);
        out.endArray();
    }
    static constexpr bool hasRefs = false;
    static void remap(Vec3&, const RemapContext&) {}
    static bool unset(const Vec3&) { return false; }
};

// Colours are written as [r, g, b, a] in 0..1 or as "#RRGGBB" / "#RRGGBBAA".
bool readColor(DataView j, Color& out, ReadContext& ctx);

template <>
struct FieldTraits<Color> {
    static const FieldType* type() { static auto t = internType({FieldKind::Color, "colour"}); return t; }
    // The field itself is passed, with no temporary as for the vectors, and the result is dropped.
    // What a failed read leaves in v is therefore decided by readColor alone.
    static void read(Color& v, DataView j, ReadContext& ctx) { readColor(j, v, ctx); }
    // Writes the array form with alpha, whichever of the two forms the data used.
    static void write(const Color& v, DataWriter& out) {
        out.beginArray();
        out.number(v.r);
        out.number(v.g);
        out.number(v.b);
        out.number(v.a);
        out.endArray();
    }
    static constexpr bool hasRefs = false;
    static void remap(Color&, const RemapContext&) {}
    static bool unset(const Color&) { return false; }
};

// ---------------------------------------------------------------------------
// Enums

// Reads an enum value by name or index; -1 (after reporting) when it is neither.
int readEnum(const EnumInfo& info, DataView j, ReadContext& ctx);
void writeEnum(const EnumInfo& info, int value, DataWriter& out);

// Matches any enum type, but compiles only where EnumNames<E> is specialised before use, normally
// through CARSIM_ENUM.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const FieldType* type() {
        static auto t = [] {
            FieldType ft{FieldKind::Enum, EnumNames<E>::info().name};
            // The address is kept for the run, so info() has to return an object of static
            // lifetime, as the one CARSIM_ENUM generates does.
            ft.enumInfo = &EnumNames<E>::info();
            return internType(ft);
        }();
        return t;
    }
    static void read(E& v, DataView j, ReadContext& ctx) {
        int x = readEnum(EnumNames<E>::info(), j, ctx);
        // Index 0 is a valid value, hence the test for >= 0; -1 leaves v unchanged. The cast
        // relies on the enumerators counting up from 0 in the order of the names: with {"Off",
        // "On"}, "On" gives 1 and so static_cast<E>(1).
        if (x >= 0) v = static_cast<E>(x);
    }
    static void write(const E& v, DataWriter& out) { writeEnum(EnumNames<E>::info(), static_cast<int>(v), out); }
    static constexpr bool hasRefs = false;
    static void remap(E&, const RemapContext&) {}
    static bool unset(const E&) { return false; }
};

// ---------------------------------------------------------------------------
// References to scene objects, transforms and components.

template <class T>
struct RefTarget {
    // GameObject, Transform or a component class with staticClass().
    static const ClassInfo* componentClass() {
        // Null stands for "the object itself, no component wanted"; FieldTraits<Ref<T>>::type()
        // uses it to choose between ObjectRef and ComponentRef.
        if constexpr (std::is_same_v<T, GameObject>) return nullptr;
        else return &T::staticClass();
    }
    static std::string name() {
        if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
        else return T::staticClass().name;
    }
    // Goes from an object to the thing a reference of this type holds. Null comes back both for a
    // null object and for one where the wanted component is not found, so callers cannot tell the
    // two apart.
    static T* from(GameObject* go) {
        if (!go) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) return go;
        else if constexpr (std::is_same_v<T, Transform>) return transformOf(go);
        else return static_cast<T*>(findComponent(go, T::staticClass()));
    }
    // The way back from a target to its object. Callers check p for null first.
    static const GameObject* owner(const T* p) {
        if constexpr (std::is_same_v<T, GameObject>) return p;
        else if constexpr (std::is_same_v<T, Transform>) return objectOfTransform(p);
        else return ownerOf(p);
    }
};

// A reference field reads as a path; the loader resolves it once the tree exists.
void readRefPath(DataView j, void* slot, ReadContext::Assign assign, const FieldType* type, ReadContext& ctx);

template <class T>
struct FieldTraits<Ref<T>> {
    static const FieldType* type() {
        static auto t = [] {
            // The kind follows from the target class: Ref<GameObject> becomes ObjectRef, while
            // Ref<Transform> and references to other component classes become ComponentRef.
            FieldType ft{RefTarget<T>::componentClass() ? FieldKind::ComponentRef : FieldKind::ObjectRef,
                         RefTarget<T>::name()};
            ft.componentClass = RefTarget<T>::componentClass();
            // The lambda captures nothing, so it converts to the plain function pointer in
            // FieldType. `r` must be the address of a Ref<T>, since the cast from void* cannot
            // check it.
            ft.refObject = [](const void* r) -> GameObject* {
                T* p = static_cast<const Ref<T>*>(r)->get();
                return p ? const_cast<GameObject*>(RefTarget<T>::owner(p)) : nullptr;
            };
            // A GameObject is not a Component, so refComponent stays null for ObjectRef fields,
            // and readers must look at the kind or the pointer before calling it.
            if constexpr (!std::is_same_v<T, GameObject>)
                ft.refComponent = [](const void* r) -> Component* { return static_cast<const Ref<T>*>(r)->get(); };
            return internType(ft);
        }();
        return t;
    }
    // Has the signature of ReadContext::Assign, so the loader can call it later knowing only the
    // slot's address. The slot is written even on failure: an object without the wanted component
    // sets it to null and returns false, which lets the loader report the error.
    static bool assign(void* slot, GameObject* go) {
        T* p = RefTarget<T>::from(go);
        *static_cast<Ref<T>*>(slot) = p;
        return p != nullptr;
    }
    static void read(Ref<T>& v, DataView j, ReadContext& ctx) {
        // Cleared first because the path may be resolved much later, or not at all; until then the
        // field reads null and not an earlier target.
        v = nullptr;
        // The address of v may be queued, so v must not move or be destroyed before references are
        // resolved. Growing a vector that holds it, for example, would leave the queued slot
        // dangling.
        readRefPath(j, &v, &assign, type(), ctx);
    }
    static void write(const Ref<T>& v, DataWriter& out) {
        // A reference whose target has died gives null here and is written the same way as one
        // that was not set.
        T* p = v.get();
        writeObjectRef(p ? RefTarget<T>::owner(p) : nullptr, out);
    }
    static constexpr bool hasRefs = true;
    static void remap(Ref<T>& v, const RemapContext& ctx) { ctx.remap(v); }
    static bool unset(const Ref<T>& v) { return !v; }
};

// Named assets (clips, materials, textures, sprites) live for the whole run.
void* readAssetName(DataView j, const char* kind, ReadContext& ctx, bool& ok);
void writeAssetName(const std::string* name, DataWriter& out);

// Covers plain pointers to classes that have a kAssetKind member. A pointer to another kind of
// class finds no traits, so declaring such a field does not compile. Assets are not part of a
// cloned tree, so a clone shares the original's pointer and remap has nothing to do.
template <class T>
struct FieldTraits<T*, std::enable_if_t<std::is_class_v<T> && requires { T::kAssetKind; }>> {
    static const FieldType* type() {
        static auto t = [] {
            FieldType ft{FieldKind::Asset, T::kAssetKind};
            ft.assetKind = T::kAssetKind;
            return internType(ft);
        }();
        return t;
    }
    static void read(T*& v, DataView j, ReadContext& ctx) {
        // Success is reported apart from the pointer, so a null result with ok set clears the
        // field, while ok left false keeps the old value.
        bool ok = false;
        void* a = readAssetName(j, T::kAssetKind, ctx, ok);
        if (ok) v = static_cast<T*>(a);
    }
    static void write(T* const& v, DataWriter& out) { writeAssetName(v ? &v->name : nullptr, out); }
    static constexpr bool hasRefs = false;
    static void remap(T*&, const RemapContext&) {}
    static bool unset(T* const& v) { return v == nullptr; }
};

// ---------------------------------------------------------------------------
// Arrays

template <class T>
struct FieldTraits<std::vector<T>> {
    using E = FieldTraits<T>;
    static const FieldType* type() {
        static auto t = [] {
            // The name is built from the element's own type name, so nested arrays read naturally:
            // a vector of vectors of int becomes "array of array of int".
            FieldType ft{FieldKind::Array, "array of " + E::type()->name};
            ft.element = E::type();
            ft.arraySize = [](const void* a) { return static_cast<const std::vector<T>*>(a)->size(); };
            // std::vector<bool> packs its elements into bits, which have no address of their own,
            // so arrayAt stays null for it.
            if constexpr (!std::is_same_v<T, bool>)
                ft.arrayAt = [](const void* a, size_t i) -> const void* {
                    // The index is not checked; callers compare it with arraySize first.
                    return &(*static_cast<const std::vector<T>*>(a))[i];
                };
            return internType(ft);
        }();
        return t;
    }
    static void read(std::vector<T>& v, DataView j, ReadContext& ctx) {
        if (!j.isArray()) return ctx.error("expected an array");
        // Sized first: element reads may queue references to their addresses.
        v.clear();
        // Resizing after the clear makes all elements start from their default value, so one whose
        // read fails holds that default and not what stood at the same index before.
        v.resize(j.size());
        size_t i = 0;
        for (DataView e : j.elements()) {
            // The index is pushed only around this element's read, so an error inside it names the
            // right element. Push and pop must stay paired, or later errors would be reported at
            // the wrong place.
            ctx.pushIndex(i);
            E::read(v[i], e, ctx);
            ctx.pop();
            ++i;
        }
    }
    static void write(const std::vector<T>& v, DataWriter& out) {
        out.beginArray();
        for (const auto& x : v) E::write(x, out);
        out.endArray();
    }
    static constexpr bool hasRefs = E::hasRefs;
    static void remap(std::vector<T>& v, const RemapContext& ctx) {
        // For element types without references the loop is not compiled at all. Elements that are
        // structs do get the loop, because their hasRefs is true whatever they declare.
        if constexpr (E::hasRefs)
            for (auto& x : v) E::remap(x, ctx);
    }
    static bool unset(const std::vector<T>& v) { return v.empty(); }
};

// ---------------------------------------------------------------------------
// Declared structs

template <class C, class F>
class MemberAccess final : public FieldAccess {
public:
    explicit MemberAccess(F C::*m) : m_(m) {}
    void read(void* owner, DataView value, ReadContext& ctx) const override {
        // `owner` must point to the C object itself. A cast from void* does no pointer adjustment
        // and no type check, so the address of something else would be read as a C.
        FieldTraits<F>::read(static_cast<C*>(owner)->*m_, value, ctx);
    }
    void writeTo(const void* owner, DataWriter& out) const override {
        FieldTraits<F>::write(static_cast<const C*>(owner)->*m_, out);
    }
    void remap(void* owner, const RemapContext& ctx) const override {
        FieldTraits<F>::remap(static_cast<C*>(owner)->*m_, ctx);
    }
    bool hasRefs() const override { return FieldTraits<F>::hasRefs; }
    bool unset(const void* owner) const override { return FieldTraits<F>::unset(static_cast<const C*>(owner)->*m_); }
    // Gives the field's place inside the owner, which is the kind of pointer FieldType's
    // refObject, refComponent, arraySize and arrayAt expect.
    void* address(void* owner) const override { return &(static_cast<C*>(owner)->*m_); }

private:
    F C::*m_;
};

template <class S>
class StructBuilder {
public:
    explicit StructBuilder(StructInfo& info) : info_(info) {}
    template <class F>
    StructBuilder& field(const char* name, F S::*m) {
        // Fields are stored in the order of the field() calls. The type and the accessor both come
        // from F, deduced from the member pointer, so the two cannot disagree.
        info_.fields.push_back({name, FieldTraits<F>::type(), keepAccess(std::make_unique<MemberAccess<S, F>>(m))});
        // A nested struct counts as holding references even when it declares none, so its outer
        // struct is marked too. That costs a walk at remap time, which ends at the inner struct's
        // own hasRefs check.
        info_.hasRefs = info_.hasRefs || FieldTraits<F>::hasRefs;
        return *this;
    }

private:
    StructInfo& info_;
};

// Builds the description once per struct type; `name` matters only on the first call. The
// declaration runs inside the static's initialiser, so a struct must not declare a field that
// contains its own type, such as a vector of itself: that would enter the initialiser again before
// it finished. Component classes avoid this by registering in two steps.
template <class S>
const StructInfo& structInfo(const char* name) {
    static StructInfo info = [name] {
        StructInfo i;
        i.name = name;
        StructBuilder<S> b(i);
        S::declare(b);
        return i;
    }();
    return info;
}

// `ownKey`, when given, is a member the caller reads itself (a data asset's "type").
void readStruct(const StructInfo& info, void* owner, DataView j, ReadContext& ctx, std::string_view ownKey = {});
void writeStruct(const StructInfo& info, const void* owner, DataWriter& out);

template <class S>
struct FieldTraits<S, std::enable_if_t<std::is_class_v<S> && requires { S::kStructName; }>> {
    static const StructInfo& info() { return structInfo<S>(S::kStructName); }
    static const FieldType* type() {
        static auto t = [] {
            FieldType ft{FieldKind::Struct, S::kStructName};
            ft.structInfo = &info();
            return internType(ft);
        }();
        return t;
    }
    static void read(S& v, DataView j, ReadContext& ctx) { readStruct(info(), &v, j, ctx); }
    static void write(const S& v, DataWriter& out) { writeStruct(info(), &v, out); }
    static constexpr bool hasRefs = true;  // conservative; remap checks the declaration
    static void remap(S& v, const RemapContext& ctx) {
        // info().hasRefs is computed from the declared fields, unlike the constant above, so a
        // struct of plain numbers returns here without visiting its fields.
        if (!info().hasRefs) return;
        for (const auto& f : info().fields) f.access->remap(&v, ctx);
    }
    static bool unset(const S&) { return false; }
};

// ---------------------------------------------------------------------------
// Operations

template <class A>
struct ArgTraits;
template <> struct ArgTraits<void> { static constexpr ArgKind kind = ArgKind::None; };
template <> struct ArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool get(const OpArg& a) { return std::holds_alternative<bool>(a) ? std::get<bool>(a) : false; }
};
// Only an int is accepted; a float or bool argument is not converted and gives 0.
template <> struct ArgTraits<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int get(const OpArg& a) { return std::holds_alternative<int>(a) ? std::get<int>(a) : 0; }
};
template <> struct ArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float get(const OpArg& a) {
        if (std::holds_alternative<float>(a)) return std::get<float>(a);
        // Mirrors opArgFits, where an int serves a float: the argument 3 arrives as 3.0f.
        if (std::holds_alternative<int>(a)) return static_cast<float>(std::get<int>(a));
        return 0;
    }
};
template <> struct ArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string get(const OpArg& a) {
        return std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string();
    }
};
// The caller passes an object, and the component is looked up on it at the time of the call. An
// object without that component gives a null reference just as a missing argument does, so the
// operation has to handle null.
template <class T> struct ArgTraits<Ref<T>> {
    static constexpr ArgKind kind = ArgKind::Object;
    static Ref<T> get(const OpArg& a) {
        return std::holds_alternative<GameObject*>(a) ? Ref<T>(RefTarget<T>::from(std::get<GameObject*>(a)))
                                                      : Ref<T>();
    }
};
template <class T> struct ArgTraits<T*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static T* get(const OpArg& a) {
        return std::holds_alternative<GameObject*>(a) ? RefTarget<T>::from(std::get<GameObject*>(a)) : nullptr;
    }
};
template <class E>
    requires std::is_enum_v<E>
struct ArgTraits<E> {
    static constexpr ArgKind kind = ArgKind::Enum;
    // An enum travels as its int index. A missing argument, or one of another kind, becomes -1,
    // which is distinct from index 0, the first name.
    static E get(const OpArg& a) { return static_cast<E>(std::holds_alternative<int>(a) ? std::get<int>(a) : -1); }
};

void startRoutineOn(Component& c, Routine&& r);

template <class C>
class Class {
public:
    explicit Class(ClassInfo& info) : info_(info) {}

    // B is deduced apart from C because a member inherited from a base has the base in its pointer
    // type: for x declared in Base, &Derived::x is an F Base::*.
    template <class F, class B>
    Class& field(const char* name, F B::*m) {
        static_assert(std::is_base_of_v<B, C>, "field of another class");
        // The implicit conversion to a member of C carries any offset of the base within C, so
        // MemberAccess can cast the owner to C* and still reach the right field.
        F C::*mc = m;
        info_.fields.push_back({name, FieldTraits<F>::type(), keepAccess(std::make_unique<MemberAccess<C, F>>(mc))});
        info_.hasRefs = info_.hasRefs || FieldTraits<F>::hasRefs;
        // Stores the accessor just added, so this must follow the push_back above. Struct fields
        // are listed even when they hold no reference, since their trait says true for all
        // structs.
        if (FieldTraits<F>::hasRefs) info_.refFields.push_back(info_.fields.back().access);
        return *this;
    }

    // An operation that buttons, scenarios and Invoke may call by name. Buttons
    // and Invoke pass at most one argument, scenarios any number; a Routine
    // result is started on the component.
    template <class R, class B, class... A>
    Class& op(const char* name, R (B::*m)(A...)) {
        static_assert(std::is_base_of_v<B, C>, "operation of another class");
        OpInfo o;
        o.name = name;
        // Decaying drops const and the reference, so a `const std::string&` parameter uses the
        // traits of std::string. The pack keeps the parameters in declaration order.
        o.params = {param<std::decay_t<A>>()...};
        if (!o.params.empty()) {
            o.arg = o.params.front().kind;
            o.enumInfo = o.params.front().enumInfo;
        }
        // Callers convert what they were given to each parameter's kind first
        // (toOpParam); a mismatch here is a bug in the caller. An argument
        // beyond the parameters must be none.
        o.callWith = [m, name](Component& c, std::span<const OpArg> a) {
            // The extra None at the end keeps the array non-empty for an operation without
            // parameters, and is the kind checked for surplus arguments. For an operation taking
            // one int and called with two arguments, i = 0 is checked as Int and i = 1 as None.
            static constexpr ArgKind kinds[] = {ArgTraits<std::decay_t<A>>::kind..., ArgKind::None};
            // Goes over the arguments given, not the parameters, so missing ones pass unchecked
            // and get their default in invokeWith. OpInfo::call hands over one argument even to an
            // operation that takes none, which is why an empty one must fit None.
            for (size_t i = 0; i < a.size(); ++i) {
                [[maybe_unused]] const ArgKind k = kinds[i < sizeof...(A) ? i : sizeof...(A)];
                CARSIM_ASSERT(opArgFits(k, a[i]), opArgMismatch(c, name, k, a[i]));
            }
            invokeWith<A...>(c, m, a, std::index_sequence_for<A...>{});
        };
        info_.ops.push_back(std::move(o));
        return *this;
    }

    // Marks the field declared last as required.
    Class& required() {
        // Needs a field() call before it, as back() on an empty list is undefined. An op() in
        // between does not change which field is marked.
        info_.fields.back().required = true;
        return *this;
    }

private:
    template <class P>
    static OpParam param() {
        OpParam p{ArgTraits<P>::kind, nullptr};
        if constexpr (std::is_enum_v<P>) p.enumInfo = &EnumNames<P>::info();
        return p;
    }

    template <class... A, class M, size_t... I>
    static void invokeWith(Component& c, M m, std::span<const OpArg> a, std::index_sequence<I...>) {
        // An empty argument that stands in for missing ones. It is static so that the conditional
        // below picks between two existing objects and copies neither; with no parameters it goes
        // unused.
        [[maybe_unused]] static const OpArg none;
        invoke(c, m, ArgTraits<std::decay_t<A>>::get(I < a.size() ? a[I] : none)...);
    }

    template <class M, class... X>
    static void invoke(Component& c, M m, X&&... x) {
        // Unchecked: the component must be a C or derived from it, so callers have to take the
        // OpInfo from the component's own class or one of its bases.
        C& self = static_cast<C&>(c);
        using R = decltype((self.*m)(std::forward<X>(x)...));
        // A Routine is handed over to be started on the component, since dropping it here would
        // lose the work it stands for. Other results are discarded.
        if constexpr (std::is_same_v<R, Routine>) startRoutineOn(c, (self.*m)(std::forward<X>(x)...));
        else (self.*m)(std::forward<X>(x)...);
    }

    ClassInfo& info_;
};

// Behaviour hook detection: a class is dispatched for Update only if it (or a
// base below Behaviour) overrides it.
template <class C, class M>
constexpr bool overrides(M) { return !std::is_same_v<M, void (Behaviour::*)()>; }

template <class C>
void runUpdate(Behaviour* const* items, size_t n);
template <class C>
void runFixedUpdate(Behaviour* const* items, size_t n);
template <class C>
void runLateUpdate(Behaviour* const* items, size_t n);

ClassInfo& newClassInfo(const char* name, const ClassInfo* base);

// Registration is two steps: the class exists (name, base, hooks) before its
// declaration runs, so a declaration may name its own class, as in a
// `Ref<Waypoint> next` field of Waypoint.
template <class C>
ClassInfo& newClass(const char* name) {
    using Base = typename C::Super;
    const ClassInfo* base = nullptr;
    // Asking for the base's staticClass() registers it first if that has not happened yet, so the
    // order in which source files initialise their statics does not matter. The chain ends at the
    // class whose Super is void.
    if constexpr (!std::is_same_v<Base, void>) base = &Base::staticClass();
    ClassInfo& info = newClassInfo(name, base);
    // An abstract class cannot be constructed, so create and clone stay null and must not be
    // called without a check.
    if constexpr (std::is_abstract_v<C>) {
        info.creatable = false;
    } else {
        info.create = [] { return std::unique_ptr<Component>(new C()); };
        // Uses the copy constructor, so `c` must be exactly a C: an object of a derived class
        // would be sliced. References in the copy still point to the original's targets until they
        // are remapped.
        info.clone = [](const Component& c) { return std::unique_ptr<Component>(new C(static_cast<const C&>(c))); };
    }
    // Only the presence of the member counts, not its value, and derived classes inherit it.
    // create and clone stay set for a concrete class, so it can still be cloned.
    if constexpr (requires { C::kNotCreatable; }) info.creatable = false;
    if constexpr (std::is_base_of_v<Behaviour, C>) {
        info.isBehaviour = true;
        // If neither C nor a base below Behaviour defines Update, &C::Update has the type void
        // (Behaviour::*)() and the hook stays null, which keeps the class out of dispatch. The
        // hook must be accessible here and not overloaded, or this does not compile. The two lines
        // below work alike.
        if constexpr (overrides<C>(&C::Update)) info.update = &runUpdate<C>;
        if constexpr (overrides<C>(&C::FixedUpdate)) info.fixedUpdate = &runFixedUpdate<C>;
        if constexpr (overrides<C>(&C::LateUpdate)) info.lateUpdate = &runLateUpdate<C>;
    }
    return info;
}

template <class C>
void declareClass(ClassInfo& info) {
    Class<C> builder(info);
    // A class without its own declare finds its base's, which takes a Class of the base and so
    // does not match, and the step is skipped. A private declare, or one with another parameter
    // type, is skipped just as silently, so it has to be public: CARSIM_COMPONENT ends in a
    // private section.
    if constexpr (requires { C::declare(builder); }) C::declare(builder);
}

// The caller gets the ClassInfo only after the declaration has run, so this form suits classes
// whose declaration does not reach their own staticClass(). registerClassInto serves the others.
template <class C>
const ClassInfo& registerClass(const char* name) {
    ClassInfo& info = newClass<C>(name);
    declareClass<C>(info);
    return info;
}

// The slow path of CARSIM_REGISTER's staticClass(): publishes the class in
// `slot` before its declaration runs, so the declaration may name it.
template <class C>
[[gnu::noinline]] const ClassInfo& registerClassInto(const char* name, const ClassInfo** slot) {
    ClassInfo& info = newClass<C>(name);
    *slot = &info;
    // From here a nested staticClass() call finds the slot set and returns at once instead of
    // registering again. For a Ref<Waypoint> inside Waypoint it yields a ClassInfo with its name
    // in place but its fields still being added, so a declaration may use the name and address but
    // not rely on the field list.
    declareClass<C>(info);
    return info;
}

}  // namespace engine

// Inside a component class: names it and its base for reflection.
#define CARSIM_COMPONENT(C, Base)                                                        \
public:                                                                                  \
    using Super = Base;                                                                  \
    static const ::engine::ClassInfo& staticClass();                                     \
    const ::engine::ClassInfo& classInfo() const override { return staticClass(); }      \
                                                                                         \
private:

// In the component's .cpp: registers the class under its own name.
// staticClass() is on hot paths (classInfo(), GetComponent<T>), so its fast
// path is one load: the pointer is constant-initialised, with no guard.
// Registration runs during static initialisation, on one thread.
#define CARSIM_REGISTER(C)                                                               \
    const ::engine::ClassInfo& C::staticClass() {                                        \
        static const ::engine::ClassInfo* info = nullptr;                                \
        if (!info) [[unlikely]]                                                          \
            ::engine::registerClassInto<C>(#C, &info);                                   \
        return *info;                                                                    \
    }                                                                                    \
    [[maybe_unused]] static const ::engine::ClassInfo& carsim_registered_##C = C::staticClass();

// Enum names for fields and operation arguments.
#define CARSIM_ENUM(E, ...)                                                              \
    template <>                                                                          \
    struct engine::EnumNames<E> {                                                        \
        static const ::engine::EnumInfo& info() {                                        \
            static const ::engine::EnumInfo i{#E, {__VA_ARGS__}};                         \
            return i;                                                                    \
        }                                                                                \
    };
