/*
 * Keeps the run-time descriptions of component classes and moves field values between data and
 * live objects through them. newClassInfo builds a class's description from its base's and enters
 * it in the one ClassRegistry, where find() looks it up by name. Reading goes through readStruct,
 * which matches each key to a field and lets that field's access object parse the value, reporting
 * errors to the ReadContext and carrying on. Writing takes the same fields through a DataWriter,
 * and JsonBuilder is the writer that yields a Json value.
 */
#include "platform/engine/reflection.h"

#include <deque>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"

namespace engine {

std::string_view argKindName(ArgKind k) {
    switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Object: return "object";
    case ArgKind::Enum: return "enum";
    }
    return "?";
}

// An enum argument travels as an int, and an int is accepted where a float is wanted; a float is
// never accepted for an int.
bool opArgFits(ArgKind kind, const OpArg& a) {
    switch (kind) {
    case ArgKind::None: return std::holds_alternative<std::monostate>(a);
    case ArgKind::Bool: return std::holds_alternative<bool>(a);
    case ArgKind::Int:
    case ArgKind::Enum: return std::holds_alternative<int>(a);
    case ArgKind::Float: return std::holds_alternative<float>(a) || std::holds_alternative<int>(a);
    case ArgKind::String: return std::holds_alternative<std::string>(a);
    case ArgKind::Object: return std::holds_alternative<GameObject*>(a);
    }
    return false;
}

std::string opArgMismatch(const Component& c, const char* op, ArgKind kind, const OpArg& a) {
    // Indexed by the variant's index(), so the order here must follow the order of OpArg's
    // alternatives.
    static constexpr const char* kGiven[] = {"no argument", "a bool", "an int", "a float", "a string", "an object"};
    return "operation " + c.classInfo().name + "." + op + " takes " + std::string(argKindName(kind)) +
           ", called with " + kGiven[a.index()];
}

// The result points into `fields`; readStruct relies on that to work out the field's index.
const FieldInfo* StructInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (sameText(f.name, n)) return &f;
    return nullptr;
}

// A name's position is its value, so this suits enums numbered 0, 1, 2 and so on. An unknown name
// gives -1.
int EnumInfo::valueOf(std::string_view n) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == n) return static_cast<int>(i);
    return -1;
}

// Classes are compared by address, walking from this class up through its bases, so a class counts
// as its own kind.
bool ClassInfo::isA(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == &other) return true;
    return false;
}

// Searches from the front, so the first field of a name wins, the opposite of op().
const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (sameText(f.name, n)) return &f;
    return nullptr;
}

const OpInfo* ClassInfo::op(std::string_view n) const {
    // Later declarations (derived classes) win over base ones of the same name.
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
        if (it->name == n) return &*it;
    return nullptr;
}

// Built on first use, so it exists for whichever registration happens to run first.
ClassRegistry& ClassRegistry::get() {
    static ClassRegistry r;
    return r;
}

// Linear probing from the name's hash. The mask needs a power-of-two table, and the search for an
// unknown name ends only at an empty slot, so add() must never let the table fill up.
const ClassInfo* ClassRegistry::find(std::string_view name) const {
    if (byName_.empty()) return nullptr;
    size_t mask = byName_.size() - 1;
    for (size_t i = static_cast<size_t>(hashText(name)) & mask;; i = (i + 1) & mask) {
        const ClassInfo* c = byName_[i];
        if (!c || sameText(c->name, name)) return c;
    }
}

void ClassRegistry::add(ClassInfo* info) {
    const bool known = find(info->name) != nullptr;
    CARSIM_ASSERT(!known, "class '" + info->name + "' registered twice");
    // The index is the class's position in classes_; a class whose name is already taken still
    // gets one, though find() never returns it.
    info->typeIndex = static_cast<uint32_t>(classes_.size());
    classes_.push_back(info);
    // The name is set and never changes afterwards; the first class of a name keeps it.
    if (known) return;
    // Keeps the table at most half full. With 64 slots the 32nd class gives 33 * 2 = 66 > 64, so
    // the table doubles to 128 before that class is placed.
    if ((classes_.size() + 1) * 2 > byName_.size()) {
        std::vector<const ClassInfo*> old(std::max<size_t>(64, byName_.size() * 2), nullptr);
        // After the swap `old` holds the previous entries and byName_ the larger empty table; each
        // entry is placed again because its slot depends on the mask.
        old.swap(byName_);
        for (const ClassInfo* c : old)
            if (c) place(c);
    }
    place(info);
}

// Takes the first free slot without comparing names: the caller has checked that the name is new
// and that there is room.
void ClassRegistry::place(const ClassInfo* info) {
    size_t mask = byName_.size() - 1;
    size_t i = static_cast<size_t>(hashText(info->name)) & mask;
    while (byName_[i]) i = (i + 1) & mask;
    byName_[i] = info;
}

