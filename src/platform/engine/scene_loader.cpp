#include "platform/engine/scene_loader.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <set>
#include <unordered_map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/assets.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_manager.h"

namespace engine {

// ---------------------------------------------------------------------------
// Cloning

namespace {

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

std::unique_ptr<GameObject> copyTree(const GameObject& src, uint32_t epoch, std::vector<Component*>& withRefs) {
    std::unique_ptr<GameObject> dst = src.copyHeader();
    mark(src, *dst, epoch);
    mark(src.transform(), dst->transform(), epoch);
    for (const auto& c : src.components()) {
        std::unique_ptr<Component> copy = c->classInfo().clone(*c);
        mark(*c, *copy, epoch);
        if (copy->classInfo().hasRefs) withRefs.push_back(copy.get());
        dst->addComponent(std::move(copy));
    }
    for (const auto& ch : src.children()) dst->addChild(copyTree(*ch, epoch, withRefs));
    return dst;
}

}  // namespace

std::unique_ptr<GameObject> cloneTree(const GameObject& original) {
    // References are remapped once the whole copy exists: one may point at a
    // part copied after its owner.
    uint32_t epoch = nextCloneEpoch();
    std::vector<Component*> withRefs;
    std::unique_ptr<GameObject> root = copyTree(original, epoch, withRefs);
    RemapContext ctx{epoch};
    for (Component* c : withRefs)
        for (const FieldInfo& f : c->classInfo().fields)
            if (f.access->hasRefs()) f.access->remap(c, ctx);
    return root;
}

// ---------------------------------------------------------------------------
// Loading

namespace {

// The keys an object may have, each found once per object.
struct ObjectKeys {
    const Json *name = nullptr, *active = nullptr, *tag = nullptr, *layer = nullptr, *panel = nullptr,
               *position = nullptr, *rotation = nullptr, *scale = nullptr, *from = nullptr,
               *components = nullptr, *children = nullptr;

    bool take(std::string_view key, const Json& value) {
        const Json** slot = key == "name"         ? &name
                            : key == "active"     ? &active
                            : key == "tag"        ? &tag
                            : key == "layer"      ? &layer
                            : key == "panel"      ? &panel
                            : key == "position"   ? &position
                            : key == "rotation"   ? &rotation
                            : key == "scale"      ? &scale
                            : key == "from"       ? &from
                            : key == "components" ? &components
                            : key == "children"   ? &children
                                                  : nullptr;
        if (slot) *slot = &value;
        return slot != nullptr;
    }
};

class Loader final : public ReadContext {
public:
    Loader(Engine& e, Scene& scene, std::string file, std::vector<std::string>& errors)
        : engine_(e), scene_(scene), file_(std::move(file)), errors_(errors) {}

    // ReadContext
    void error(const std::string& message) override { errors_.push_back(where() + ": " + message); }
    void reference(std::string path, std::function<bool(GameObject*)> assign, std::string wanted) override {
        // Where it came from is kept in parts and spelled out only for an error.
        fixups_.push_back({std::move(path), std::move(assign), std::move(wanted), currentObject_, field_, treeRoot_});
    }
    void* asset(const std::string& kind, const std::string& name) override {
        return engine_.assets().byKind(kind, name);
    }
    void push(const std::string& segment) override {
        fieldMarks_.push_back(field_.size());
        field_ += segment;
    }
    void pop() override {
        field_.resize(fieldMarks_.back());
        fieldMarks_.pop_back();
    }

    // Builds an object tree. In template mode each top-level object is the
    // tree that the references inside it are relative to.
    std::unique_ptr<GameObject> build(const Json& j, const std::string& parentPath) {
        if (!j.is_object()) {
            objectPath_ = parentPath;
            error("expected an object");
            return nullptr;
        }
        // One pass over the keys; each known one is then looked at once.
        ObjectKeys keys;
        std::vector<const std::string*> unknown;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.take(it.key(), it.value())) unknown.push_back(&it.key());

