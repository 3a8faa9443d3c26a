#include "platform/engine/scene_loader.h"

#include <algorithm>
#include <fstream>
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

// Numbers every object of the original tree: the GameObject, its Transform,
// then its components, depth first. Copies are made in the same order.
void markTree(const GameObject& go, uint32_t epoch, uint32_t& n) {
    auto mark = [&](const Object& o) {
        auto& m = const_cast<Object&>(o);
        m.cloneEpoch_ = epoch;
        m.cloneIndex_ = n++;
    };
    mark(go);
    mark(go.transform());
    for (const auto& c : go.components()) mark(*c);
    for (const auto& ch : go.children()) markTree(*ch, epoch, n);
}

std::unique_ptr<GameObject> copyTree(const GameObject& src, std::vector<Object*>& clones,
                                     std::vector<Component*>& withRefs, GameObject* (*make)(const GameObject&)) {
    std::unique_ptr<GameObject> dst(make(src));
    clones.push_back(dst.get());
    clones.push_back(&dst->transform());
    for (const auto& c : src.components()) {
        std::unique_ptr<Component> copy = c->classInfo().clone(*c);
        Component* raw = copy.get();
        clones.push_back(raw);
        if (raw->classInfo().hasRefs) withRefs.push_back(raw);
        dst->addComponent(std::move(copy));
    }
    for (const auto& ch : src.children()) dst->addChild(copyTree(*ch, clones, withRefs, make));
    return dst;
}

}  // namespace

std::unique_ptr<GameObject> cloneTree(const GameObject& original) {
    uint32_t epoch = nextCloneEpoch();
    uint32_t n = 0;
    markTree(original, epoch, n);
    std::vector<Object*> clones;
    clones.reserve(n);
    std::vector<Component*> withRefs;
    auto make = [](const GameObject& s) -> GameObject* {
        auto* g = new GameObject(s.name);
        g->tag = s.tag;
        g->layer = s.layer;
        g->isPanel = s.isPanel;
        g->SetActive(s.activeSelf());  // no scene yet: only the flag changes
        g->transform().setLocalPosition(s.transform().localPosition());
        g->transform().setLocalRotation(s.transform().localRotation());
        g->transform().setLocalScale(s.transform().localScale());
        return g;
    };
    std::unique_ptr<GameObject> root = copyTree(original, clones, withRefs, make);
    RemapContext ctx{epoch, &clones};
    for (Component* c : withRefs)
        for (const FieldInfo& f : c->classInfo().fields)
            if (f.access->hasRefs()) f.access->remap(c, ctx);
    return root;
}

// ---------------------------------------------------------------------------
// Loading

namespace {

const char* const kObjectKeys[] = {"name", "active", "tag", "layer", "panel", "position",
                                   "rotation", "scale", "from", "components", "children"};

class Loader final : public ReadContext {
public:
    Loader(Engine& e, Scene& scene, std::string file, std::vector<std::string>& errors)
        : engine_(e), scene_(scene), file_(std::move(file)), errors_(errors) {}

    // ReadContext
    void error(const std::string& message) override { errors_.push_back(where() + ": " + message); }
    void reference(const std::string& path, std::function<bool(GameObject*)> assign, std::string wanted) override {
        fixups_.push_back({path, std::move(assign), std::move(wanted), where(), treeRoot_});
    }
    void* asset(const std::string& kind, const std::string& name) override {
        return engine_.assets().byKind(kind, name);
    }
    void push(const std::string& segment) override { field_.push_back(segment); }
    void pop() override { field_.pop_back(); }

    // Builds an object tree; `treeRoot` names the tree that relative lookups use (null = scene).
    std::unique_ptr<GameObject> build(const Json& j, const std::string& parentPath, GameObject* treeRoot) {
        if (!j.is_object()) {
            objectPath_ = parentPath;
            error("expected an object");
            return nullptr;
        }
        std::string name = "GameObject";
        if (auto it = j.find("name"); it != j.end() && it->is_string()) name = it->get<std::string>();
        objectPath_ = parentPath.empty() ? name : parentPath + "/" + name;
        field_.clear();
        if (j.find("name") == j.end() || !j["name"].is_string()) error("every object needs a \"name\" string");
        else if (name.empty() || name.find('/') != std::string::npos) error("object names must be non-empty and contain no '/'");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), it.key()) == std::end(kObjectKeys))
                error("unknown key '" + it.key() + "'");

        std::unique_ptr<GameObject> go;
        if (auto it = j.find("from"); it != j.end()) {
            const GameObject* t = it->is_string() ? findTemplate(it->get<std::string>()) : nullptr;
            if (!t) {
                error("unknown template '" + (it->is_string() ? it->get<std::string>() : it->dump()) + "'");
                go = std::make_unique<GameObject>(name);
            } else {
                go = cloneTree(*t);
                go->name = name;
            }
        } else {
            go = std::make_unique<GameObject>(name);
        }
        GameObject* root = treeRoot ? treeRoot : nullptr;
        if (!treeRoot && parentPath.empty()) root = nullptr;
        GameObject* savedRoot = treeRoot_;
        if (templateMode_ && parentPath.empty()) treeRoot_ = go.get();

        readHeader(*go, j);
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) error("\"components\" must be an array");
            else
                for (const auto& cj : *it) readComponent(*go, cj);
        }
        std::string myPath = objectPath_;
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) error("\"children\" must be an array");
            else
                for (const auto& ch : *it)
                    if (auto c = build(ch, myPath, treeRoot_)) go->addChild(std::move(c));
        }
        (void)root;
        treeRoot_ = savedRoot;
        objectPath_ = myPath;
        return go;
    }

    void resolve() {
        for (auto& f : fixups_) {
            GameObject* target = lookup(f.path, f.treeRoot);
            if (!target) {
                errors_.push_back(f.where + ": no object at path '" + f.path + "'");
                continue;
            }
            if (!f.assign(target))
                errors_.push_back(f.where + ": object '" + f.path + "' has no " + f.wanted);
        }
        fixups_.clear();
    }

    // Required references and each component's own checks.
    void check(const GameObject& go, const std::string& rootPath) {
        std::string path = rootPath.empty() ? go.name : rootPath + "/" + go.name;
        for (const auto& c : go.components()) {
            const ClassInfo& ci = c->classInfo();
            for (const FieldInfo& f : ci.fields) {
                if (!f.required) continue;
                Json v = f.access->write(c.get());
                if (v.is_null() || (v.is_array() && v.empty()))
                    errors_.push_back(file_ + ": " + path + ": " + ci.name + "." + f.name +
                                      ": required reference is missing");
            }
            std::vector<std::string> problems;
            c->validate(problems);
            for (auto& p : problems) errors_.push_back(file_ + ": " + path + ": " + ci.name + "." + p);
        }
        for (const auto& ch : go.children()) check(*ch, path);
    }

    void setTemplateMode(bool on) { templateMode_ = on; }
    void addLibraryHolder(Scene* s) { library_ = s; }

