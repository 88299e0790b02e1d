#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SoakRounds.h"
#include "content/LessonTable.h"
#include "game/FindIt.h"
#include "game/TraceIt.h"
#include "host/AudioSource.h"
#include "host/Button.h"
#include "host/Object.h"
#include "host/World.h"
#include "lesson/LessonView.h"
#include "scene/Letterscript.h"

namespace ll::soak {

// What one lesson controller shows of its run state this frame, whatever its class.
struct LessonNow {
    bool song = false;     // the sing-along's poll group runs
    bool closeUp = false;  // the close-up's poll group runs
    bool dots = false;     // the number examples run (Numbers only)
    int songIterator = 0;
    int exampleIterator = 0;
    int exampleCount = 0;
    bool numberCueFired = false;  // Numbers: the number's voice has reached its end cue
    const Letterscript* current = nullptr;
    const std::vector<Ref<Letterscript>>* items = nullptr;
    const std::vector<Ref<Button>>* selection = nullptr;
    std::string_view zoomInState;
    std::string_view zoomOutState;
    // The game's round, when the scene has the game.
    bool round = false;
    FindIt::Phase phase = FindIt::Phase::Idle;
    int questions = 0, asked = 0, score = 0;
    int roundsBegun = 0;  // which round this is (the game's count of rounds begun)
    RoundKind kind = RoundKind::Find;
    int hearings = 0;  // times the current question has been asked
    bool flow() const { return song || closeUp || dots; }
    bool idle() const { return !flow() && !round; }
};

// What the soak knows of the content: its scenes, and its lessons table if it has one.
struct SoakContent {
    std::vector<std::string> scenes;
    std::optional<LessonTable> lessons;
};

// Counts of what the soak reached, for its summary.
struct SoakStats {
    std::uint64_t frames = 0;
    std::uint64_t closeUps = 0;    // close-ups that returned to the overview
    std::uint64_t singAlongs = 0;  // sing-alongs that sang their last item
    std::uint64_t scenes = 0;      // scenes that became current
    std::uint64_t acceptedTaps = 0;
    std::uint64_t refusedTaps = 0;
    std::uint64_t zoomOutProbes = 0;       // waiting close-ups that the soak ended with the zoom-out button
    std::uint64_t rounds = 0;              // rounds of the game begun
    std::uint64_t roundsFinished = 0;      // rounds that asked their last question and played the fanfare
    std::uint64_t roundsEndedQuietly = 0;  // rounds that nobody played to their end, ended by themselves
    std::uint64_t countRounds = 0;         // of the rounds begun, Count it's and Match it's
    std::uint64_t matchRounds = 0;
    std::uint64_t doubleTaps = 0;  // double taps whose first tap a button took
};

// Checks the invariants of the running app after every frame. The driver tells it about inputs and
// the trace; it reports the first broken invariant as one line.
class SoakChecker {
public:
    SoakChecker(World& world, double loadDelay, const SoakContent& content);

    // Every trace line of the world (the driver's sink forwards them here).
    void traceLine(std::string_view line);
    // An input was queued for the next frame.
    void inputQueued() { lastInputTime_ = world_.nextFrameTime(); }
    // After each step: the first invariant that this frame broke, if any.
    std::optional<std::string> afterStep();

    // For the driver: the state the app is in.
    bool inLesson() const { return lesson_.controller != nullptr; }
    bool inMenu() const;
    // A close-up that waits for the zoom-out button, the button accepting taps.
    bool closeUpWaiting() const;
    const Object* zoomOutButton() const { return lesson_.zoomOut; }
    bool idleOverview() const;
    // A round of the game waiting for an answer: the asked item (in Count it's counting, the next
    // object to count), else null; the Stop button.
    const Object* roundWaitingFor() const;
    bool inRound() const { return inLesson() && lesson_.game && lesson_.game->inRound(); }
    const FindIt* game() const { return inLesson() ? lesson_.game : nullptr; }
    // Trace it's board, when the lesson has one.
    const TraceIt* tracing() const { return inLesson() ? lesson_.trace : nullptr; }
    const Object* stopButton() const { return lesson_.stop; }
    double quietSeconds() const { return world_.time() - lastInputTime_; }
    const RoundWatch& rounds() const { return rounds_; }
    // Whether the app has been quiet long enough to be checked for a stuck state.
    static constexpr double kQuietSeconds = 40.0;

