#include "platform/engine/scene_loader.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <mutex>

#include "platform/engine/assets.h"
#include "platform/engine/engine.h"
#include "platform/engine/guarded.h"
#include "platform/engine/scene_manager.h"

namespace engine {

// ---------------------------------------------------------------------------
// Cloning

namespace {

// Copies mark the objects they copy (Object::cloneEpoch_), so only one copy
// may be made at a time: a background load copies shared templates while the
// main thread may Instantiate the same ones.
std::mutex& cloneMutex() {
    static std::mutex m;
    return m;
}

uint32_t nextCloneEpoch() {
    static uint32_t epoch = 0;
    if (++epoch == 0) epoch = 1;
    return epoch;
}

// Marks an object of the original tree as copied in this pass, and where to.
void mark(const Object& original, Object& copy, uint32_t epoch) {
    auto& m = const_cast<Object&>(original);
    m.cloneEpoch_ = epoch;
    m.cloneCopy_ = &copy;
}

// A copy's component that holds references, to remap once the copy is whole.
struct WithRefs {
    Component* copy;
    const ClassInfo* cls;
};

// Gives `dst` copies of the components and children of `src`.
void fillCopy(const GameObject& src, GameObject& dst, uint32_t epoch, std::vector<WithRefs>& withRefs) {
    mark(src, dst, epoch);
    mark(src.transform(), dst.transform(), epoch);
    for (const auto& c : src.components()) {
        const ClassInfo& cls = c->classInfo();
        std::unique_ptr<Component> copy = cls.clone(*c);
        mark(*c, *copy, epoch);
        if (cls.hasRefs) withRefs.push_back({copy.get(), &cls});
        dst.addComponent(std::move(copy));
    }
    for (const auto& ch : src.children()) {
        std::unique_ptr<GameObject> kid = ch->copyHeader();
        fillCopy(*ch, *kid, epoch, withRefs);
        dst.addChild(std::move(kid));
    }
}

// References are remapped once the whole copy exists: one may point at a
// part copied after its owner.
void remapCopies(const std::vector<WithRefs>& withRefs, uint32_t epoch) {
    RemapContext ctx{epoch};
    for (const WithRefs& w : withRefs)
        for (const FieldAccess* f : w.cls->refFields) f->remap(w.copy, ctx);
}

// Copies one tree into `dst` (whose header is set) under the clone lock.
void copyLocked(const GameObject& src, GameObject& dst) {
    std::lock_guard lock(cloneMutex());
    uint32_t epoch = nextCloneEpoch();
    thread_local std::vector<WithRefs> withRefs;  // kept: Instantiate runs often
    withRefs.clear();
    fillCopy(src, dst, epoch, withRefs);
    remapCopies(withRefs, epoch);
}

// Makes `dst`, an object being read, a copy of `tmpl` under its own name.
void copyInto(const GameObject& tmpl, GameObject& dst) {
    dst.copyHeaderFrom(tmpl);
    copyLocked(tmpl, dst);
}

uint64_t countObjects(const GameObject& go) {
    uint64_t n = 1;
    for (const auto& c : go.children()) n += countObjects(*c);
    return n;
}

}  // namespace

std::unique_ptr<GameObject> cloneTree(const GameObject& original) {
    std::unique_ptr<GameObject> root = original.copyHeader();
    copyLocked(original, *root);
    return root;
}

// ---------------------------------------------------------------------------
// Loading

namespace {

using Stopwatch = std::chrono::steady_clock;

double secondsSince(Stopwatch::time_point& t) {
    Stopwatch::time_point now = Stopwatch::now();
    double s = std::chrono::duration<double>(now - t).count();
    t = now;
    return s;
}

// The keys an object may have, each found once per object.
struct ObjectKeys {
    DataView name, active, tag, layer, panel, position, rotation, scale, from, components, children;

    // False for a key objects do not have; `twice` when it was given before.
    bool take(std::string_view key, DataView value, bool& twice) {
        DataView* slot = nullptr;
        // By length first: thousands of objects, each with a handful of keys.
        switch (key.size()) {
        case 3: slot = sameText(key, "tag") ? &tag : nullptr; break;
        case 4: slot = sameText(key, "name") ? &name : sameText(key, "from") ? &from : nullptr; break;
        case 5: slot = sameText(key, "layer") ? &layer : sameText(key, "panel") ? &panel : sameText(key, "scale") ? &scale : nullptr; break;
        case 6: slot = sameText(key, "active") ? &active : nullptr; break;
        case 8: slot = sameText(key, "position") ? &position : sameText(key, "rotation") ? &rotation : sameText(key, "children") ? &children : nullptr; break;
        case 10: slot = sameText(key, "components") ? &components : nullptr; break;
        default: break;
        }
        if (!slot) return false;
        twice = slot->exists();
        if (!twice) *slot = value;
        return true;
    }
};

// Which template a "from" or "@" names, and whether it can be had.
enum class Lookup { Found, Unknown, Failed, Unavailable };

class TemplateSet;

// Finds the first child of a name below each object of a finished tree
// without scanning siblings, for the thousands of references a big scene
// has. Answers as GameObject::find does (the first child of a name).
class ChildIndex {
public:
    void build(const std::vector<const GameObject*>& roots, uint64_t objects) {
        size_t cap = 16;
        while (cap < objects * 2) cap *= 2;
        table_.assign(cap, Entry{});
        mask_ = cap - 1;
        for (const GameObject* r : roots) {
            if (!insert(nullptr, r)) duplicateRoots_ = true;
            add(*r);
        }
    }

