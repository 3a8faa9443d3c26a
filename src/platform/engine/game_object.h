// Scene objects: the nodes of a scene tree.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/transform.h"

namespace engine {

class Scene;
class GameObject;

// A scene object's components and children, in lists whose memory is recycled.
using ComponentList = std::vector<std::unique_ptr<Component>, RecyclingAllocator<std::unique_ptr<Component>>>;
using ChildList = std::vector<std::unique_ptr<GameObject>, RecyclingAllocator<std::unique_ptr<GameObject>>>;

// The transform first, right after the identity: what a behaviour turning
// its object reads every frame (the object link, physics count, parent link
// and pose) is then 64 contiguous bytes near the object's start instead of
// spread past the names. (Aligning the object to a cache line to make that
// one line was slower: the larger, over-aligned objects lost more to
// locality than they saved.)
class GameObject final : public Object {
    Transform transform_;

public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    // Panels are reported on the timeline when they are shown or hidden.
    bool isPanel = false;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation is immediate: OnEnable/OnDisable run inside this call.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const ChildList& children() const { return children_; }
    Scene* scene() const { return scene_; }
    Engine& engine() const;

    // Object path from the root of its tree: "Canvas/LoadingPanel/Bar".
    std::string path() const;
    // Finds a descendant by a relative path ("LoadingPanel/Bar"); first match.
    GameObject* find(std::string_view relativePath) const;
    GameObject* child(std::string_view childName) const;

    const ComponentList& components() const { return components_; }
    Component* getComponent(const ClassInfo& cls) const;
    Component* getComponentInChildren(const ClassInfo& cls, bool includeInactive = false) const;
    void getComponentsInChildren(const ClassInfo& cls, std::vector<Component*>& out, bool includeInactive = false) const;

    template <class T>
    T* GetComponent() const { return static_cast<T*>(getComponent(T::staticClass())); }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return static_cast<T*>(getComponentInChildren(T::staticClass(), includeInactive));
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<Component*> found;
        getComponentsInChildren(T::staticClass(), found, includeInactive);
        std::vector<T*> out;
        out.reserve(found.size());
        for (Component* c : found) out.push_back(static_cast<T*>(c));
        return out;
    }

    // Adds a component; it becomes live at once if this object is active.
    Component* addComponent(std::unique_ptr<Component> c);
    template <class T>
    T* AddComponent() { return static_cast<T*>(addComponent(std::make_unique<T>())); }

    // Appends a child (used by loaders and Instantiate); keeps the local pose.
    GameObject* addChild(std::unique_ptr<GameObject> child);

    // A new object outside any scene with this one's name, tag, layer, panel
    // flag, activeSelf and local pose, without components or children but with
    // room for as many as this one has. Instantiate's deep copy starts here.
    std::unique_ptr<GameObject> copyHeader() const;
    // Takes the tag, layer, panel flag, activeSelf and local pose of `src` (an
    // object being loaded as a copy of a template, before it joins a scene).
    void copyHeaderFrom(const GameObject& src);

    bool destroyQueued() const { return destroyQueued_; }
    // The root of a template (scene-local or shared): copied, never live itself.
    bool isTemplate() const { return isTemplate_; }

private:
    friend class Lifecycle;
    friend class Scene;
    friend class Transform;
    friend class Engine;

    struct HeaderOnly {};
    GameObject(const GameObject& src, HeaderOnly);

    // Sets the parent and the transform's link to the parent's transform.
    void linkParent(GameObject* p) {
        parent_ = p;
        transform_.parent_.transform = p ? &p->transform_ : nullptr;
    }

    ComponentList components_;
    ChildList children_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
    bool isTemplate_ = false;
};

template <class T>
T* Component::GetComponent() const { return go_ ? go_->GetComponent<T>() : nullptr; }

inline Transform& Component::transform() const { return go_->transform(); }

}  // namespace engine