        std::string name = keys.name && keys.name->is_string() ? keys.name->get<std::string>() : "GameObject";
        objectPath_ = parentPath.empty() ? name : parentPath + "/" + name;
        const uint32_t me = static_cast<uint32_t>(objectPaths_.size());
        objectPaths_.push_back(objectPath_);
        currentObject_ = me;
        field_.clear();
        if (!keys.name || !keys.name->is_string()) error("every object needs a \"name\" string");
        else if (name.empty() || name.find('/') != std::string::npos) error("object names must be non-empty and contain no '/'");
        for (const std::string* k : unknown) error("unknown key '" + *k + "'");

        std::unique_ptr<GameObject> go;
        if (const Json* from = keys.from) {
            const GameObject* t = from->is_string() ? findTemplate(from->get<std::string>()) : nullptr;
            if (!t) {
                field_ = "from";
                error("unknown template '" + (from->is_string() ? from->get<std::string>() : from->dump()) + "'");
                field_.clear();
                go = std::make_unique<GameObject>(name);
            } else {
                go = cloneTree(*t);
                go->name = name;
            }
        } else {
            go = std::make_unique<GameObject>(name);
        }
        GameObject* savedRoot = treeRoot_;
        if (templateMode_ && parentPath.empty()) treeRoot_ = go.get();

        readHeader(*go, keys);
        inherited_ = go->components().size();
        overridden_.clear();
        if (const Json* comps = keys.components) {
            if (!comps->is_array()) error("\"components\" must be an array");
            else
                for (const auto& cj : *comps) readComponent(*go, cj);
        }
        const std::string& myPath = objectPaths_[me];  // a deque: stays put while children are added
        if (const Json* kids = keys.children) {
            if (!kids->is_array()) error("\"children\" must be an array");
            else if (depth_ >= kMaxDepth && !kids->empty())
                error("children nested more than " + std::to_string(kMaxDepth) + " levels deep");
            else {
                ++depth_;
                for (const auto& ch : *kids)
                    if (auto c = build(ch, myPath)) go->addChild(std::move(c));
                --depth_;
            }
        }
        treeRoot_ = savedRoot;
        objectPath_ = myPath;
        currentObject_ = me;
        return go;
    }

    void resolve() {
        if (fixups_.empty()) return;
        indexTrees();
        for (auto& f : fixups_) {
            GameObject* target = lookup(f.path, f.treeRoot);
            if (!target) {
                std::string at = where(f);
                errors_.push_back(at + ": no object at path '" + f.path + "'");
                failed_.insert(std::move(at));
                continue;
            }
            if (!f.assign(target)) {
                std::string at = where(f);
                errors_.push_back(at + ": object '" + f.path + "' has no " + f.wanted);
                failed_.insert(std::move(at));
            }
        }
        fixups_.clear();
        firstChild_.clear();
        rootsByName_.clear();
    }

    // Required references and each component's own checks.
    void check(const GameObject& go) {
        for (const auto& c : go.components()) {
            const ClassInfo& ci = c->classInfo();
            for (const FieldInfo& f : ci.fields) {
                if (!f.required) continue;
                Json v = f.access->write(c.get());
                if (!v.is_null() && !(v.is_array() && v.empty())) continue;
                std::string at = file_ + ": " + go.path() + ": " + ci.name + "." + f.name;
                // A reference that failed to resolve was reported already.
                if (!failed_.contains(at)) errors_.push_back(at + ": required reference is missing");
            }
            std::vector<std::string> problems;
            guarded(*c, "validate", [&] { c->validate(problems); });
            for (auto& p : problems) errors_.push_back(file_ + ": " + go.path() + ": " + ci.name + "." + p);
        }
        for (const auto& ch : go.children()) check(*ch);
    }