ClassInfo& newClassInfo(const char* name, const ClassInfo* base) {
    static std::deque<ClassInfo> storage;  // stable addresses
    ClassInfo& info = storage.emplace_back();
    info.name = name;
    info.base = base;
    // The base's lists are copied as they stand now, so a base must be fully declared before a
    // class derives from it; anything added to it later does not reach the derived class.
    if (base) {
        info.fields = base->fields;
        info.ops = base->ops;
        info.hasRefs = base->hasRefs;
        info.refFields = base->refFields;
        info.isBehaviour = base->isBehaviour;
    }
    ClassRegistry::get().add(&info);
    return info;
}

// Owns the access object until the program ends, so FieldInfo can hold a plain pointer to it.
const FieldAccess* keepAccess(std::unique_ptr<FieldAccess> a) {
    static std::deque<std::unique_ptr<FieldAccess>> storage;
    return storage.emplace_back(std::move(a)).get();
}

// Each call stores a new entry, even for an equal type, so comparing the returned pointers does
// not compare types.
const FieldType* internType(FieldType t) {
    static std::deque<FieldType> storage;
    return &storage.emplace_back(std::move(t));
}

// These four pass null through, so callers can chain them without checking.
GameObject* ownerOf(const Component* c) { return c ? c->gameObject() : nullptr; }
Transform* transformOf(GameObject* go) { return go ? &go->transform() : nullptr; }
GameObject* objectOfTransform(const Transform* t) { return t ? t->gameObject() : nullptr; }
Component* findComponent(GameObject* go, const ClassInfo& cls) { return go ? go->getComponent(cls) : nullptr; }

void writeObjectRef(const GameObject* go, DataWriter& out) {
    if (!go) return out.null();
    // A template is named as the data names it, so that a dump tells a
    // template from a live copy of the same name.
    if (go->isTemplate()) return out.string("@" + go->name);
    out.string(go->path());
}

// On failure `out` may already hold the elements before the bad one, so a caller that must keep
// its old value reads into a scratch array, as readColor does.
bool readFloats(DataView j, float* out, int n, ReadContext& ctx) {
    if (!j.isArray() || static_cast<int>(j.size()) != n) {
        ctx.error("expected an array of " + std::to_string(n) + " numbers");
        return false;
    }
    int i = 0;
    for (DataView e : j.elements()) {
        if (!e.isNumber()) {
            ctx.error("expected an array of " + std::to_string(n) + " numbers");
            return false;
        }
        out[i] = static_cast<float>(e.asNumber());
        // Checked after narrowing: 1e39 is finite as a double but not as a float.
        if (!std::isfinite(out[i])) {
            ctx.error("expected finite numbers");
            return false;
        }
        ++i;
    }
    return true;
}

