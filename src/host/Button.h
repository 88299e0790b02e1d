#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/Component.h"
#include "host/Object.h"
#include "host/Ref.h"

namespace ll {

// A public operation of a component class that a button can call, optionally with an object.
struct Operation {
    std::string name;
    bool takesObject = false;
    std::function<void(Component& target, Object* argument)> invoke;
};

// What a button calls: an operation of a component on an object, with an optional object argument.
struct BoundOperation {
    Ref<Component> target;
    const Operation* operation = nullptr;
    Ref<Object> argument;
};

class Button : public ComponentOf<Button> {
public:
    static constexpr std::string_view kTypeName = "Button";

    explicit Button(bool enabled = true) : enabled_(enabled) {}

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    void bind(BoundOperation binding) { binding_ = std::move(binding); }
    const BoundOperation& binding() const { return binding_; }

    // The tap gate: the object active in the hierarchy, the button enabled, the world scale non-zero.
    bool acceptsTaps() const;
    // Delivers a tap: traced; calls the bound operation when the gate lets it through.
    bool tap();

private:
    bool enabled_;
    BoundOperation binding_;
};

class Image : public ComponentOf<Image> {
public:
    static constexpr std::string_view kTypeName = "Image";

    explicit Image(bool enabled = true) : enabled_(enabled) {}
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

private:
    bool enabled_;
};

// The product of the scales from the root down to the object.
Vec3 worldScale(const Object& object);

}  // namespace ll
