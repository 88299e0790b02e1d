#pragma once

// A world for tests: scenes given as JSON text (or fixture files), the trace kept as lines, and
// short ways to tap, press back, run frames and find objects.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content/SceneLoader.h"
#include "host/World.h"
#include "registry/StandardRegistry.h"
#include "settings/Settings.h"

namespace ll::test {

// Scenes by name from JSON texts; each load parses the text again, as the real registry reads files.
class TextScenes : public SceneProvider {
public:
    TextScenes(const ComponentRegistry& registry, std::filesystem::path contentDir)
        : registry_(registry), contentDir_(std::move(contentDir)) {}

    void add(std::string name, std::string json) { texts_[std::move(name)] = std::move(json); }

    SceneLoad loadNow(std::string_view name) override {
        auto it = texts_.find(std::string(name));
        if (it == texts_.end()) return {nullptr, {"scenes: " + std::string(name) + ": no scene of that name"}};
        return parseScene(it->second, it->first + ".json", contentDir_, registry_);
    }

private:
    const ComponentRegistry& registry_;
    std::filesystem::path contentDir_;
    std::map<std::string, std::string> texts_;
};

// An object of the world's scene by path or unique name, or an exception that says why not.
inline Object& objectAt(const World& world, const std::string& path) {
    std::string why;
    Object* o = world.findObject(path, &why);
    if (!o) throw std::runtime_error(why);
    return *o;
}
template <class T>
T& componentAt(const World& world, const std::string& path) {
    T* c = objectAt(world, path).get<T>();
    if (!c) throw std::runtime_error(path + " has no " + std::string(T::kTypeName));
    return *c;
}

inline std::string readFixture(const std::string& file) {
    auto text = readTextFile(std::filesystem::path(LL_FIXTURES) / file);
    if (!text) ADD_FAILURE() << "no fixture " << file;
    return text.value_or("");
}

class TestWorld {
public:
    explicit TestWorld(WorldOptions options = {}, std::filesystem::path contentDir = LL_FIXTURES)
        : registry(makeStandardRegistry()), scenes(registry, std::move(contentDir)), world(scenes, options) {
        world.attach(settings);
        world.trace().setSink([this](std::string_view line) { trace.emplace_back(line); });
        world.onError = [this](const std::string& e) { errors.push_back(e); };
    }

    // Adds a scene by its JSON text; the scene's name is the file's "scene" value.
    void addScene(const std::string& name, const std::string& json) { scenes.add(name, json); }
    void addFixture(const std::string& name, const std::string& file) { scenes.add(name, readFixture(file)); }

    // Loads a scene and runs the frame that builds it.
    void start(const std::string& name) {
        world.loadSceneNow(name);
        world.step();
    }
    void frames(int n) {
        for (int i = 0; i < n && !world.quitRequested(); ++i) world.step();
    }
    // Runs frames until the world's time reaches `seconds` (frame times at or below it).
    void runUntil(double seconds) {
        while (!world.quitRequested() && world.nextFrameTime() <= seconds + 1e-9) world.step();
    }
    // Queues a tap on an object for the next frame and runs that frame.
    void tap(const std::string& target) {
        world.queueInput({InputEvent::Kind::Tap, target, 0, 0, "test"});
        world.step();
    }
    void back() {
        world.queueInput({InputEvent::Kind::Back, {}, 0, 0, "test"});
        world.step();
    }
    Object& object(const std::string& path) { return objectAt(world, path); }
    template <class T>
    T& component(const std::string& path) {
        return componentAt<T>(world, path);
    }
    // Trace lines containing every one of the fragments.
    std::vector<std::string> traceWith(std::initializer_list<std::string_view> fragments) const {
        std::vector<std::string> out;
        for (const std::string& line : trace) {
            bool all = true;
            for (std::string_view f : fragments) all = all && line.find(f) != std::string::npos;
            if (all) out.push_back(line);
        }
        return out;
    }

    ComponentRegistry registry;
    TextScenes scenes;
    Settings settings;  // the parents' settings and the child's record, as a platform keeps them
    World world;
    std::vector<std::string> trace;
    std::vector<std::string> errors;
};

}  // namespace ll::test