    void setTemplateMode(bool on) { templateMode_ = on; }
    void addLibraryHolder(Scene* s) { library_ = s; }

private:
    struct Fixup {
        std::string path;
        std::function<bool(GameObject*)> assign;
        std::string wanted;
        uint32_t object;    // index in objectPaths_
        std::string field;  // field_ when the reference was read
        GameObject* treeRoot;
    };

    std::string where(const Fixup& f) const {
        std::string w = file_ + ": " + objectPaths_[f.object];
        if (!f.field.empty()) w += ": " + f.field;
        return w;
    }

    std::string where() const {
        std::string w = file_ + ": " + (objectPath_.empty() ? std::string("(scene)") : objectPath_);
        if (!field_.empty()) w += ": " + field_;
        return w;
    }

    const GameObject* findTemplate(const std::string& name) const {
        if (GameObject* t = scene_.findTemplate(name)) return t;
        if (library_)
            if (GameObject* t = library_->findTemplate(name)) return t;
        return engine_.templates().find(name);
    }

    // Path lookups go through an index of the finished trees, with the same
    // answers as Scene::find and GameObject::find (first child of a name; roots
    // of the same name tried in order) but without scanning siblings for each
    // of the thousands of references a big scene has.
    struct ChildKey {
        const GameObject* parent;
        std::string_view name;
        bool operator==(const ChildKey&) const = default;
    };
    struct ChildKeyHash {
        size_t operator()(const ChildKey& k) const {
            return std::hash<std::string_view>{}(k.name) ^ (std::hash<const void*>{}(k.parent) * 0x9e3779b97f4a7c15ull);
        }
    };

    void indexTrees() {
        auto visit = [&](auto& self, const GameObject& g) -> void {
            for (const auto& c : g.children()) {
                firstChild_.emplace(ChildKey{&g, c->name}, c.get());
                self(self, *c);
            }
        };
        for (const auto& r : scene_.roots()) {
            rootsByName_[r->name].push_back(r.get());
            visit(visit, *r);
        }
        for (const auto& t : scene_.templates()) visit(visit, *t);
    }

    GameObject* walk(GameObject* from, std::string_view rest) const {
        while (from && !rest.empty()) {
            size_t slash = rest.find('/');
            auto it = firstChild_.find(ChildKey{from, rest.substr(0, slash)});
            from = it == firstChild_.end() ? nullptr : it->second;
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        return from;
    }

    GameObject* lookup(const std::string& path, GameObject* treeRoot) const {
        if (!path.empty() && path[0] == '@') return const_cast<GameObject*>(findTemplate(path.substr(1)));
        std::string_view p = path;
        if (!treeRoot && !p.empty() && p.front() == '/') p.remove_prefix(1);
        size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
        if (treeRoot) {
            if (first != treeRoot->name) return nullptr;
            return slash == std::string_view::npos ? treeRoot : walk(treeRoot, rest);
        }
        auto roots = rootsByName_.find(first);
        if (roots == rootsByName_.end()) return nullptr;
        for (GameObject* r : roots->second) {
            if (slash == std::string_view::npos) return r;
            if (GameObject* g = walk(r, rest)) return g;
        }
        return nullptr;
    }

    void readHeader(GameObject& go, const ObjectKeys& keys) {
        auto field = [&](const char* key, const Json* value, auto&& fn) {
            if (!value) return;
            field_ = key;
            fn(*value);
            field_.clear();
        };
        field("active", keys.active, [&](const Json& v) {
            if (v.is_boolean()) go.SetActive(v.get<bool>());
            else error("expected true or false");
        });
        field("tag", keys.tag, [&](const Json& v) {
            if (v.is_string()) go.tag = v.get<std::string>();
            else error("expected a string");
        });
        field("layer", keys.layer, [&](const Json& v) {
            if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() < 32) go.layer = v.get<int>();
            else error("expected a layer number 0..31");
        });
        field("panel", keys.panel, [&](const Json& v) {
            if (v.is_boolean()) go.isPanel = v.get<bool>();
            else error("expected true or false");
        });
        field("position", keys.position, [&](const Json& v) {
            float f[3];
            if (readFloats(v, f, 3, *this)) go.transform().setLocalPosition({f[0], f[1], f[2]});
        });
        field("rotation", keys.rotation, [&](const Json& v) {
            float f[3];
            if (readFloats(v, f, 3, *this)) go.transform().setLocalEulerAngles({f[0], f[1], f[2]});
        });
        field("scale", keys.scale, [&](const Json& v) {
            float f[3];
            if (readFloats(v, f, 3, *this)) go.transform().setLocalScale({f[0], f[1], f[2]});
        });
    }

