#pragma once

#include <memory>
#include <string_view>
#include <type_traits>

#include "host/Ref.h"

namespace ll {

class Object;
class World;
class Routine;
class Diagnostics;

// A family of component classes that share an interface: a class between Component and them
// (`Family`), which a member names by `using ComponentFamily = Family;`. familyCast finds any
// member without knowing its class.
template <class Family>
inline constexpr char componentFamilyTag = 0;

// Identity of a component class, compared by address: lookups match the exact class. It also
// names the class's family, if it has one.
struct ComponentTypeTag {
    const void* family = nullptr;
};
template <class T>
constexpr const void* componentFamilyOf() {
    if constexpr (requires { typename T::ComponentFamily; })
        return &componentFamilyTag<typename T::ComponentFamily>;
    else
        return nullptr;
}
template <class T>
inline constexpr ComponentTypeTag componentTypeTag{componentFamilyOf<T>()};

// Base of everything that an object carries. A component is created with its scene; the host calls
// its creation hook, then its start-up hook, then its frame hook once per frame while its object is
// active in the hierarchy.
class Component {
public:
    virtual ~Component();
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual std::string_view typeName() const = 0;
    // The class's identity, kept in the component so that a lookup tests it without a call.
    const ComponentTypeTag* typeTag() const { return tag_; }

    virtual void Awake() {}   // creation hook
    virtual void Start() {}   // start-up hook
    virtual void Update() {}  // frame hook
    // Whether the class has a frame hook at all: the frame loop visits only those that do.
    virtual bool hasFrameHook() const { return true; }

    // Checks what the component needs of its scene before the scene is used; reports each fault.
    virtual void Validate(Diagnostics&) const {}

    Object& object() const { return *object_; }
    World& world() const;

    // Starts a timed routine owned by this component: it runs up to its first wait at once and
    // ends, never resuming, when this component is destroyed.
    void StartRoutine(Routine routine);

    const std::shared_ptr<Liveness>& liveness() const { return life_; }

    bool started() const { return started_; }

protected:
    const ComponentTypeTag* tag_ = nullptr;  // set by ComponentOf

private:
    friend class Object;
    friend class World;
    Object* object_ = nullptr;
    bool started_ = false;
    std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
};

// Gives a component class its identity: `class Button : public ComponentOf<Button> { ... }`.
// The class declares `static constexpr std::string_view kTypeName`.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    ComponentOf() { this->tag_ = &componentTypeTag<Derived>; }
    std::string_view typeName() const override { return Derived::kTypeName; }
    bool hasFrameHook() const override { return !std::is_same_v<decltype(&Derived::Update), void (Component::*)()>; }
};

template <class T>
T* componentCast(Component* c) {
    return c && c->typeTag() == &componentTypeTag<T> ? static_cast<T*>(c) : nullptr;
}

// The component as a member of `Family`, or null when its class is not one.
template <class Family>
Family* familyCast(Component* c) {
    return c && c->typeTag() && c->typeTag()->family == &componentFamilyTag<Family> ? static_cast<Family*>(c) : nullptr;
}
template <class Family>
const Family* familyCast(const Component* c) {
    return familyCast<Family>(const_cast<Component*>(c));
}

}  // namespace ll
