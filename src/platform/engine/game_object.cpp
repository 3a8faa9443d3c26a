/*
 * Builds and searches the tree of scene objects. Each object owns its components and children,
 * while links back to the parent and scene are plain pointers set when a child is attached.
 * Lookups walk down depth first in list order, so the first match wins. Changes to an object in a
 * scene are passed on to the engine's lifecycle; outside a scene they only alter stored state.
 */
#include "platform/engine/game_object.h"

#include <cassert>

#include "platform/engine/engine.h"

namespace engine {
namespace {

// The setter is passed in because `scene_` is private: the lambda in addChild may write it, this
// free function may not.
void setSceneRecursive(GameObject& go, Scene* scene, void (*assign)(GameObject&, Scene*)) {
    assign(go, scene);
    for (const auto& c : go.children()) setSceneRecursive(*c, scene, assign);
}

}  // namespace

GameObject::GameObject(std::string n) : name(std::move(n)) {
    transform_.go_ = this;
}

// Parent, scene and activeInHierarchy_ keep their defaults, so the copy starts detached and
// inactive.
GameObject::GameObject(const GameObject& src, HeaderOnly)
    : transform_(src.transform_), name(src.name), tag(src.tag), layer(src.layer), isPanel(src.isPanel),
      activeSelf_(src.activeSelf_) {
    transform_.go_ = this;
    components_.reserve(src.components_.size());
    children_.reserve(src.children_.size());
}

GameObject::~GameObject() = default;

std::unique_ptr<GameObject> GameObject::copyHeader() const {
    return std::unique_ptr<GameObject>(new GameObject(*this, HeaderOnly{}));
}

void GameObject::copyHeaderFrom(const GameObject& src) {
    // The flags below are written without telling the lifecycle, which would leave an object in a
    // scene out of step.
    assert(!scene_ && "only objects outside any scene take another's header");
    tag = src.tag;
    layer = src.layer;
    isPanel = src.isPanel;
    activeSelf_ = src.activeSelf_;
    transform_.setLocalPosition(src.transform_.localPosition());
    transform_.setLocalRotation(src.transform_.localRotation());
    transform_.setLocalScale(src.transform_.localScale());
    components_.reserve(components_.size() + src.components_.size());
    children_.reserve(children_.size() + src.children_.size());
}

Engine& GameObject::engine() const {
    assert(scene_ && "object outside any scene has no engine");
    return scene_->engine();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!scene_) return;
    Engine& e = engine();
    // Noted before activation runs, so the panel's event precedes whatever its OnEnable or
    // OnDisable logs.
    if (isPanel) e.note(TimelineEvent::Kind::Panel, path() + (active ? " shown" : " hidden"));
    e.lifecycle().activationChanged(*this);
}

std::string GameObject::path() const {
    if (!parent_) return name;
    return parent_->path() + "/" + name;
}

GameObject* GameObject::child(std::string_view childName) const {
    for (const auto& c : children_)
        if (c->name == childName) return c.get();
    return nullptr;
}

// For "LoadingPanel/Bar" the first pass steps to LoadingPanel and leaves "Bar", the second returns
// that child. An empty path returns this object. There is no backtracking: among siblings of the
// same name only the first is searched.
GameObject* GameObject::find(std::string_view relativePath) const {
    const GameObject* cur = this;
    while (!relativePath.empty()) {
        size_t slash = relativePath.find('/');
        std::string_view seg = relativePath.substr(0, slash);
        cur = cur->child(seg);
        if (!cur) return nullptr;
        if (slash == std::string_view::npos) break;
        relativePath.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

Component* GameObject::getComponent(const ClassInfo& cls) const {
    // The transform is a member, not an entry in components_, so it needs its own answer.
    if (&cls == &Transform::staticClass() || &cls == &Component::staticClass())
        return const_cast<Transform*>(&transform_);
    for (const auto& c : components_)
        if (c->classInfo().isA(cls)) return c.get();
    return nullptr;
}

Component* GameObject::getComponentInChildren(const ClassInfo& cls, bool includeInactive) const {
    // An inactive object cuts off its whole subtree.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (Component* c = getComponent(cls)) return c;
    for (const auto& ch : children_)
        if (Component* c = ch->getComponentInChildren(cls, includeInactive)) return c;
    return nullptr;
}

// Appends to `out` without clearing it, parents before children. Unlike getComponent, it does not
// report the built-in transform.
void GameObject::getComponentsInChildren(const ClassInfo& cls, std::vector<Component*>& out,
                                         bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
        if (c->classInfo().isA(cls)) out.push_back(c.get());
    for (const auto& ch : children_) ch->getComponentsInChildren(cls, out, includeInactive);
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->go_ = this;
    components_.push_back(std::move(c));
    // Comes last, so the lifecycle sees the component already owned and linked.
    if (scene_) engine().lifecycle().componentAdded(*raw);
    return raw;
}

// Does not wake the child; Engine::Instantiate calls activationChanged afterwards, once the pose
// is set.
GameObject* GameObject::addChild(std::unique_ptr<GameObject> child) {
    GameObject* raw = child.get();
    raw->linkParent(this);
    // A subtree always shares one scene, so its root tells whether to walk it.
    if (raw->scene_ != scene_) setSceneRecursive(*raw, scene_, [](GameObject& g, Scene* s) { g.scene_ = s; });
    children_.push_back(std::move(child));
    return raw;
}

}  // namespace engine