    void readComponent(GameObject& go, const Json& cj) {
        field_.clear();
        auto typeIt = cj.is_object() ? cj.find("type") : cj.end();
        if (typeIt == cj.end() || !typeIt->is_string()) {
            error("each component needs a \"type\" string");
            return;
        }
        const std::string& type = typeIt->get_ref<const std::string&>();
        const ClassInfo* ci = ClassRegistry::get().find(type);
        if (!ci) {
            error("unknown component '" + type + "'");
            return;
        }
        if (!ci->creatable || !ci->create) {
            error("component '" + type + "' cannot be added from scene data");
            return;
        }
        // A copy of a template already carries its components; an entry with
        // "override" sets the fields of the copy's first one of that type
        // instead of adding another. Each may be overridden once: a second read
        // of the same field would leave reference fix-ups aimed at storage the
        // first read made.
        Component* c = nullptr;
        if (auto ov = cj.find("override"); ov != cj.end()) {
            if (!ov->is_boolean()) {
                field_.assign(type).append(".override");
                error("expected true or false");
                field_.clear();
                return;
            }
            for (size_t i = 0; ov->get<bool>() && !c && i < inherited_; ++i)
                if (go.components()[i]->classInfo().isA(*ci)) c = go.components()[i].get();
            if (c && std::find(overridden_.begin(), overridden_.end(), c) != overridden_.end()) {
                error("the template's " + type + " is overridden twice");
                return;
            }
            if (c) overridden_.push_back(c);
        }
        if (!c) c = go.addComponent(ci->create());
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            std::string_view key = it.key();
            if (key == "type" || key == "override") continue;
            const FieldInfo* f = ci->field(key);
            field_.assign(type).append(".").append(it.key());
            if (!f) {
                error("unknown field");
                continue;
            }
            f->access->read(c, it.value(), *this);
        }
        field_.clear();
    }

    Engine& engine_;
    Scene& scene_;
    Scene* library_ = nullptr;
    std::string file_;
    std::vector<std::string>& errors_;
    std::string objectPath_;
    std::string field_;               // "Slider.value", "Button.onClick[0].arg"
    std::vector<size_t> fieldMarks_;  // field_ lengths to return to on pop()
    std::deque<Fixup> fixups_;  // a deque: thousands of them, never moved
    // Deeper trees are refused rather than risking the stack on a bad file.
    static constexpr int kMaxDepth = 128;
    int depth_ = 0;
    std::deque<std::string> objectPaths_;  // of every object read, in order
    uint32_t currentObject_ = 0;
    std::unordered_map<ChildKey, GameObject*, ChildKeyHash> firstChild_;            // while resolving
    std::unordered_map<std::string_view, std::vector<GameObject*>> rootsByName_;  // while resolving
    std::set<std::string> failed_;  // where of each reference that did not resolve
    size_t inherited_ = 0;                 // components the object being read got from its template
    std::vector<Component*> overridden_;  // of those, the ones its data has overridden
    GameObject* treeRoot_ = nullptr;
    bool templateMode_ = false;
};

