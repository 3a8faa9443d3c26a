// Field traits and the class builder behind the reflection declarations.
// Included from reflection.h; not meant to be included on its own.
#pragma once

#include <nlohmann/json.hpp>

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
std::string objectPathOf(const GameObject* go);
const FieldType* internType(FieldType t);  // keeps field types alive and shared

// ---------------------------------------------------------------------------
// Scalars

template <>
struct FieldTraits<bool> {
    static const FieldType* type() { static auto t = internType({FieldKind::Bool, "bool"}); return t; }
    static void read(bool& v, const Json& j, ReadContext& ctx) {
        if (!j.is_boolean()) return ctx.error("expected true or false");
        v = j.get<bool>();
    }
    static Json write(const bool& v) { return v; }
    static constexpr bool hasRefs = false;
    static void remap(bool&, const RemapContext&) {}
};

template <>
struct FieldTraits<int> {
    static const FieldType* type() { static auto t = internType({FieldKind::Int, "int"}); return t; }
    static void read(int& v, const Json& j, ReadContext& ctx) {
        if (!j.is_number_integer()) return ctx.error("expected an integer");
        auto x = j.get<int64_t>();
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
            return ctx.error("integer out of range");
        v = static_cast<int>(x);
    }
    static Json write(const int& v) { return v; }
    static constexpr bool hasRefs = false;
    static void remap(int&, const RemapContext&) {}
};

template <>
struct FieldTraits<float> {
    static const FieldType* type() { static auto t = internType({FieldKind::Float, "float"}); return t; }
    static void read(float& v, const Json& j, ReadContext& ctx) {
        if (!j.is_number()) return ctx.error("expected a number");
        double d = j.get<double>();
        if (!std::isfinite(d)) return ctx.error("expected a finite number");
        v = static_cast<float>(d);
    }
    static Json write(const float& v) { return v; }
    static constexpr bool hasRefs = false;
    static void remap(float&, const RemapContext&) {}
};

template <>
struct FieldTraits<std::string> {
    static const FieldType* type() { static auto t = internType({FieldKind::String, "string"}); return t; }
    static void read(std::string& v, const Json& j, ReadContext& ctx) {
        if (!j.is_string()) return ctx.error("expected a string");
        v = j.get<std::string>();
    }
    static Json write(const std::string& v) { return v; }
    static constexpr bool hasRefs = false;
    static void remap(std::string&, const RemapContext&) {}
};

// A raw value, interpreted later by its owner (a button's argument).
template <>
struct FieldTraits<Json> {
    static const FieldType* type() { static auto t = internType({FieldKind::Any, "value"}); return t; }
    static void read(Json& v, const Json& j, ReadContext&) { v = j; }
    static Json write(const Json& v) { return v; }
    static constexpr bool hasRefs = false;
    static void remap(Json&, const RemapContext&) {}
};

bool readFloats(const Json& j, float* out, int n, ReadContext& ctx);

template <>
struct FieldTraits<Vec2> {
    static const FieldType* type() { static auto t = internType({FieldKind::Vec2, "vector2"}); return t; }
    static void read(Vec2& v, const Json& j, ReadContext& ctx) {
        float f[2];
        if (readFloats(j, f, 2, ctx)) v = {f[0], f[1]};
    }
    static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
    static constexpr bool hasRefs = false;
    static void remap(Vec2&, const RemapContext&) {}
};

template <>
struct FieldTraits<Vec3> {
    static const FieldType* type() { static auto t = internType({FieldKind::Vec3, "vector"}); return t; }
    static void read(Vec3& v, const Json& j, ReadContext& ctx) {
        float f[3];
        if (readFloats(j, f, 3, ctx)) v = {f[0], f[1], f[2]};
    }
    static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
    static constexpr bool hasRefs = false;
    static void remap(Vec3&, const RemapContext&) {}
};

// Colours are written as [r, g, b, a] in 0..1 or as "#RRGGBB" / "#RRGGBBAA".
bool readColor(const Json& j, Color& out, ReadContext& ctx);

template <>
struct FieldTraits<Color> {
    static const FieldType* type() { static auto t = internType({FieldKind::Color, "colour"}); return t; }
    static void read(Color& v, const Json& j, ReadContext& ctx) { readColor(j, v, ctx); }
    static Json write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
    static constexpr bool hasRefs = false;
    static void remap(Color&, const RemapContext&) {}
};

// ---------------------------------------------------------------------------
// Enums

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const FieldType* type() {
        static auto t = [] {
            FieldType ft{FieldKind::Enum, EnumNames<E>::info().name};
            ft.enumInfo = &EnumNames<E>::info();
            return internType(ft);
        }();
        return t;
    }
    static void read(E& v, const Json& j, ReadContext& ctx) {
        const EnumInfo& info = EnumNames<E>::info();
        int x = -1;
        if (j.is_string()) x = info.valueOf(j.get<std::string>());
        else if (j.is_number_integer()) x = j.get<int>();
        if (x < 0 || x >= static_cast<int>(info.names.size()))
            return ctx.error("expected one of the values of " + info.name);
        v = static_cast<E>(x);
    }
    static Json write(const E& v) {
        const EnumInfo& info = EnumNames<E>::info();
        int x = static_cast<int>(v);
        if (x >= 0 && x < static_cast<int>(info.names.size())) return info.names[x];
        return x;
    }
    static constexpr bool hasRefs = false;
    static void remap(E&, const RemapContext&) {}
};