    GameObject* child(const GameObject* parent, std::string_view name) const {
        for (size_t i = hash(parent, name) & mask_;; i = (i + 1) & mask_) {
            const Entry& e = table_[i];
            if (!e.child) return nullptr;
            if (e.parent == parent && sameText(e.child->name, name)) return e.child;
        }
    }
    bool duplicateRoots() const { return duplicateRoots_; }

private:
    struct Entry {
        const GameObject* parent = nullptr;
        GameObject* child = nullptr;
    };

    static size_t hash(const GameObject* parent, std::string_view name) {
        return static_cast<size_t>(mixBits(hashText(name) + reinterpret_cast<uintptr_t>(parent)));
    }
    void add(const GameObject& g) {
        for (const auto& c : g.children()) {
            insert(&g, c.get());
            add(*c);
        }
    }
    // False when the parent already has a child of that name (the first one stays).
    bool insert(const GameObject* parent, const GameObject* child) {
        for (size_t i = hash(parent, child->name) & mask_;; i = (i + 1) & mask_) {
            Entry& e = table_[i];
            if (!e.child) {
                e = {parent, const_cast<GameObject*>(child)};
                return true;
            }
            if (e.parent == parent && sameText(e.child->name, child->name)) return false;
        }
    }

    std::vector<Entry> table_;
    size_t mask_ = 0;
    bool duplicateRoots_ = false;
};

// Reads one tree of objects (a template, or the objects of a scene) and
// resolves its references. A ReadContext for the field traits.
class Builder final : public ReadContext {
public:
    Builder(Engine& e, const std::string& file, std::vector<std::string>& errors, TemplateSet& templates,
            GameObject* templateRoot, uint64_t limit)
        : engine_(e), file_(file), errors_(errors), templates_(templates), treeRoot_(templateRoot), limit_(limit) {
        field_.reserve(64);
        // The fix-up list of the last load on this thread, with its room: a
        // big scene has thousands, and growing the list copied them over and over.
        fixups_.swap(spareFixups());
        fixups_.clear();
    }
    ~Builder() override {
        fixups_.clear();
        if (fixups_.capacity() > spareFixups().capacity()) fixups_.swap(spareFixups());
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // ReadContext
    void error(std::string_view message) override { errors_.push_back(where() + ": " + std::string(message)); }
    void reference(std::string_view path, void* slot, Assign assign, const FieldType* wanted) override {
        // Only the nested part of the location is kept ("[2]"); the rest is
        // the field itself, and most references have no nested part.
        uint32_t at = static_cast<uint32_t>(locations_.size());
        locations_ += field_;
        fixups_.push_back({path, slot, assign, wanted, owner_, component_, fieldInfo_, fieldClass_, at,
                           static_cast<uint32_t>(field_.size())});
    }
    void* asset(std::string_view kind, std::string_view name) override {
        AssetLibrary& assets = engine_.assets();
        if (void* a = assets.byKind(kind, name)) return a;
        // With the asset file itself broken, every name would fail: that file's
        // one error says it all, and the count is given once at the end.
        if (!assets.brokenFile().empty()) ++unavailableAssets_;
        else error("unknown " + std::string(kind) + " '" + shownText(name) + "'");
        return nullptr;
    }
    void pushIndex(size_t index) override {
        marks_.push_back(field_.size());
        char digits[24];
        char* end = std::to_chars(digits, digits + sizeof digits, index).ptr;
        field_ += '[';
        field_.append(digits, end);
        field_ += ']';
    }
    void pushMember(std::string_view name) override {
        marks_.push_back(field_.size());
        field_ += '.';
        field_ += name;
    }
    void pop() override {
        field_.resize(marks_.back());
        marks_.pop_back();
    }

    // Reads an object and its subtree into `shell` (a template's root made
    // beforehand) or a new object. Null when the value is not an object or the
    // object limit is reached.
    std::unique_ptr<GameObject> readObject(DataView j, GameObject* shell = nullptr);

    // Resolves the references read so far against the finished tree(s).
    void resolve(const std::vector<const GameObject*>& roots);
    // Required references and each component's own checks.
    void check(const GameObject& go);
    // Once, at the end: the uses of assets and templates that a broken file kept away.
    void reportUnavailable();

    uint64_t objectsMade() const { return made_; }
    // A template this tree copies could not be made, or the limit was hit.
    bool failed() const { return failed_; }

private:
    struct Fixup {
        std::string_view path;  // into the document
        void* slot;
        Assign assign;
        const FieldType* wanted;
        GameObject* owner;
        const Component* component;
        const FieldInfo* field;
        const ClassInfo* cls;  // the class the data named, for messages
        uint32_t at, len;      // the nested part of the field's location in locations_
    };

    std::string objectPath() const {
        if (names_.empty()) return "(scene)";
        std::string p;
        for (size_t i = 0; i < names_.size(); ++i) {
            if (i) p += '/';
            p += names_[i];
        }
        return p;
    }
    // "Slider.value[2]": the component's field, if any, then the nested part.
    static std::string location(const ClassInfo* cls, std::string_view field, std::string_view nested) {
        std::string l;
        if (cls) l.append(cls->name).append(".").append(field);
        l.append(nested);
        return l;
    }
    std::string where() const {
        std::string w = file_ + ": " + shownText(objectPath());
        std::string l = location(fieldClass_, fieldName_, field_);
        if (!l.empty()) w += ": " + shownText(l);
        return w;
    }
    std::string where(const Fixup& f) const {
        std::string w = file_ + ": " + shownText(f.owner->path());
        std::string l = location(f.cls, f.field ? std::string_view(f.field->name) : std::string_view(),
                                 std::string_view(locations_).substr(f.at, f.len));
        if (!l.empty()) w += ": " + shownText(l);
        return w;
    }

    bool admit(uint64_t objects);
    void readFrom(GameObject& go, DataView from);
    void readHeader(GameObject& go, const ObjectKeys& keys);
    void readComponent(GameObject& go, DataView cj, size_t inherited, std::vector<Component*>& overridden);
    GameObject* lookup(std::string_view path) const;
    GameObject* walk(GameObject* from, std::string_view rest) const;

    Engine& engine_;
    const std::string& file_;
    std::vector<std::string>& errors_;
    TemplateSet& templates_;
    GameObject* treeRoot_;  // a template's root: its paths start there
    uint64_t limit_;
    uint64_t made_ = 0;
    bool failed_ = false;
    bool stopped_ = false;  // the limit was reached: nothing more is made

    std::vector<std::string_view> names_;  // the object being read and its ancestors
    // Where in the object the reader is, for messages: a component's field
    // (fieldClass_ and fieldName_, "Button.onClick") then field_, its nested
    // part ("[0].arg"); or, outside components, field_ alone ("position").
    // Kept in pieces so that reading a field builds no string.
    const ClassInfo* fieldClass_ = nullptr;
    std::string_view fieldName_;
    std::string field_;
    std::vector<size_t> marks_;  // field_ lengths to return to on pop()
    GameObject* owner_ = nullptr;
    const Component* component_ = nullptr;
    const FieldInfo* fieldInfo_ = nullptr;
    int depth_ = 0;
    // Deeper trees are refused rather than risking the stack on a bad file.
    static constexpr int kMaxDepth = 128;

    static std::vector<Fixup>& spareFixups() {
        thread_local std::vector<Fixup> spare;
        return spare;
    }

    std::vector<Fixup> fixups_;
    std::string locations_;
    ChildIndex index_;
    const std::vector<const GameObject*>* roots_ = nullptr;  // while resolving
    // References that did not resolve, so that "required" does not report them again.
    std::vector<std::pair<const Component*, const FieldInfo*>> unresolved_;
    uint64_t unavailableAssets_ = 0, unavailableTemplates_ = 0;

    friend class TemplateSet;
};

// The templates one load can see: its own definitions (a scene's local
// templates, or every shared template file), then the shared library. Each
// is built when first needed, so definitions may come in any order; every
// definition's root exists from the start, so "@Name" resolves even to a
// template not built yet.
class TemplateSet {
public:
    TemplateSet(Engine& e, Scene& holder, const TemplateLibrary* library, std::vector<std::string>& errors,
                uint64_t budget)
        : engine_(e), holder_(holder), library_(library), errors_(errors), budget_(budget) {}