private:
    struct Fixup {
        std::string path;
        std::function<bool(GameObject*)> assign;
        std::string wanted;
        std::string where;
        GameObject* treeRoot;
    };

    std::string where() const {
        std::string w = file_ + ": " + (objectPath_.empty() ? std::string("(scene)") : objectPath_);
        if (!field_.empty()) {
            w += ": ";
            for (const auto& s : field_) w += s;
        }
        return w;
    }

    const GameObject* findTemplate(const std::string& name) const {
        if (GameObject* t = scene_.findTemplate(name)) return t;
        if (library_)
            if (GameObject* t = library_->findTemplate(name)) return t;
        return engine_.templates().find(name);
    }

    GameObject* lookup(const std::string& path, GameObject* treeRoot) const {
        if (!path.empty() && path[0] == '@') return const_cast<GameObject*>(findTemplate(path.substr(1)));
        if (!treeRoot) return scene_.find(path);
        std::string_view p = path;
        size_t slash = p.find('/');
        if (p.substr(0, slash) != treeRoot->name) return nullptr;
        if (slash == std::string_view::npos) return treeRoot;
        return treeRoot->find(p.substr(slash + 1));
    }

    void readHeader(GameObject& go, const Json& j) {
        auto field = [&](const char* key, auto&& fn) {
            auto it = j.find(key);
            if (it == j.end()) return;
            field_ = {key};
            fn(*it);
            field_.clear();
        };
        field("active", [&](const Json& v) {
            if (v.is_boolean()) go.SetActive(v.get<bool>());
            else error("expected true or false");
        });
        field("tag", [&](const Json& v) {
            if (v.is_string()) go.tag = v.get<std::string>();
            else error("expected a string");
        });
        field("layer", [&](const Json& v) {
            if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() < 32) go.layer = v.get<int>();
            else error("expected a layer number 0..31");
        });
        field("panel", [&](const Json& v) {
            if (v.is_boolean()) go.isPanel = v.get<bool>();
            else error("expected true or false");
        });
        field("position", [&](const Json& v) {
            float f[3];
            if (readFloats(v, f, 3, *this)) go.transform().setLocalPosition({f[0], f[1], f[2]});
        });
        field("rotation", [&](const Json& v) {
            float f[3];
            if (readFloats(v, f, 3, *this)) go.transform().setLocalEulerAngles({f[0], f[1], f[2]});
        });
        field("scale", [&](const Json& v) {
            float f[3];
            if (readFloats(v, f, 3, *this)) go.transform().setLocalScale({f[0], f[1], f[2]});
        });
    }

    void readComponent(GameObject& go, const Json& cj) {
        field_.clear();
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            error("each component needs a \"type\" string");
            return;
        }
        std::string type = cj["type"].get<std::string>();
        const ClassInfo* ci = ClassRegistry::get().find(type);
        if (!ci) {
            error("unknown component '" + type + "'");
            return;
        }
        if (!ci->creatable || !ci->create) {
            error("component '" + type + "' cannot be added from scene data");
            return;
        }
        // A copy of a template already carries its components; a repeated type
        // in the data of such an object sets the fields of the first one.
        Component* c = nullptr;
        if (cj.value("override", false)) c = go.getComponent(*ci);
        if (!c) c = go.addComponent(ci->create());
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            if (it.key() == "type" || it.key() == "override") continue;
            const FieldInfo* f = ci->field(it.key());
            field_ = {type + "." + it.key()};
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
    std::vector<std::string> field_;
    std::vector<Fixup> fixups_;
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
        if (!it->is_string() || !SceneManager::isSceneName(it->get<std::string>()))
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
                if (auto t = loader.build(tj, "", nullptr)) {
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
                if (auto go = loader.build(oj, "", nullptr)) scene->addRoot(std::move(go));
    } else {
        errors.push_back(file + ": missing \"objects\"");
    }
    loader.resolve();
    for (const auto& t : scene->templates()) loader.check(*t, "");
    for (const auto& r : scene->roots()) loader.check(*r, "");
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
        if (auto t = loader.build(tj, "", nullptr)) {
            if (holder.findTemplate(t->name)) errors.push_back(f + ": " + t->name + ": template defined twice");
            added.push_back(t.get());
            holder.addTemplate(std::move(t));
        }
    loader.resolve();
    for (GameObject* t : added) loader.check(*t, "");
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