// ---------------------------------------------------------------------------
// References to scene objects, transforms and components.

template <class T>
struct RefTarget {
    // GameObject, Transform or a component class with staticClass().
    static const ClassInfo* componentClass() {
        if constexpr (std::is_same_v<T, GameObject>) return nullptr;
        else return &T::staticClass();
    }
    static std::string name() {
        if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
        else return T::staticClass().name;
    }
    static T* from(GameObject* go) {
        if (!go) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) return go;
        else if constexpr (std::is_same_v<T, Transform>) return transformOf(go);
        else return static_cast<T*>(findComponent(go, T::staticClass()));
    }
    static const GameObject* owner(const T* p) {
        if constexpr (std::is_same_v<T, GameObject>) return p;
        else if constexpr (std::is_same_v<T, Transform>) return objectOfTransform(p);
        else return ownerOf(p);
    }
};

template <class T>
struct FieldTraits<Ref<T>> {
    static const FieldType* type() {
        static auto t = [] {
            FieldType ft{RefTarget<T>::componentClass() ? FieldKind::ComponentRef : FieldKind::ObjectRef,
                         RefTarget<T>::name()};
            ft.componentClass = RefTarget<T>::componentClass();
            ft.refObject = [](const void* r) -> GameObject* {
                T* p = static_cast<const Ref<T>*>(r)->get();
                return p ? const_cast<GameObject*>(RefTarget<T>::owner(p)) : nullptr;
            };
            if constexpr (!std::is_same_v<T, GameObject>)
                ft.refComponent = [](const void* r) -> Component* { return static_cast<const Ref<T>*>(r)->get(); };
            return internType(ft);
        }();
        return t;
    }
    static void read(Ref<T>& v, const Json& j, ReadContext& ctx) {
        if (j.is_null()) { v = nullptr; return; }
        if (!j.is_string()) return ctx.error("expected an object path (string) or null");
        Ref<T>* slot = &v;
        ctx.reference(j.get<std::string>(), [slot](GameObject* go) {
            T* p = RefTarget<T>::from(go);
            *slot = p;
            return p != nullptr;
        }, RefTarget<T>::name());
    }
    static Json write(const Ref<T>& v) {
        T* p = v.get();
        if (!p) return nullptr;
        return objectPathOf(RefTarget<T>::owner(p));
    }
    static constexpr bool hasRefs = true;
    static void remap(Ref<T>& v, const RemapContext& ctx) { ctx.remap(v); }
};

// Named assets (clips, materials, textures, sprites) live for the whole run.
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
    static void read(T*& v, const Json& j, ReadContext& ctx) {
        if (j.is_null()) { v = nullptr; return; }
        if (!j.is_string()) return ctx.error(std::string("expected the name of a ") + T::kAssetKind);
        void* a = ctx.asset(T::kAssetKind, j.get<std::string>());
        if (!a) return ctx.error(std::string("unknown ") + T::kAssetKind + " '" + j.get<std::string>() + "'");
        v = static_cast<T*>(a);
    }
    static Json write(T* const& v) { return v ? Json(v->name) : Json(nullptr); }
    static constexpr bool hasRefs = false;
    static void remap(T*&, const RemapContext&) {}
};

// ---------------------------------------------------------------------------
// Arrays

template <class T>
struct FieldTraits<std::vector<T>> {
    using E = FieldTraits<T>;
    static const FieldType* type() {
        static auto t = [] {
            FieldType ft{FieldKind::Array, "array of " + E::type()->name};
            ft.element = E::type();
            ft.arraySize = [](const void* a) { return static_cast<const std::vector<T>*>(a)->size(); };
            if constexpr (!std::is_same_v<T, bool>)
                ft.arrayAt = [](const void* a, size_t i) -> const void* {
                    return &(*static_cast<const std::vector<T>*>(a))[i];
                };
            return internType(ft);
        }();
        return t;
    }
    static void read(std::vector<T>& v, const Json& j, ReadContext& ctx) {
        if (!j.is_array()) return ctx.error("expected an array");
        // Sized first: element reads may queue references to their addresses.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            // Built by appending: g++ 12 warns falsely (-Wrestrict) on "[" + std::to_string(i).
            std::string segment(1, '[');
            segment += std::to_string(i);
            segment += ']';
            ctx.push(segment);
            E::read(v[i], j[i], ctx);
            ctx.pop();
        }
    }
    static Json write(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& x : v) a.push_back(E::write(x));
        return a;
    }
    static constexpr bool hasRefs = E::hasRefs;
    static void remap(std::vector<T>& v, const RemapContext& ctx) {
        if constexpr (E::hasRefs)
            for (auto& x : v) E::remap(x, ctx);
    }
};

