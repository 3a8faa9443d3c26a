#include "platform/engine/reflection.h"

#include <deque>
#include <map>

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
    static constexpr const char* kGiven[] = {"no argument", "a bool", "an int", "a float", "a string", "an object"};
    return "operation " + c.classInfo().name + "." + op + " takes " + std::string(argKindName(kind)) +
           ", called with " + kGiven[a.index()];
}

const FieldInfo* StructInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

int EnumInfo::valueOf(std::string_view n) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == n) return static_cast<int>(i);
    return -1;
}

bool ClassInfo::isA(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == &other) return true;
    return false;
}

const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* ClassInfo::op(std::string_view n) const {
    // Later declarations (derived classes) win over base ones of the same name.
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
        if (it->name == n) return &*it;
    return nullptr;
}

ClassRegistry& ClassRegistry::get() {
    static ClassRegistry r;
    return r;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

void ClassRegistry::add(ClassInfo* info) {
    CARSIM_ASSERT(!byName_.contains(info->name), "class '" + info->name + "' registered twice");
    info->typeIndex = static_cast<uint32_t>(classes_.size());
    classes_.push_back(info);
    byName_.emplace(info->name, info);  // the name is set and never changes afterwards
}

ClassInfo& newClassInfo(const char* name, const ClassInfo* base) {
    static std::deque<ClassInfo> storage;  // stable addresses
    ClassInfo& info = storage.emplace_back();
    info.name = name;
    info.base = base;
    if (base) {
        info.fields = base->fields;
        info.ops = base->ops;
        info.hasRefs = base->hasRefs;
        info.isBehaviour = base->isBehaviour;
    }
    ClassRegistry::get().add(&info);
    return info;
}

const FieldType* internType(FieldType t) {
    static std::deque<FieldType> storage;
    return &storage.emplace_back(std::move(t));
}

GameObject* ownerOf(const Component* c) { return c ? c->gameObject() : nullptr; }
Transform* transformOf(GameObject* go) { return go ? &go->transform() : nullptr; }
GameObject* objectOfTransform(const Transform* t) { return t ? t->gameObject() : nullptr; }
Component* findComponent(GameObject* go, const ClassInfo& cls) { return go ? go->getComponent(cls) : nullptr; }
std::string objectPathOf(const GameObject* go) { return go ? go->path() : std::string(); }

bool readFloats(const Json& j, float* out, int n, ReadContext& ctx) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        ctx.error("expected an array of " + std::to_string(n) + " numbers");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            ctx.error("expected an array of " + std::to_string(n) + " numbers");
            return false;
        }
        out[i] = j[i].get<float>();
        if (!std::isfinite(out[i])) {
            ctx.error("expected finite numbers");
            return false;
        }
    }
    return true;
}

bool readColor(const Json& j, Color& out, ReadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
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
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        if (!readFloats(j, v, static_cast<int>(j.size()), ctx)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    ctx.error("expected a colour [r, g, b, a] or \"#RRGGBB\"");
    return false;
}

void readStruct(const StructInfo& info, void* owner, const Json& j, ReadContext& ctx) {
    if (!j.is_object()) return ctx.error("expected an object with the fields of " + info.name);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = info.field(it.key());
        if (!f) {
            ctx.error("unknown field '" + it.key() + "' of " + info.name);
            continue;
        }
        ctx.push("." + it.key());
        f->access->read(owner, it.value(), ctx);
        ctx.pop();
    }
}

Json writeStruct(const StructInfo& info, const void* owner) {
    Json o = Json::object();
    for (const auto& f : info.fields) o[f.name] = f.access->write(owner);
    return o;
}

void startRoutineOn(Component& c, Routine&& r) {
    if (c.classInfo().isBehaviour) static_cast<Behaviour&>(c).StartCoroutine(std::move(r));
}

}  // namespace engine