    // Adds a definition; false (and an error) when the name is taken.
    bool define(std::string_view name, DataView node, const std::string& file) {
        if (byName_.contains(name)) {
            errors_.push_back(file + ": " + shownText(name) + ": template defined twice");
            return false;
        }
        byName_.emplace(name, defs_.size());
        defs_.push_back({name, node, &file});
        return true;
    }

    // Makes every definition's root (in the holder) and then builds them all.
    void buildAll() {
        for (Def& d : defs_) {
            auto shell = std::make_unique<GameObject>(std::string(d.name));
            d.shell = shell.get();
            holder_.addTemplate(std::move(shell));
        }
        for (Def& d : defs_)
            if (d.state == State::Pending) build(d);
        // What could not be made is taken out, so nothing copies half a template.
        for (Def& d : defs_)
            if (d.state == State::Failed && d.shell) {
                holder_.removeTemplate(d.shell);
                d.shell = nullptr;
            }
    }

    // A template to copy, built now if need be.
    Lookup forCopy(std::string_view name, Builder& asker, const GameObject*& out, uint64_t& objects) {
        if (auto it = byName_.find(name); it != byName_.end()) {
            Def& d = defs_[it->second];
            if (d.state == State::Pending) build(d);
            if (d.state == State::Building) {
                std::string chain;
                for (size_t i = 0; i < building_.size(); ++i) {
                    if (building_[i] != &d && chain.empty()) continue;
                    chain += shownText(building_[i]->name) + " -> ";
                }
                asker.error("template '" + shownText(name) + "' includes itself (" + chain + shownText(name) + ")");
                return Lookup::Failed;
            }
            if (d.state == State::Failed) return Lookup::Failed;
            out = d.shell;
            objects = d.objects;
            return Lookup::Found;
        }
        return fromLibrary(name, out, objects);
    }

