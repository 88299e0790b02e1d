#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Component.h"
#include "host/Ref.h"
#include "host/Transform.h"

namespace ll {

class World;

// A node of the scene tree: name, active flag, parent, ordered children, local transform and
// components. The tree owns its children and components.
class Object {
public:
    Object(World& world, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    World& world() const { return *world_; }
    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The type tag of each component, in the same order: a walk over many objects reads these
    // side by side rather than visiting each component.
    const std::vector<const ComponentTypeTag*>& componentTags() const { return tags_; }

    bool activeSelf() const { return active_; }
    // Kept up to date when a flag or a parent changes, so asking costs nothing.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    const Transform& transform() const { return transform_; }
    // Scale changes are observable, so they go through the setter (traced when they change).
    void setScale(Vec3 scale);
    void setTransform(const Transform& t);

    // Path from the root: names joined by '/'.
    std::string path() const;
    // Whether path() is this text, found without making it (a tap finds its target so).
    bool hasPath(std::string_view path) const;

    Object& addChild(std::unique_ptr<Object> child);
    std::unique_ptr<Object> detachChild(Object& child);
    Component& addComponent(std::unique_ptr<Component> component);
    // Room for this many components and children, for an object built from a blueprint.
    void reserve(std::size_t components, std::size_t children) {
        components_.reserve(components);
        children_.reserve(children);
    }
    template <class T, class... Args>
    T& add(Args&&... args) {
        return static_cast<T&>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }

    // Self lookup: this object's component of the given class, whether or not it is active.
    template <class T>
    T* get() const {
        for (const auto& c : components_)
            if (T* t = componentCast<T>(c.get())) return t;
        return nullptr;
    }
    Component* getByTypeName(std::string_view typeName) const;

    // Subtree lookup: this object first, then its descendants depth first in child order;
    // active objects only.
    template <class T>
    T* findInSubtree() const {
        if (!activeInHierarchy()) return nullptr;
        return findInActiveSubtree<T>();
    }
    // Subtree-all lookup: every component of the class in this active subtree, depth first.
    template <class T>
    std::vector<T*> findAllInSubtree() const {
        std::vector<T*> found;
        if (activeInHierarchy()) collectInActiveSubtree(found);
        return found;
    }
    // Ancestor lookup: this object, then its parent and so on upward; active objects only.
    template <class T>
    T* findInAncestors() const {
        if (!activeInHierarchy()) return nullptr;
        for (const Object* o = this; o; o = o->parent_)
            if (T* t = o->get<T>()) return t;
        return nullptr;
    }

    bool destroyRequested() const { return destroyRequested_; }
    const std::shared_ptr<Liveness>& liveness() const { return life_; }

private:
    friend class World;
    template <class T>
    T* findInActiveSubtree() const {
        if (T* t = get<T>()) return t;
        for (const auto& child : children_)
            if (child->active_)
                if (T* t = child->findInActiveSubtree<T>()) return t;
        return nullptr;
    }
    template <class T>
    void collectInActiveSubtree(std::vector<T*>& found) const {
        for (const auto& c : components_)
            if (T* t = componentCast<T>(c.get())) found.push_back(t);
        for (const auto& child : children_)
            if (child->active_) child->collectInActiveSubtree(found);
    }
    void markDead();
    // Recomputes the cached activity of this subtree after its flag or its parent changed.
    void refreshActivity();

    World* world_;
    std::string name_;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    Object* parent_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<const ComponentTypeTag*> tags_;
    std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
};

// Calls f(object) for the object and its descendants, depth first in child order.
template <class F>
void forEachInTree(Object& root, F&& f) {
    f(root);
    for (const auto& child : root.children()) forEachInTree(*child, f);
}

}  // namespace ll
