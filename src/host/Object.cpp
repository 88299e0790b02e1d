#include "host/Object.h"

#include <algorithm>

#include "host/Animator.h"
#include "host/World.h"

namespace ll {

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

// A subtree whose root is already marked is marked whole: each object is marked once, however deep.
Object::~Object() {
    if (life_) markDead();
}

void Object::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    world_->picturesChanged();
    refreshActivity();
}

void Object::setTransform(const Transform& t) {
    transform_ = t;
    world_->picturesChanged();
}

void Object::refreshActivity() {
    const bool now = active_ && (!parent_ || parent_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // so the subtree's is unchanged too
    activeInHierarchy_ = now;
    if (Animator* animator = get<Animator>()) animator->activityChanged();
    for (auto& child : children_) child->refreshActivity();
}

void Object::setScale(Vec3 scale) {
    if (scale == transform_.scale) return;
    transform_.scale = scale;
    world_->picturesChanged();
    world_->trace().scale(*this, scale);
}

std::string Object::path() const {
    if (!parent_) return name_;
    std::string p = parent_->path();
    p += '/';
    p += name_;
    return p;
}

bool Object::hasPath(std::string_view path) const {
    // From the end: this name, and before it a separator and the parent's path (or nothing at a root).
    if (!path.ends_with(name_)) return false;
    path.remove_suffix(name_.size());
    if (!parent_) return path.empty();
    if (!path.ends_with('/')) return false;
    path.remove_suffix(1);
    return parent_->hasPath(path);
}

Object& Object::addChild(std::unique_ptr<Object> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    children_.back()->refreshActivity();
    return *children_.back();
}

std::unique_ptr<Object> Object::detachChild(Object& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Object> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    owned->refreshActivity();
    return owned;
}

Component& Object::addComponent(std::unique_ptr<Component> component) {
    component->object_ = this;
    tags_.push_back(component->typeTag());
    components_.push_back(std::move(component));
    world_->picturesChanged();
    return *components_.back();
}

Component* Object::getByTypeName(std::string_view typeName) const {
    for (const auto& c : components_)
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

void Object::markDead() {
    // References test absent from here on, before any destructor below runs.
    life_.reset();
    for (auto& c : components_) c->life_.reset();
    for (auto& child : children_) child->markDead();
}

}  // namespace ll