bool readText(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

std::unique_ptr<Scene> SceneLoader::loadFile(std::string_view sceneName, const std::filesystem::path& file,
                                             std::vector<std::string>& errors) {
    std::string text;
    if (!readText(file, text)) {
        errors.push_back(file.string() + ": cannot be read");
        return nullptr;
    }
    return parse(sceneName, text, file.string(), errors);
}

std::unique_ptr<Scene> SceneLoader::parse(std::string_view sceneName, const std::string& text,
                                          const std::string& file, std::vector<std::string>& errors) {
    size_t before = errors.size();
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        errors.push_back(file + ": not valid JSON");
        return nullptr;
    }
    if (!doc.is_object()) {
        errors.push_back(file + ": expected a JSON object with \"objects\"");
        return nullptr;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "scene" && it.key() != "objects" && it.key() != "templates")
            errors.push_back(file + ": unknown key '" + it.key() + "'");
    if (auto it = doc.find("scene"); it != doc.end()) {
        // The scene set itself is the manager's to check, on the name it loads.
        if (!it->is_string())
            errors.push_back(file + ": unknown scene name " + it->dump());
        else if (it->get<std::string>() != sceneName)
            errors.push_back(file + ": names scene '" + it->get<std::string>() + "' but is loaded as '" +
                             std::string(sceneName) + "'");
    }
    auto scene = std::make_unique<Scene>(engine_, std::string(sceneName));
    Loader loader(engine_, *scene, file, errors);

    if (auto it = doc.find("templates"); it != doc.end()) {
        if (!it->is_array()) errors.push_back(file + ": \"templates\" must be an array");
        else {
            loader.setTemplateMode(true);
            for (const auto& tj : *it)
                if (auto t = loader.build(tj, "")) {
                    t->transform();  // templates stay outside the scene tree
                    scene->addTemplate(std::move(t));
                }
            loader.resolve();
            loader.setTemplateMode(false);
            for (const auto& t : scene->templates()) {
                // Template objects point back at the scene for their engine, never live.
                (void)t;
            }
        }
    }
    if (auto it = doc.find("objects"); it != doc.end()) {
        if (!it->is_array()) errors.push_back(file + ": \"objects\" must be an array");
        else
            for (const auto& oj : *it)
                if (auto go = loader.build(oj, "")) scene->addRoot(std::move(go));
    } else {
        errors.push_back(file + ": missing \"objects\"");
    }
    loader.resolve();
    for (const auto& t : scene->templates()) loader.check(*t);
    for (const auto& r : scene->roots()) loader.check(*r);
    if (errors.size() != before) return nullptr;
    return scene;
}

void SceneLoader::loadTemplates(Scene& holder, const std::filesystem::path& file, std::vector<std::string>& errors) {
    std::string text;
    if (!readText(file, text)) {
        errors.push_back(file.string() + ": cannot be read");
        return;
    }
    Json doc = Json::parse(text, nullptr, false);
    std::string f = file.string();
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("templates") || !doc["templates"].is_array()) {
        errors.push_back(f + ": expected a JSON object with a \"templates\" array");
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "templates") errors.push_back(f + ": unknown key '" + it.key() + "'");
    Loader loader(engine_, holder, f, errors);
    loader.addLibraryHolder(&holder);
    loader.setTemplateMode(true);
    std::vector<GameObject*> added;
    for (const auto& tj : doc["templates"])
        if (auto t = loader.build(tj, "")) {
            if (holder.findTemplate(t->name)) errors.push_back(f + ": " + t->name + ": template defined twice");
            added.push_back(t.get());
            holder.addTemplate(std::move(t));
        }
    loader.resolve();
    for (GameObject* t : added) loader.check(*t);
}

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
    SceneLoader loader(engine_);
    for (const auto& f : files) loader.loadTemplates(*holder_, f, errors);
}

GameObject* TemplateLibrary::find(std::string_view name) const { return holder_->findTemplate(name); }

}  // namespace engine
