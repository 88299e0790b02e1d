#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Diagnostics.h"
#include "host/DueQueue.h"
#include "host/Object.h"
#include "host/Routine.h"
#include "host/SceneBlueprint.h"
#include "host/Trace.h"

namespace ll {

class Animator;
class AudioSource;

// Times are sums of fixed steps, so they carry rounding: a threshold counts as reached when it is
// within this much (far below a step, far above the rounding of any run's length).
inline constexpr double kTimeEpsilon = 1e-9;

// A frame's time (k × step) and a time due in it (a script's input, the end of a wait or of a load
// delay: a written decimal, or a frame's time plus a delay) each carry one or two roundings of double
// precision, a few parts in 10^16. Within this fraction of the frame's time, the two count as equal;
// a time any further after it (a hair such as 1e-10 s) waits for the next frame.
inline constexpr double kFrameTimeRounding = 1e-13;
inline bool frameTimeReaches(double frameTime, double due) {
    return frameTime + kFrameTimeRounding * std::max(1.0, std::abs(frameTime)) >= due;
}

struct WorldOptions {
    double step = 1.0 / 60.0;          // seconds per frame
    double backgroundLoadDelay = 0.0;  // simulated seconds a background load takes at the least
    std::uint64_t seed = 1;            // seeds the game's draw (a live platform takes the clock)
};

// One input of a frame: a tap on an object (path or unique name), a tap at a design-space point,
// a press held on an object, the finger of the press moved to a design-space point, the end of a
// press, a finger dragged along a path, or the back key. A tap acts on press; `seconds` is how long
// its finger then stays down (0: lifted at once; infinity: until a Release comes), or how long a
// drag takes. `origin` names where it came from (a script line) for error messages.
struct InputEvent {
    enum class Kind { Tap, TapAt, Back, Hold, Release, Move, Drag };
    Kind kind = Kind::Tap;
    std::string target;
    float x = 0.0f;
    float y = 0.0f;
    std::string origin;
    double seconds = 0.0;
    // A drag's points after the first (x, y), which are `x` and `y`: the finger goes down there,
    // moves through the points at an even speed over `seconds` and lifts at the last one.
    std::vector<float> path = {};
};

// The finger on the stage in one frame, in design units: down, moved, lifted, in order.
struct PointerSample {
    enum class Kind : std::uint8_t { Down, Move, Up };
    Kind kind = Kind::Down;
    float x = 0.0f;
    float y = 0.0f;
};

// The engine layer: the object tree of the current scene and of the objects kept across loads,
// the fixed-step frame, input, scene replacement, deferred destroys, timed routines and quitting.
class World {
public:
    World(SceneProvider& scenes, WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Trace& trace() { return trace_; }
    const WorldOptions& options() const { return options_; }
    double time() const { return time_; }
    std::int64_t frame() const { return frame_; }
    // The time of the frame that the next step() runs.
    double nextFrameTime() const { return static_cast<double>(frame_ + 1) * options_.step; }
    bool started() const { return frame_ >= 0; }
    // How many times animators and audio sources have moved on by a step (step 6 of a frame): the
    // clock they count their time on.
    std::int64_t advances() const { return advances_; }
    // An animator or a source asks to be called back at that advance; a later request with another
    // stamp supersedes it.
    void queueDue(std::int64_t advance, Animator& animator, std::uint32_t stamp);
    void queueDue(std::int64_t advance, AudioSource& source, std::uint32_t stamp);
    // True when a wait or an input due at `target` is due in the current frame.
    bool reached(double target) const { return frameTimeReaches(time_, target); }

    // Scene loading. Both forms parse and check the scene at once and report faults through
    // onError, leaving the running scene as it is.
    void loadSceneNow(std::string_view name);
    // At most kMaxBackgroundLoads wait at once; a request beyond them is reported and dropped.
    void loadSceneInBackground(std::string_view name);
    static constexpr std::size_t kMaxBackgroundLoads = 64;
    const std::string& sceneName() const { return sceneName_; }
    bool loadPending() const;

    // Runs one frame: scene replacement, input, frame hooks, routines, destroys, advance.
    void step();
    // The time up to which the world is known to change nothing without input: the earliest wait of
    // a routine or moment due of an animator or a source (+infinity when none is). time() when it
    // cannot tell: input or a load waits, a finger is down, or a source that does not loop plays
    // (lessons follow a voice's position). A platform may leave the frames before it unpresented;
    // the steps themselves all still run, so the run is the same either way.
    double quietUntil() const;

    void queueInput(InputEvent event) { input_.push_back(std::move(event)); }
    // Where the finger went down, moved and lifted in this frame's input (pointer taps, moves,
    // releases and drags; taps on a named object are no finger), whatever it pressed; and whether
    // it is down now. For what follows a finger rather than a tap (tracing).
    const std::vector<PointerSample>& pointerSamples() const { return pointer_; }
    bool pointerDown() const { return pointerDown_; }
    bool backKeyDown() const { return backDown_; }
    // The object whose button the finger pressed and still holds down (null when none), and for how
    // long it has been down. A press held for S seconds is down in every frame up to the one whose
    // time reaches its start plus S, that one included; the time held counts S at most, so a frame
    // that steps past the lift does not lengthen the press. The press lifts early when a later
    // press comes (one finger, even one that hits nothing) or when its finger moves off the button.
    Object* pressed() const { return pressed_.get(); }
    double pressedFor() const { return pressed_ ? std::min(time_ - pressedSince_, pressedLength_) : 0.0; }
    // Whether the press down now has been held for `seconds`: its finger was still down when they
    // were up, and the current frame has reached that time.
    bool pressHeldFor(double seconds) const {
        return pressed_ && pressedLength_ >= seconds && reached(pressedSince_ + seconds);
    }

    // What the platform keeps for the components and the core does not know (the parents' settings
    // and what the child has played): one object of each type, owned by the platform, attached
    // before the first step. Null when the platform attached none of that type.
    template <class T>
    void attach(T& data) {
        for (auto& [tag, pointer] : attached_)
            if (tag == &attachmentTag<T>) {
                pointer = &data;
                return;
            }
        attached_.emplace_back(&attachmentTag<T>, &data);
    }
    template <class T>
    T* attached() const {
        for (const auto& [tag, pointer] : attached_)
            if (tag == &attachmentTag<T>) return static_cast<T*>(pointer);
        return nullptr;
    }
    // The parent gate was passed: traced, and kept until the platform takes it to open its page.
    void requestParentsPage();
    bool takeParentsPageRequest() { return std::exchange(parentsPageRequested_, false); }

    void destroy(Object& object);
    void keepAcrossLoads(Object& object);
    void startRoutine(Component& owner, Routine routine);

    void quit();
    bool quitRequested() const { return quit_; }

    // The roots of the current scene, then the roots kept across loads.
    const std::vector<std::unique_ptr<Object>>& sceneRoots() const { return sceneRoots_; }
    const std::vector<std::unique_ptr<Object>>& keptRoots() const { return keptRoots_; }
    template <class F>
    void forEachObject(F&& f) const {
        for (const auto& r : sceneRoots_) forEachInTree(*r, f);
        for (const auto& r : keptRoots_) forEachInTree(*r, f);
    }
    // Every audio source of the current scene and of the objects kept, in tree order, as of the
    // last step.
    const std::vector<AudioSource*>& audioSources() const { return audioSources_; }
    // Grows whenever objects join or leave the live tree (a scene change, a destroy, an object
    // kept across loads), so a platform may keep what it derives from the tree's shape until then.
    std::uint64_t treeVersion() const { return treeVersion_; }
    // Grows whenever something a picture is made of changes, other than the tree's shape
    // (treeVersion) and the animators' poses: a transform, an object's flag, a button's or an
    // image's flag, a destroy, a shape's look, an animator's state played or a transition begun or
    // ended. With the poses still moving, a platform can tell a frame that draws what the last
    // drew without building it.
    std::uint64_t pictureVersion() const { return pictureVersion_; }
    void picturesChanged() { ++pictureVersion_; }
    // Grows whenever a picture's look changes without moving it, showing it or hiding it (how much
    // of a ring or a trail shows): what a frame draws, but not what a tap hits.
    std::uint64_t lookVersion() const { return lookVersion_; }
    void looksChanged() { ++lookVersion_; }
    // The time of the step that last delivered a touch (a tap, a held press), or -infinity.
    double lastTouchTime() const { return lastTouch_; }
    // Counts this step as a touch for the loops' rest (render/AnimationClip.h) without delivering
    // one: what a child is asked to watch (a round's glowing answer) keeps moving while it waits.
    void keepLoopsAwake() { lastTouch_ = time_; }
    // An object of the current scene (or kept) by path from its root, or by a name that is unique.
    Object* findObject(std::string_view pathOrName, std::string* error = nullptr) const;

    // Picks the object hit by a tap at a design-space point (set by the picture layer).
    std::function<Object*(const World&, float x, float y)> hitTest;
    // Faults of loading and of input, one line each.
    std::function<void(const std::string&)> onError;
    // When set, faults of input (a tap whose target does not resolve) come here instead of onError,
    // so a platform can tell a bad script from bad content.
    std::function<void(const InputEvent&, const std::string&)> onInputError;

    // Builds a blueprint's objects detached from the world and checks them; for the checker.
    std::vector<std::unique_ptr<Object>> build(const SceneBlueprint& blueprint, Diagnostics& faults);
    // While build() runs the components' Validate: the roots of the scene being checked (for checks
    // that look beyond the component's own tree); null otherwise.
    const std::vector<std::unique_ptr<Object>>* rootsBeingChecked() const { return checking_; }

private:
    struct StagedScene {
        std::string name;
        std::vector<std::unique_ptr<Object>> roots;
    };
    struct BackgroundLoad {
        std::string name;
        double readyAt = 0.0;
        bool arrived = false;
        std::unique_ptr<StagedScene> scene;
    };
    struct RunningRoutine {
        std::weak_ptr<Liveness> owner;
        Routine::Handle handle;
    };

    std::unique_ptr<StagedScene> stage(const SceneLoad& load);
    void replaceScene(std::unique_ptr<StagedScene> scene);
    void deliverInput();
    void pointerAt(PointerSample::Kind kind, float x, float y);
    void moveDrag();
    Object* press(const InputEvent& e);
    void runRoutines();
    void applyDestroys();
    void advance();
    void rebuildOrder();
    void queueDue(std::int64_t advance, Component& component, std::uint32_t stamp);
    static bool superseded(const DueQueue::Entry& e);
    void treeChanged() {
        orderDirty_ = true;
        ++treeVersion_;
    }
    std::size_t dueRoom() const { return 2 * (animators_.size() + audioSources_.size()) + 16; }
    void reportError(const std::string& message) const;

    SceneProvider& scenes_;
    WorldOptions options_;
    Trace trace_;
    double time_ = 0.0;
    std::int64_t frame_ = -1;
    std::string sceneName_;
    std::vector<std::unique_ptr<Object>> sceneRoots_;
    std::vector<std::unique_ptr<Object>> keptRoots_;
    std::unique_ptr<StagedScene> pendingNow_;
    std::vector<std::shared_ptr<BackgroundLoad>> background_;
    std::vector<InputEvent> input_;
    std::vector<InputEvent> delivering_;  // this frame's input while it is delivered
    bool backDown_ = false;
    std::vector<PointerSample> pointer_;
    bool pointerDown_ = false;
    float pointerX_ = 0.0f;  // where the finger was last
    float pointerY_ = 0.0f;
    struct Drag {
        bool on = false;
        std::vector<float> points;  // x, y pairs from the first
        float length = 0.0f;
        double since = 0.0;
        double seconds = 0.0;
    } drag_;
    Ref<Object> pressed_;
    double pressedSince_ = 0.0;
    double pressedLength_ = 0.0;  // the seconds its finger stays down (infinity: until released)
    template <class T>
    static constexpr char attachmentTag = 0;
    std::vector<std::pair<const void*, void*>> attached_;
    bool parentsPageRequested_ = false;
    bool quit_ = false;
    std::vector<Object*> destroyQueue_;
    std::vector<RunningRoutine> routines_;
    const std::vector<std::unique_ptr<Object>>* checking_ = nullptr;
    bool orderDirty_ = true;
    std::vector<Component*> updateOrder_;
    std::vector<Animator*> animators_;
    std::vector<AudioSource*> audioSources_;
    std::int64_t advances_ = 0;
    std::uint64_t treeVersion_ = 0;
    std::uint64_t pictureVersion_ = 0;
    std::uint64_t lookVersion_ = 0;
    double lastTouch_ = -std::numeric_limits<double>::infinity();
    DueQueue due_;
    std::vector<DueQueue::Entry> dueNow_;
};

}  // namespace ll