    // Asks that the overview be back within `seconds` (after a zoom-out tap of the soak).
    void expectOverviewWithin(double seconds);
    // A double tap: the first tap is queued for the next frame; the second, at the same point,
    // within 300 ms. The frame after the second tap checks that it did not undo the first.
    void doubleTapFirstQueued();
    void doubleTapSecondQueued();

    const SoakStats& stats() const { return stats_; }
    // The last trace lines, oldest first (for the failure report).
    const std::deque<std::string>& recentTrace() const { return recent_; }

private:
    struct LessonScene {
        LessonView* controller = nullptr;
        Object* play = nullptr;
        Object* stop = nullptr;
        Object* zoomOut = nullptr;
        Object* back = nullptr;
        const FindIt* game = nullptr;
        const TraceIt* trace = nullptr;
        Object* gameButton = nullptr;
        Object* speaker = nullptr;
        double singAlongBound = 0.0;  // the longest a sing-along can take without input
    };
    struct MenuScene {
        bool present = false;
        const Image* overlay = nullptr;
        const Image* overlayFill = nullptr;
    };
    struct Deadline {
        std::string scene;
        double by = 0.0;
        std::string why;
    };
    // The progress signature of a lesson: a flow that is not waiting for the child must change it.
    struct Progress {
        bool song = false, closeUp = false, dots = false;
        int songIterator = 0, exampleIterator = 0;
        const Letterscript* current = nullptr;
        int state = -1;
        bool transition = false;
        int playing = 0;
        FindIt::Phase phase = FindIt::Phase::Idle;
        int asked = 0, score = 0;
        bool operator==(const Progress&) const = default;
    };

    void rescan();
    LessonNow readLesson() const;
    std::optional<std::string> checkWorld();
    std::optional<std::string> checkNavigation();
    std::optional<std::string> checkMenu();
    std::optional<std::string> checkLesson(const LessonNow& now);
    std::optional<std::string> checkTracing() const;
    std::optional<std::string> checkRound(const LessonNow& now);
    std::optional<std::string> checkLiveness(const LessonNow& now);
    void countFlows(const LessonNow& now);
    std::optional<std::string> checkDoubleTap();

    World& world_;
    const SoakContent& content_;
    double loadDelay_;
    std::uint64_t sceneGeneration_ = 0;
    std::uint64_t scannedGeneration_ = ~0ull;
    LessonScene lesson_;
    MenuScene menu_;
    std::vector<Ref<AudioSource>> sounds_;  // every sound of the scene but the music
    int sceneHolders_ = 0;                  // music holders left in the scene after its first frame
    double sceneStartTime_ = 0.0;
    double lastInputTime_ = 0.0;
    double lastOverlayShowTime_ = -1.0e9;

    // Facts of the running frame, from the trace.
    bool frameBack_ = false;
    bool frameQuit_ = false;
    bool frameMenuLoadNow_ = false;
    std::optional<int> frameStoppedRound_;  // the round in which Stop was tapped this frame
    std::vector<std::string> frameScenes_;
    std::vector<Deadline> deadlines_;

    std::optional<double> overviewBy_;
    Progress progress_;
    double progressSince_ = 0.0;
    LessonNow previous_;
    bool previousValid_ = false;

    // The double tap under way: which frame's taps the trace is telling of, and what they did.
    struct DoubleTap {
        enum class Phase { None, First, Between, Second } phase = Phase::None;
        std::string firstObject;  // the button that took the first tap ("" for none)
        std::string scene;        // where the first tap landed
        double firstAt = 0.0;
        bool firstAccepted = false;
        bool secondAccepted = false;
        std::string secondObject;
        bool secondLoad = false;    // the second tap's frame asked for a scene
        bool firstWasHome = false;  // the first tap reached a lesson's Home button
    };
    DoubleTap double_;

    RoundWatch rounds_;
    SoakStats stats_;
    std::deque<std::string> recent_;
};

}  // namespace ll::soak