// Leaves `out` untouched on failure. The '#' is optional and a missing alpha means 1: "#FF8000"
// gives 1, 128/255 (about 0.502), 0, 1.
bool readColor(DataView j, Color& out, ReadContext& ctx) {
    if (j.isString()) {
        std::string_view s = j.asString();
        if (!s.empty() && s[0] == '#') s.remove_prefix(1);
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if (s.size() == 6 || s.size() == 8) {
            float v[4] = {1, 1, 1, 1};
            bool ok = true;
            for (size_t i = 0; i < s.size() / 2; ++i) {
                int hi = hex(s[2 * i]), lo = hex(s[2 * i + 1]);
                if (hi < 0 || lo < 0) ok = false;
                else v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {v[0], v[1], v[2], v[3]};
                return true;
            }
        }
        ctx.error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return false;
    }
    if (j.isArray() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        // readFloats has already reported the error, so no second one is added.
        if (!readFloats(j, v, static_cast<int>(j.size()), ctx)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    ctx.error("expected a colour [r, g, b, a] or \"#RRGGBB\"");
    return false;
}

int readEnum(const EnumInfo& info, DataView j, ReadContext& ctx) {
    // Anything but a string or an integer leaves -1 and fails the range check below. The check is
    // made in 64 bits, since 4294967296 cast to int first would pass as 0.
    int64_t x = -1;
    if (j.isString()) x = info.valueOf(j.asString());
    else if (j.isInt()) x = j.asInt();
    if (x < 0 || x >= static_cast<int64_t>(info.names.size())) {
        ctx.error("expected one of the values of " + info.name);
        return -1;
    }
    return static_cast<int>(x);
}

// A value without a name is written as its bare number, so a dump still shows it; readEnum would
// refuse that number.
void writeEnum(const EnumInfo& info, int x, DataWriter& out) {
    if (x >= 0 && x < static_cast<int>(info.names.size())) out.string(info.names[x]);
    else out.integer(x);
}

// Nothing is looked up here: the path goes to the context together with the slot and the function
// that fills it. Null leaves the slot as it was.
void readRefPath(DataView j, void* slot, ReadContext::Assign assign, const FieldType* type, ReadContext& ctx) {
    if (j.isNull()) return;
    if (!j.isString()) return ctx.error("expected an object path (string) or null");
    ctx.reference(j.asString(), slot, assign, type);
}

// A null result has two meanings, told apart by `ok`: true when the data said null, false when the
// value was wrong or the asset unknown.
void* readAssetName(DataView j, const char* kind, ReadContext& ctx, bool& ok) {
    ok = false;
    if (j.isNull()) {
        ok = true;
        return nullptr;
    }
    if (!j.isString()) {
        ctx.error(std::string("expected the name of a ") + kind);
        return nullptr;
    }
    void* a = ctx.asset(kind, j.asString());  // an unknown name is reported there
    ok = a != nullptr;
    return a;
}

void writeAssetName(const std::string* name, DataWriter& out) {
    if (name) out.string(*name);
    else out.null();
}

void FieldTraits<DataScalar>::read(DataScalar& v, DataView j, ReadContext& ctx) {
    // Filled apart from `v`, so an array or object is reported and leaves the old value whole.
    DataScalar x;
    x.kind = j.kind();
    switch (j.kind()) {
    case DataView::Kind::Null: break;
    case DataView::Kind::Bool: x.b = j.asBool(); break;
    case DataView::Kind::Int: x.i = j.asInt(); break;
    case DataView::Kind::Number: x.d = j.asNumber(); break;
    case DataView::Kind::String: x.s = j.asString(); break;
    case DataView::Kind::Array:
    case DataView::Kind::Object: return ctx.error("expected a single value (true, false, a number, a string or null)");
    }
    v = std::move(x);
}

void FieldTraits<DataScalar>::write(const DataScalar& v, DataWriter& out) {
    switch (v.kind) {
    case DataView::Kind::Bool: return out.boolean(v.b);
    case DataView::Kind::Int: return out.integer(v.i);
    case DataView::Kind::Number: return out.number(v.d);
    case DataView::Kind::String: return out.string(v.s);
    default: return out.null();
    }
}

// Fields the data does not mention keep their values. An unknown or repeated key is reported and
// skipped, so one pass finds every such mistake and the first of two equal keys counts. `ownKey`,
// if given, is a key that is passed over without an error.
void readStruct(const StructInfo& info, void* owner, DataView j, ReadContext& ctx, std::string_view ownKey) {
    if (!j.isObject()) return ctx.error("expected an object with the fields of " + info.name);
    std::vector<bool> seen(info.fields.size());
    for (auto [key, value] : j.members()) {
        if (!ownKey.empty() && key == ownKey) continue;
        const FieldInfo* f = info.field(key);
        if (!f) {
            ctx.error("unknown field '" + shownText(key) + "' of " + info.name);
            continue;
        }
        // Valid because field() returns a pointer into info.fields; the difference is the field's
        // position in `seen`.
        size_t index = static_cast<size_t>(f - info.fields.data());
        if (seen[index]) {
            ctx.error("field '" + f->name + "' of " + info.name + " is given twice");
            continue;
        }
        seen[index] = true;
        ctx.pushMember(key);
        f->access->read(owner, value, ctx);
        ctx.pop();
    }
}

void writeStruct(const StructInfo& info, const void* owner, DataWriter& out) {
    out.beginObject();
    for (const auto& f : info.fields) {
        out.key(f.name);
        f.access->writeTo(owner, out);
    }
    out.endObject();
}

namespace {

// Builds a JSON value from the writer's calls.
class JsonBuilder final : public DataWriter {
public:
    // Call once every array and object has been ended; the builder's value is moved out.
    Json take() { return std::move(root_); }

    void null() override { put(nullptr); }
    void boolean(bool v) override { put(v); }
    void integer(int64_t v) override { put(v); }
    void number(double v) override { put(v); }
    void string(std::string_view v) override { put(std::string(v)); }
    void beginArray() override { open(Json::array()); }
    void endArray() override { stack_.pop_back(); }
    void beginObject() override { open(Json::object()); }
    void key(std::string_view k) override { key_ = k; }
    void endObject() override { stack_.pop_back(); }

private:
    // Gives the place for the next value: the root, a new element of the open array, or the member
    // named by the last key(). One key_ is enough for nested objects, because a member's slot is
    // taken before the inner object sets its own keys.
    Json& slot() {
        if (stack_.empty()) return root_;
        Json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(nullptr);
            return top.back();
        }
        return top[key_];
    }
    void put(Json v) { slot() = std::move(v); }
    void open(Json v) {
        Json& s = slot();
        s = std::move(v);
        // The pointer stays good while the container is open: values go only into the innermost
        // one, so its parent gains no elements that could move it.
        stack_.push_back(&s);
    }

    Json root_;
    std::vector<Json*> stack_;
    std::string key_;
};

}  // namespace

Json FieldAccess::write(const void* owner) const {
    JsonBuilder b;
    writeTo(owner, b);
    return b.take();
}

void startRoutineOn(Component& c, Routine&& r) {
    // The cast is unchecked and rests on isBehaviour, which newClassInfo hands down from base to
    // derived class. For any other component nothing starts and the routine is not moved from.
    if (c.classInfo().isBehaviour) static_cast<Behaviour&>(c).StartCoroutine(std::move(r));
}

}  // namespace engine