    // A template named by a reference: no need to be built yet.
    Lookup forRef(std::string_view name, GameObject*& out) const {
        if (auto it = byName_.find(name); it != byName_.end()) {
            const Def& d = defs_[it->second];
            if (d.state == State::Failed || !d.shell) return Lookup::Failed;
            out = d.shell;
            return Lookup::Found;
        }
        const GameObject* t = nullptr;
        uint64_t n = 0;
        Lookup l = fromLibrary(name, t, n);
        out = const_cast<GameObject*>(t);
        return l;
    }

    // The built templates with their sizes, and the names that failed.
    template <class F, class G>
    void results(F&& built, G&& failed) const {
        for (const Def& d : defs_) {
            if (d.state == State::Built && d.shell) built(d.shell, d.objects);
            else failed(d.name);
        }
    }
    uint64_t objects() const { return total_; }

private:
    enum class State { Pending, Building, Built, Failed };
    struct Def {
        std::string_view name;
        DataView node;
        const std::string* file;
        GameObject* shell = nullptr;
        State state = State::Pending;
        uint64_t objects = 0;
    };

    Lookup fromLibrary(std::string_view name, const GameObject*& out, uint64_t& objects) const {
        if (!library_) return Lookup::Unknown;
        if (const GameObject* t = library_->find(name)) {
            out = t;
            objects = library_->objectCount(t);
            return Lookup::Found;
        }
        if (library_->failed(name)) return Lookup::Failed;
        return library_->brokenFile().empty() ? Lookup::Unknown : Lookup::Unavailable;
    }

    void build(Def& d) {
        // Each level of copying is a frame of the stack; a chain this long is no real data.
        static constexpr size_t kMaxChain = 64;
        if (building_.size() >= kMaxChain) {
            errors_.push_back(*d.file + ": " + shownText(d.name) + ": templates copied through more than " +
                              std::to_string(kMaxChain) + " others");
            d.state = State::Failed;
            return;
        }
        d.state = State::Building;
        building_.push_back(&d);
        uint64_t left = budget_ > total_ ? budget_ - total_ : 0;
        Builder b(engine_, *d.file, errors_, *this, d.shell, std::min(SceneLoader::kMaxTemplateObjects, left));
        b.readObject(d.node, d.shell);
        if (!b.failed()) {
            b.resolve({d.shell});
            b.check(*d.shell);
            b.reportUnavailable();
        }
        building_.pop_back();
        d.objects = b.objectsMade();
        d.state = b.failed() ? State::Failed : State::Built;
        if (d.state == State::Built) total_ += d.objects;
    }

