// Going from the menu into every lesson and back, many times over, frees everything each scene
// built: the heap in use does not grow from round to round (and under the sanitize preset,
// LeakSanitizer checks that nothing is left unfreed at exit).

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <string>
#include <vector>

#include "content/SceneLoader.h"
#include "host/Button.h"
#include "host/World.h"
#include "navigation/ABClevel.h"
#include "navigation/Numbers.h"
#include "navigation/Shapes.h"
#include "navigation/colors.h"
#include "registry/StandardRegistry.h"
#include "scene/Roles.h"

#if defined(__SANITIZE_ADDRESS__)
#define LL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LL_ASAN 1
#endif
#endif
#ifdef LL_ASAN
// The sanitizer runtime's count of bytes in live allocations (declared here: GCC ships no header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace ll {
namespace {

std::size_t heapInUse() {
#ifdef LL_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

template <class T>
T* findInScene(const World& world) {
    for (const auto& root : world.sceneRoots())
        if (T* t = root->findInSubtree<T>()) return t;
    return nullptr;
}

InputEvent tap(const Object& o) {
    InputEvent e;
    e.target = o.path();
    e.origin = "test";
    return e;
}

TEST(SceneCycle, MenuToEveryLessonAndBackFiftyTimesHoldsNoMoreHeap) {
    const ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes(LL_CONTENT, registry);
    World world(scenes);
    std::vector<std::string> errors;
    world.onError = [&](const std::string& e) { errors.push_back(e); };
    world.loadSceneNow("Main Menu");
    world.step();
    ASSERT_EQ(world.sceneName(), "Main Menu");

    // Each lesson by its button in the menu (found by its launcher), a few frames of its sing-along,
    // then the back key.
    auto round = [&] {
        const Object* buttons[] = {&findInScene<ABClevel>(world)->object(), &findInScene<Numbers>(world)->object(),
                                   &findInScene<Shapes>(world)->object(), &findInScene<colors>(world)->object()};
        std::vector<std::string> paths;
        for (const Object* b : buttons) paths.push_back(b->path());
        for (const std::string& path : paths) {
            InputEvent e;
            e.target = path;
            e.origin = "test";
            world.queueInput(e);
            for (int i = 0; i < 10 && world.sceneName() == "Main Menu"; ++i) world.step();
            ASSERT_NE(world.sceneName(), "Main Menu");
            world.queueInput(tap(findInScene<PlayButtonScript>(world)->object()));
            for (int i = 0; i < 40; ++i) world.step();
            world.queueInput({InputEvent::Kind::Back, {}, 0, 0, "test"});
            world.step();
            world.step();
            ASSERT_EQ(world.sceneName(), "Main Menu");
        }
    };
    for (int i = 0; i < 5; ++i) round();  // first loads fill the caches
    ASSERT_TRUE(errors.empty()) << errors.front();
    const std::size_t warm = heapInUse();
    for (int i = 5; i < 50; ++i) {
        round();
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(errors.empty());
    const std::size_t after = heapInUse();
    // 45 rounds of 8 scene loads: anything kept per load beyond ~90 bytes would show. The allocator's
    // own caches of freed blocks count as in use natively and move by a few kB.
    EXPECT_LE(after, warm + 32 * 1024) << "heap in use grew from " << warm << " to " << after << " bytes";
}

}  // namespace
}  // namespace ll