// ---------------------------------------------------------------------------
// Declared structs

template <class C, class F>
class MemberAccess final : public FieldAccess {
public:
    explicit MemberAccess(F C::*m) : m_(m) {}
    void read(void* owner, const Json& value, ReadContext& ctx) const override {
        FieldTraits<F>::read(static_cast<C*>(owner)->*m_, value, ctx);
    }
    Json write(const void* owner) const override {
        return FieldTraits<F>::write(static_cast<const C*>(owner)->*m_);
    }
    void remap(void* owner, const RemapContext& ctx) const override {
        FieldTraits<F>::remap(static_cast<C*>(owner)->*m_, ctx);
    }
    bool hasRefs() const override { return FieldTraits<F>::hasRefs; }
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
        info_.fields.push_back({name, FieldTraits<F>::type(), std::make_shared<MemberAccess<S, F>>(m)});
        info_.hasRefs = info_.hasRefs || FieldTraits<F>::hasRefs;
        return *this;
    }

private:
    StructInfo& info_;
};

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

void readStruct(const StructInfo& info, void* owner, const Json& j, ReadContext& ctx);
Json writeStruct(const StructInfo& info, const void* owner);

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
    static void read(S& v, const Json& j, ReadContext& ctx) { readStruct(info(), &v, j, ctx); }
    static Json write(const S& v) { return writeStruct(info(), &v); }
    static constexpr bool hasRefs = true;  // conservative; remap checks the declaration
    static void remap(S& v, const RemapContext& ctx) {
        if (!info().hasRefs) return;
        for (const auto& f : info().fields) f.access->remap(&v, ctx);
    }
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
template <> struct ArgTraits<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int get(const OpArg& a) { return std::holds_alternative<int>(a) ? std::get<int>(a) : 0; }
};
template <> struct ArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float get(const OpArg& a) {
        if (std::holds_alternative<float>(a)) return std::get<float>(a);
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
    static E get(const OpArg& a) { return static_cast<E>(std::holds_alternative<int>(a) ? std::get<int>(a) : -1); }
};

void startRoutineOn(Component& c, Routine&& r);

template <class C>
class Class {
public:
    explicit Class(ClassInfo& info) : info_(info) {}

    template <class F, class B>
    Class& field(const char* name, F B::*m) {
        static_assert(std::is_base_of_v<B, C>, "field of another class");
        F C::*mc = m;
        info_.fields.push_back({name, FieldTraits<F>::type(), std::make_shared<MemberAccess<C, F>>(mc)});
        info_.hasRefs = info_.hasRefs || FieldTraits<F>::hasRefs;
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
        o.params = {param<std::decay_t<A>>()...};
        if (!o.params.empty()) {
            o.arg = o.params.front().kind;
            o.enumInfo = o.params.front().enumInfo;
        }
        // Callers convert what they were given to each parameter's kind first
        // (toOpParam); a mismatch here is a bug in the caller. An argument
        // beyond the parameters must be none.
        o.callWith = [m, name](Component& c, std::span<const OpArg> a) {
            static constexpr ArgKind kinds[] = {ArgTraits<std::decay_t<A>>::kind..., ArgKind::None};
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
        [[maybe_unused]] static const OpArg none;
        invoke(c, m, ArgTraits<std::decay_t<A>>::get(I < a.size() ? a[I] : none)...);
    }

    template <class M, class... X>
    static void invoke(Component& c, M m, X&&... x) {
        C& self = static_cast<C&>(c);
        using R = decltype((self.*m)(std::forward<X>(x)...));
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
    if constexpr (!std::is_same_v<Base, void>) base = &Base::staticClass();
    ClassInfo& info = newClassInfo(name, base);
    if constexpr (std::is_abstract_v<C>) {
        info.creatable = false;
    } else {
        info.create = [] { return std::unique_ptr<Component>(new C()); };
        info.clone = [](const Component& c) { return std::unique_ptr<Component>(new C(static_cast<const C&>(c))); };
    }
    if constexpr (requires { C::kNotCreatable; }) info.creatable = false;
    if constexpr (std::is_base_of_v<Behaviour, C>) {
        info.isBehaviour = true;
        if constexpr (overrides<C>(&C::Update)) info.update = &runUpdate<C>;
        if constexpr (overrides<C>(&C::FixedUpdate)) info.fixedUpdate = &runFixedUpdate<C>;
        if constexpr (overrides<C>(&C::LateUpdate)) info.lateUpdate = &runLateUpdate<C>;
    }
    return info;
}

template <class C>
void declareClass(ClassInfo& info) {
    Class<C> builder(info);
    if constexpr (requires { C::declare(builder); }) C::declare(builder);
}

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