    Engine& engine_;
    Scene& holder_;
    const TemplateLibrary* library_;
    std::vector<std::string>& errors_;
    uint64_t budget_;
    uint64_t total_ = 0;
    std::vector<Def> defs_;
    std::unordered_map<std::string_view, size_t> byName_;
    std::vector<Def*> building_;
};

bool Builder::admit(uint64_t objects) {
    if (stopped_) return false;
    if (made_ + objects <= limit_) {
        made_ += objects;
        return true;
    }
    stopped_ = failed_ = true;
    std::vector<std::string_view> here;
    here.swap(names_);
    if (treeRoot_) names_.push_back(treeRoot_->name);
    field_.clear();
    error(std::string(treeRoot_ ? "the template" : "the file") + " would make more than " + std::to_string(limit_) +
          " objects");
    names_.swap(here);
    return false;
}

std::unique_ptr<GameObject> Builder::readObject(DataView j, GameObject* shell) {
    if (stopped_) return nullptr;
    if (!j.isObject()) {
        field_.clear();
        error("expected an object");
        return nullptr;
    }
    // One pass over the keys; each known one is then looked at once.
    ObjectKeys keys;
    std::vector<std::string_view> unknown, twice;
    for (auto [key, value] : j.members()) {
        bool again = false;
        if (!keys.take(key, value, again)) unknown.push_back(key);
        else if (again) twice.push_back(key);
    }
    std::string_view name = keys.name.isString() ? keys.name.asString() : std::string_view("GameObject");
    names_.push_back(name);
    field_.clear();
    if (!keys.name.isString()) error("every object needs a \"name\" string");
    else if (name.empty() || name.find('/') != std::string_view::npos)
        error("object names must be non-empty and contain no '/'");
    for (std::string_view k : unknown) error("unknown key '" + shownText(k) + "'");
    for (std::string_view k : twice) error("key '" + std::string(k) + "' is given twice");

    std::unique_ptr<GameObject> owned;
    GameObject* go = shell;
    if (!keys.from.exists() && !admit(1)) {
        names_.pop_back();
        return nullptr;
    }
    if (!go) {
        owned = std::make_unique<GameObject>(std::string(name));
        go = owned.get();
    }
    if (keys.from.exists()) {
        readFrom(*go, keys.from);
        if (stopped_) {
            names_.pop_back();
            return owned;
        }
    }
    readHeader(*go, keys);
    // A copy of a template already carries its components; "override" entries
    // change those (the first `inherited` of them).
    size_t inherited = go->components().size();
    std::vector<Component*> overridden;
    if (keys.components.exists()) {
        if (!keys.components.isArray()) error("\"components\" must be an array");
        else
            for (DataView cj : keys.components.elements()) readComponent(*go, cj, inherited, overridden);
    }
    field_.clear();
    if (keys.children.exists()) {
        if (!keys.children.isArray()) error("\"children\" must be an array");
        else if (depth_ >= kMaxDepth && keys.children.size() > 0)
            error("children nested more than " + std::to_string(kMaxDepth) + " levels deep");
        else {
            ++depth_;
            for (DataView ch : keys.children.elements())
                if (auto c = readObject(ch)) go->addChild(std::move(c));
            --depth_;
        }
    }
    names_.pop_back();
    return owned;
}

void Builder::readFrom(GameObject& go, DataView from) {
    field_ = "from";
    const GameObject* t = nullptr;
    uint64_t objects = 1;
    Lookup l = from.isString() ? templates_.forCopy(from.asString(), *this, t, objects) : Lookup::Unknown;
    switch (l) {
    case Lookup::Found:
        if (admit(objects)) copyInto(*t, go);
        break;
    case Lookup::Unknown:
        error("unknown template '" + (from.isString() ? shownText(from.asString()) : from.text()) + "'");
        admit(1);
        break;
    case Lookup::Failed:
        // The template's own errors say why; whoever copies it fails with it.
        failed_ = true;
        if (!treeRoot_) error("template '" + shownText(from.asString()) + "' could not be made");
        admit(1);
        break;
    case Lookup::Unavailable:
        ++unavailableTemplates_;
        admit(1);
        break;
    }
    field_.clear();
}

void Builder::readHeader(GameObject& go, const ObjectKeys& keys) {
    auto field = [&](const char* key, DataView value, auto&& fn) {
        if (!value.exists()) return;
        field_ = key;
        fn(value);
        field_.clear();
    };
    field("active", keys.active, [&](DataView v) {
        if (v.isBool()) go.SetActive(v.asBool());
        else error("expected true or false");
    });
    field("tag", keys.tag, [&](DataView v) {
        if (v.isString()) go.tag = v.asString();
        else error("expected a string");
    });
    field("layer", keys.layer, [&](DataView v) {
        if (v.isInt() && v.asInt() >= 0 && v.asInt() < 32) go.layer = static_cast<int>(v.asInt());
        else error("expected a layer number 0..31");
    });
    field("panel", keys.panel, [&](DataView v) {
        if (v.isBool()) go.isPanel = v.asBool();
        else error("expected true or false");
    });
    field("position", keys.position, [&](DataView v) {
        float f[3];
        if (readFloats(v, f, 3, *this)) go.transform().setLocalPosition({f[0], f[1], f[2]});
    });
    field("rotation", keys.rotation, [&](DataView v) {
        float f[3];
        if (readFloats(v, f, 3, *this)) go.transform().setLocalEulerAngles({f[0], f[1], f[2]});
    });
    field("scale", keys.scale, [&](DataView v) {
        float f[3];
        if (readFloats(v, f, 3, *this)) go.transform().setLocalScale({f[0], f[1], f[2]});
    });
}

void Builder::readComponent(GameObject& go, DataView cj, size_t inherited, std::vector<Component*>& overridden) {
    field_.clear();
    DataView typeValue, ov;
    for (auto [key, value] : cj.members()) {
        if (key.size() == 4 && sameText(key, "type")) typeValue = value;
        else if (key.size() == 8 && sameText(key, "override")) ov = value;
    }
    if (!typeValue.isString()) {
        error("each component needs a \"type\" string");
        return;
    }
    std::string_view type = typeValue.asString();
    const ClassInfo* ci = ClassRegistry::get().find(type);
    if (!ci) {
        error("unknown component '" + shownText(type) + "'");
        return;
    }
    if (!ci->creatable || !ci->create) {
        error("component '" + ci->name + "' cannot be added from scene data");
        return;
    }
    // An entry with "override" sets the fields of the copy's first component of
    // that type instead of adding another. Each may be overridden once: a
    // second read of the same field would leave reference fix-ups aimed at
    // storage the first read made.
    Component* c = nullptr;
    if (ov.exists()) {
        if (!ov.isBool()) {
            field_.assign(ci->name).append(".override");
            error("expected true or false");
            field_.clear();
            return;
        }
        for (size_t i = 0; ov.asBool() && !c && i < inherited; ++i)
            if (go.components()[i]->classInfo().isA(*ci)) c = go.components()[i].get();
        if (c && std::find(overridden.begin(), overridden.end(), c) != overridden.end()) {
            error("the template's " + ci->name + " is overridden twice");
            return;
        }
        if (c) overridden.push_back(c);
    }
    if (!c) c = go.addComponent(ci->create());
    owner_ = &go;
    component_ = c;
    // Fields given twice would be read twice, into storage the first read
    // has references queued against.
    uint64_t seen = 0;
    std::vector<bool> seenMore;
    for (auto [key, value] : cj.members()) {
        if ((key.size() == 4 && sameText(key, "type")) || (key.size() == 8 && sameText(key, "override"))) continue;
        const FieldInfo* f = ci->field(key);
        fieldClass_ = ci;
        fieldName_ = f ? std::string_view(f->name) : key;
        if (!f) {
            error("unknown field");
            continue;
        }
        size_t index = static_cast<size_t>(f - ci->fields.data());
        bool again;
        if (index < 64) {
            again = seen & (uint64_t{1} << index);
            seen |= uint64_t{1} << index;
        } else {
            if (seenMore.empty()) seenMore.resize(ci->fields.size());
            again = seenMore[index];
            seenMore[index] = true;
        }
        if (again) {
            error("given twice");
            continue;
        }
        fieldInfo_ = f;
        f->access->read(c, value, *this);
    }
    fieldClass_ = nullptr;
    fieldName_ = {};
    field_.clear();
    component_ = nullptr;
    fieldInfo_ = nullptr;
}

GameObject* Builder::walk(GameObject* from, std::string_view rest) const {
    while (from && !rest.empty()) {
        size_t slash = rest.find('/');
        from = index_.child(from, rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return from;
}

GameObject* Builder::lookup(std::string_view p) const {
    if (!p.empty() && p[0] == '@') {
        GameObject* t = nullptr;
        return templates_.forRef(p.substr(1), t) == Lookup::Found ? t : nullptr;
    }
    if (!treeRoot_ && !p.empty() && p.front() == '/') p.remove_prefix(1);
    size_t slash = p.find('/');
    std::string_view first = p.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
    if (treeRoot_) {
        if (!sameText(first, treeRoot_->name)) return nullptr;
        return walk(treeRoot_, rest);
    }
    GameObject* r = index_.child(nullptr, first);
    if (!r) return nullptr;
    if (GameObject* g = walk(r, rest)) return g;
    // Roots of the same name are tried in order, as Scene::find does.
    if (index_.duplicateRoots())
        for (const GameObject* other : *roots_)
            if (other != r && sameText(other->name, first))
                if (GameObject* g = walk(const_cast<GameObject*>(other), rest)) return g;
    return nullptr;
}

void Builder::resolve(const std::vector<const GameObject*>& roots) {
    if (fixups_.empty()) return;
    roots_ = &roots;
    index_.build(roots, made_ + 1);
    // References cluster on a few objects (a group's root, the owner
    // itself): the last few paths found are tried first.
    struct Found {
        std::string_view path;
        GameObject* target = nullptr;
    };
    Found recent[4];
    size_t next = 0;
    for (const Fixup& f : fixups_) {
        GameObject* target = nullptr;
        for (const Found& r : recent)
            if (r.target && sameText(r.path, f.path)) {
                target = r.target;
                break;
            }
        if (!target && (target = lookup(f.path))) {
            recent[next] = {f.path, target};
            next = (next + 1) % std::size(recent);
        }
        if (!target) {
            Lookup l = Lookup::Unknown;
            if (f.path.starts_with('@')) l = templates_.forRef(f.path.substr(1), target);
            if (l == Lookup::Unavailable) ++unavailableTemplates_;
            else if (l != Lookup::Failed) errors_.push_back(where(f) + ": no object at path '" + shownText(f.path) + "'");
            else if (!treeRoot_)  // a template naming a failed one fails quietly with it
                errors_.push_back(where(f) + ": template '" + shownText(f.path.substr(1)) + "' could not be made");
            unresolved_.emplace_back(f.component, f.field);
            continue;
        }
        if (!f.assign(f.slot, target)) {
            errors_.push_back(where(f) + ": object '" + shownText(f.path) + "' has no " + f.wanted->name);
            unresolved_.emplace_back(f.component, f.field);
        }
    }
    fixups_.clear();
    locations_.clear();
    roots_ = nullptr;
}

void Builder::check(const GameObject& go) {
    for (const auto& c : go.components()) {
        const ClassInfo& ci = c->classInfo();
        for (const FieldInfo& f : ci.fields) {
            if (!f.required || !f.access->unset(c.get())) continue;
            // A reference that failed to resolve was reported already.
            if (std::find(unresolved_.begin(), unresolved_.end(), std::pair{static_cast<const Component*>(c.get()), &f}) !=
                unresolved_.end())
                continue;
            errors_.push_back(file_ + ": " + shownText(go.path()) + ": " + ci.name + "." + f.name +
                              ": required reference is missing");
        }
        std::vector<std::string> problems, thrown;
        guarded(thrown, "validate", [&] { c->validate(problems); });
        if (problems.empty() && thrown.empty()) continue;
        // Named only when there is something to say: building the path for
        // every component was a third of a large scene's load.
        const std::string at = file_ + ": " + shownText(go.path()) + ": " + ci.name + ".";
        for (auto& t : thrown) errors_.push_back(at + t);
        for (auto& p : problems) errors_.push_back(at + p);
    }
    for (const auto& ch : go.children()) check(*ch);
}

void Builder::reportUnavailable() {
    if (unavailableAssets_)
        errors_.push_back(file_ + ": " + std::to_string(unavailableAssets_) + " asset name" +
                          (unavailableAssets_ == 1 ? "" : "s") + " not looked up: " +
                          engine_.assets().brokenFile() + " did not load");
    if (unavailableTemplates_)
        errors_.push_back(file_ + ": " + std::to_string(unavailableTemplates_) + " template name" +
                          (unavailableTemplates_ == 1 ? "" : "s") + " not found: " +
                          engine_.templates().brokenFile() + " did not load");
    unavailableAssets_ = unavailableTemplates_ = 0;
}

std::string syntaxError(const std::string& file, const DataSyntaxError& e) {
    if (e.line == 0) return file + ": not valid JSON: " + e.message;
    return file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": not valid JSON: " + e.message;
}

}  // namespace

std::unique_ptr<Scene> SceneLoader::loadFile(std::string_view sceneName, const std::filesystem::path& file,
                                             std::vector<std::string>& errors, LoadPhases* phases) {
    Stopwatch::time_point t = Stopwatch::now();
    std::string text, why;
    if (!readDataFile(file.string(), text, why)) {
        errors.push_back(file.string() + ": " + why);
        return nullptr;
    }
    if (phases) {
        phases->read += secondsSince(t);
        phases->reached(0.1f);  // shares of a typical load, so progress moves with the work
    }
    return parse(sceneName, text, file.string(), errors, phases);
}

std::unique_ptr<Scene> SceneLoader::parse(std::string_view sceneName, const std::string& text,
                                          const std::string& file, std::vector<std::string>& errors,
                                          LoadPhases* phases) {
    Stopwatch::time_point t = Stopwatch::now();
    DataDocument doc;
    DataSyntaxError syntax;
    if (!doc.parse(text, syntax)) {
        errors.push_back(syntaxError(file, syntax));
        return nullptr;
    }
    if (phases) {
        phases->parse += secondsSince(t);
        phases->reached(0.35f);
    }
    return build(sceneName, doc, file, errors, phases);
}

std::unique_ptr<Scene> SceneLoader::build(std::string_view sceneName, const DataDocument& doc,
                                          const std::string& file, std::vector<std::string>& errors,
                                          LoadPhases* phases) {
    Stopwatch::time_point t = Stopwatch::now();
    size_t before = errors.size();
    DataView root = doc.root();
    if (!root.isObject()) {
        errors.push_back(file + ": expected a JSON object with \"objects\"");
        return nullptr;
    }
    DataView sceneKey, objects, templates;
    for (auto [key, value] : root.members()) {
        DataView* slot = sameText(key, "scene") ? &sceneKey : sameText(key, "objects") ? &objects : sameText(key, "templates") ? &templates : nullptr;
        if (!slot) errors.push_back(file + ": unknown key '" + shownText(key) + "'");
        else if (slot->exists()) errors.push_back(file + ": key '" + std::string(key) + "' is given twice");
        else *slot = value;
    }
    if (sceneKey.exists()) {
        // The scene set itself is the manager's to check, on the name it loads.
        if (!sceneKey.isString())
            errors.push_back(file + ": unknown scene name " + sceneKey.text());
        else if (sceneKey.asString() != sceneName)
            errors.push_back(file + ": names scene '" + std::string(sceneKey.asString()) + "' but is loaded as '" +
                             std::string(sceneName) + "'");
    }
    auto scene = std::make_unique<Scene>(engine_, std::string(sceneName));
    TemplateSet local(engine_, *scene, &engine_.templates(), errors, kMaxLoadObjects);
    if (templates.exists()) {
        if (!templates.isArray()) errors.push_back(file + ": \"templates\" must be an array");
        else {
            for (DataView tj : templates.elements()) {
                DataView name = tj.isObject() ? tj.find("name") : DataView();
                local.define(name.isString() ? name.asString() : std::string_view("GameObject"), tj, file);
            }
            local.buildAll();
        }
    }
    uint64_t left = kMaxLoadObjects > local.objects() ? kMaxLoadObjects - local.objects() : 0;
    Builder builder(engine_, file, errors, local, nullptr, left);
    if (objects.exists()) {
        if (!objects.isArray()) errors.push_back(file + ": \"objects\" must be an array");
        else
            for (DataView oj : objects.elements())
                if (auto go = builder.readObject(oj)) scene->addRoot(std::move(go));
    } else {
        errors.push_back(file + ": missing \"objects\"");
    }
    if (phases) {
        phases->build += secondsSince(t);
        phases->reached(0.8f);
    }
    std::vector<const GameObject*> roots;
    roots.reserve(scene->roots().size());
    for (const auto& r : scene->roots()) roots.push_back(r.get());
    builder.resolve(roots);
    if (phases) {
        phases->resolve += secondsSince(t);
        phases->reached(0.95f);
    }
    for (const GameObject* r : roots) builder.check(*r);
    builder.reportUnavailable();
    if (phases) phases->check += secondsSince(t);
    if (errors.size() != before) return nullptr;
    return scene;
}

// ---------------------------------------------------------------------------
// Shared templates

TemplateLibrary::TemplateLibrary(Engine& engine)
    : engine_(engine), holder_(std::make_unique<Scene>(engine, "(templates)")) {}

TemplateLibrary::~TemplateLibrary() = default;

void TemplateLibrary::loadDirectory(const std::filesystem::path& dir, std::vector<std::string>& errors) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());

