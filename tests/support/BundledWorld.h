#pragma once

// A world on the bundled content folder (content/), as the simulator runs it: the real scene files,
// sounds and pictures, 60 frames a second, the trace off. For tests of the product's own content.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/SceneLoader.h"
#include "host/World.h"
#include "registry/StandardRegistry.h"
#include "settings/Settings.h"
#include "support/TestWorld.h"

namespace ll::test {

inline const char* const kBundledScenes[] = {"Main Menu", "ABC Level", "123 level", "Shapes level", "Colors level"};

class BundledWorld {
public:
    explicit BundledWorld(WorldOptions options = {}, const std::string& content = LL_CONTENT)
        : registry(makeStandardRegistry()), scenes(content, registry), world(scenes, options) {
        world.attach(settings);
        world.onError = [this](const std::string& e) { errors.push_back(e); };
    }

    // Loads a scene and runs the frame that builds it.
    void start(const std::string& name) {
        world.loadSceneNow(name);
        world.step();
    }
    void tap(const std::string& path) {
        world.queueInput({InputEvent::Kind::Tap, path, 0, 0, "test"});
        world.step();
    }
    void back() {
        world.queueInput({InputEvent::Kind::Back, {}, 0, 0, "test"});
        world.step();
    }
    // Runs frames until `done` holds after a frame, for at most `seconds`; whether it came true.
    // `each` sees every frame, so a test can watch what plays without the trace.
    bool runUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& each = {}) {
        const double end = world.time() + seconds;
        while (!world.quitRequested() && world.time() < end) {
            world.step();
            if (each) each();
            if (done()) return true;
        }
        return false;
    }

    Object& object(const std::string& path) { return objectAt(world, path); }
    template <class T>
    T& component(const std::string& path) {
        return componentAt<T>(world, path);
    }

    ComponentRegistry registry;
    ContentScenes scenes;
    Settings settings;  // the parents' settings and the child's record, as a platform keeps them
    World world;
    std::vector<std::string> errors;
};

}  // namespace ll::test
