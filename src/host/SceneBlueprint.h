#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/Component.h"
#include "host/Transform.h"

namespace ll {

class Object;

// Objects of a scene being built, by path from the scene root ("Canvas/Play").
class SceneIndex {
public:
    void add(std::string_view path, Object* object) { byPath_.emplace(std::string(path), object); }
    Object* find(std::string_view path) const {
        auto it = byPath_.find(path);
        return it == byPath_.end() ? nullptr : it->second;
    }
    void reserve(std::size_t objects) { byPath_.reserve(objects); }

private:
    // Looked up by any view of a path, without making a string of it.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
    };
    std::unordered_map<std::string, Object*, PathHash, std::equal_to<>> byPath_;
};

// How to make one component: `make` builds it from settings already checked; `link` then sets the
// references it holds to other objects of the same scene, once every object exists.
struct ComponentBlueprint {
    std::string type;
    std::function<std::unique_ptr<Component>()> make;
    std::function<void(Component&, const SceneIndex&)> link;
};

struct ObjectBlueprint {
    std::string name;
    bool active = true;
    Transform transform;
    std::vector<ComponentBlueprint> components;
    std::vector<ObjectBlueprint> children;
};

// A parsed, checked scene file: everything needed to build the scene's objects, any number of times.
struct SceneBlueprint {
    std::string name;
    std::string file;
    std::vector<ObjectBlueprint> roots;
    // Every file of the content folder that the scene names (pictures, sounds), content-relative.
    std::vector<std::string> assets;
};

// The result of loading a scene file: a blueprint, or the faults that refused it.
struct SceneLoad {
    std::shared_ptr<const SceneBlueprint> blueprint;
    std::vector<std::string> errors;
};

// Where scenes come from: the platform's scene registry (files on disk, or fetched on the web).
class SceneProvider {
public:
    virtual ~SceneProvider() = default;
    // Loads and parses the named scene now.
    virtual SceneLoad loadNow(std::string_view name) = 0;
    // Starts a background load; `done` is called when it is ready (at once, or later on the web, which
    // keeps it until then: so it is taken by value).
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual void loadInBackground(std::string_view name, std::function<void(SceneLoad)> done) { done(loadNow(name)); }
};

}  // namespace ll
