#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/Animator.h"
#include "host/AudioSource.h"
#include "host/Button.h"
#include "host/Diagnostics.h"
#include "host/SceneBlueprint.h"

#include "json/JsonValue.h"

namespace ll {

class SettingsReader;

// A component class as scene files know it: its type name, how to build it from its settings, and
// the operations that a button may call on it.
struct ComponentType {
    std::string name;
    // Reads the component's settings (faults go to the reader) and returns how to make it.
    std::function<ComponentBlueprint(SettingsReader&)> parse;
    std::vector<Operation> operations;

    const Operation* findOperation(std::string_view operationName) const;
};

class ComponentRegistry {
public:
    void add(ComponentType type);
    const ComponentType* find(std::string_view name) const;
    std::vector<std::string> names() const;

    // A component with no settings (a role, a launcher), made by `new T()`, with its operations.
    template <class T>
    void addPlain(std::vector<Operation> operations = {}) {
        add({std::string(T::kTypeName),
             [](SettingsReader&) {
                 return ComponentBlueprint{std::string(T::kTypeName), [] { return std::make_unique<T>(); }, {}};
             },
             std::move(operations)});
    }

    // Reads the picture animation of an animator state ("clip"); set by the picture layer.
    std::function<std::shared_ptr<const AnimationClip>(const JsonValue&, Diagnostics&, const std::string& place)>
        animationClipParser;

private:
    std::map<std::string, ComponentType, std::less<>> types_;
};

template <class>
struct MethodClass;
template <class C>
struct MethodClass<void (C::*)()> {
    using type = C;
};

// An operation without argument: `operation<&ABClevel::Play>("Play")`.
template <auto Method>
Operation operation(std::string name) {
    using T = typename MethodClass<decltype(Method)>::type;
    return {std::move(name), false, [](Component& target, Object*) { (static_cast<T&>(target).*Method)(); }};
}

// An operation that takes the object a button names: `objectOperation<EnglishAlphaModels>("ZoomInL",
// [](EnglishAlphaModels& c, Object& item) { c.ZoomInL(item.get<Letterscript>()); })`.
template <class T, class F>
Operation objectOperation(std::string name, F call) {
    return {std::move(name), true, [call](Component& target, Object* argument) {
                if (argument) call(static_cast<T&>(target), *argument);
            }};
}

// Registers Animator, AudioSource, Button and Image.
void registerHostComponents(ComponentRegistry& registry);

}  // namespace ll