    // Every file is read before any template is built: a template may copy
    // one from any file, whatever the order of their names.
    std::vector<DataDocument> docs(files.size());
    std::vector<std::string> names(files.size());
    TemplateSet set(engine_, *holder_, nullptr, errors, SceneLoader::kMaxLoadObjects);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& f = names[i] = files[i].string();
        std::string text, why;
        DataSyntaxError syntax;
        if (!readDataFile(f, text, why)) {
            errors.push_back(f + ": " + why);
            if (brokenFile_.empty()) brokenFile_ = f;
            continue;
        }
        if (!docs[i].parse(text, syntax)) {
            errors.push_back(syntaxError(f, syntax));
            if (brokenFile_.empty()) brokenFile_ = f;
            continue;
        }
        DataView root = docs[i].root();
        DataView list = root.find("templates");
        if (!root.isObject() || !list.isArray()) {
            errors.push_back(f + ": expected a JSON object with a \"templates\" array");
            if (brokenFile_.empty()) brokenFile_ = f;
            continue;
        }
        for (auto [key, value] : root.members())
            if (key != "templates") errors.push_back(f + ": unknown key '" + shownText(key) + "'");
        for (DataView tj : list.elements()) {
            DataView name = tj.isObject() ? tj.find("name") : DataView();
            if (!name.isString()) {
                errors.push_back(f + ": every template needs a \"name\" string");
                continue;
            }
            set.define(name.asString(), tj, f);
        }
    }
    set.buildAll();
    set.results([&](const GameObject* t, uint64_t n) { counts_[t] = n; },
                [&](std::string_view name) { failed_.emplace_back(name); });
}

GameObject* TemplateLibrary::find(std::string_view name) const { return holder_->findTemplate(name); }

uint64_t TemplateLibrary::objectCount(const GameObject* tmpl) const {
    auto it = counts_.find(tmpl);
    return it == counts_.end() ? countObjects(*tmpl) : it->second;
}

bool TemplateLibrary::failed(std::string_view name) const {
    return std::find(failed_.begin(), failed_.end(), name) != failed_.end();
}

}  // namespace engine
