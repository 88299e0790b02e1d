#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/LessonTable.h"
#include "game/FindItDraw.h"
#include "host/Animator.h"
#include "host/AudioSource.h"
#include "host/Button.h"
#include "host/Component.h"
#include "host/Ref.h"
#include "lesson/LessonView.h"
#include "settings/Settings.h"

namespace ll {

// "Find it", the game of a lesson: a round of up to five questions. The round offers some of the
// lesson's items as choices, as many as the lesson's level says (three, six, all); the others are
// faded and take no tap. Each question asks for one of the choices with its prompt voice while the
// music is down; the items' own selection buttons answer it. The asked item jumps, its cheer plays
// and a star lights; another item wiggles and says its name, and the question is asked again.
// Help comes: after two misses the asked item glows until found; after three its voice shows it
// ("Here is B!"), it jumps and the round moves on without a star. A child who stops tapping hears
// the question again after a silence, then sees the glow, and a round with no tap for a long while
// ends quietly. A question is heard at most four times.
//
// A tap made while a sound of the round plays is held and answers once it ends (the first such tap
// only); the item just answered ignores taps while its own cheer or name plays, and the speaker
// takes taps only while the question waits, so a double tap never answers twice. After the last
// question the stars dance to a fanfare and the overview is back. Stop, which the round borrows
// from the sing-along, ends it at once; so does leaving the scene.
//
// The items to offer and to ask are drawn from each item's box in what the child has played (world
// settings): a miss puts the asked item in box 0, a find at the first tap moves it up one. A round
// answered to its end moves the lesson's level: up after two good rounds in a row, down after a
// poor one, unless a parent has fixed it.
//
// The same round runs as Match it: a picture shown large (a capital letter, a strawberry) asks
// for its partner among the items ("Find the small a!", "Which colour is the strawberry?"), with
// its own question voice. Only the items with a Match it question and picture are asked; the
// others may still be offered as choices. Each kind of round keeps its own boxes, level and
// rounds in the record, and names itself in the trace.
//
// And as Count it (the numbers): a question shows the asked number's group of objects, scattered;
// each tap lights one and the counting voice says its place in the count (a lit one takes no
// second tap); the last one counted, the number says its total and jumps; then "How many?", and
// the numbers offered answer it. A wrong number: the group is counted again with the child, and
// the help comes as in Find it.
class FindIt : public ComponentOf<FindIt> {
public:
    static constexpr std::string_view kTypeName = "FindIt";
    static constexpr int kMaxQuestions = 5;
    static constexpr int kMissesBeforeGlow = 2;
    static constexpr int kMissesBeforeShown = 3;       // the answer is shown and the round moves on
    static constexpr int kMaxHearings = 4;             // times a question is asked, at most
    static constexpr int kGoodRoundFinds = 4;          // first-tap finds that make a round a good one
    static constexpr double kSilenceSeconds = 8.0;     // a wait with no tap before help comes
    static constexpr double kQuietEndSeconds = 45.0;   // no tap for this long ends the round
    static constexpr double kQuietStarsSeconds = 1.5;  // the stars stay lit that long after
    static constexpr double kShownSeconds = 1.0;       // the answer shown lasts at least this

    // Shown: the asked item shown after its misses. Quiet: a round that nobody played, ending.
    // Counting: a Count it group waits for its taps; Total: the number says it once all are counted.
    enum class Phase { Idle, Prompt, Waiting, Wrong, Cheer, Shown, Fanfare, Quiet, Counting, Total };

    // The operations of its buttons: the game button, the speaker, Stop during a round, and the
    // selection buttons during a round (with their item).
    void StartRound();  // Find it
    void StartMatch();
    void StartCount();
    void RepeatQuestion();
    void StopRound();
    void Answer(Object& item);
    void CountObject(Object& object);  // a tap on an object of the Count it group shown

    void Start() override;
    void Update() override;
    void Validate(Diagnostics& faults) const override;

    // Read-only view of the round, for tests, tools and the soak.
    Phase phase() const { return phase_; }
    bool inRound() const { return phase_ != Phase::Idle; }
    RoundKind kind() const { return kind_; }
    // How many rounds this game has begun: tells one round from the next begun in the same frame.
    int roundsBegun() const { return roundsBegun_; }
    int questions() const { return questions_; }
    int asked() const { return asked_; }
    int score() const { return score_; }
    int misses() const { return misses_; }
    // The round's level and how many items it offers; whether an item is one of them.
    int level() const { return level_; }
    int choices() const { return choices_; }
    bool offers(const Object& item) const;
    // How many times the current question has been asked (its prompt played).
    int hearings() const { return hearings_; }
    // Count it: the objects counted so far of the group shown, and how many it holds (0 when none shows).
    int counted() const { return counted_; }
    int groupSize() const;
    // The first object of the group shown that waits to be counted, or null.
    const Object* nextToCount() const;
    const Object* askedItem() const;
    const AudioSource* soundPlaying() const;
    // Every sound of the round (prompts, cheers, names, the fanfare), for checks that count them.
    std::vector<const AudioSource*> sounds() const;
    const Object* speaker() const { return speaker_.get(); }
    const Object* stars() const { return stars_.get(); }

private:
    struct Item {
        Ref<Object> object;
        Ref<AudioSource> prompt;
        Ref<AudioSource> cheer;
        Ref<AudioSource> name;
        Ref<AudioSource> shown;        // may be missing: the answer is then shown without the voice
        Ref<Button> button;            // its selection button
        Ref<AudioSource> matchPrompt;  // Match it's question, and its picture (both or neither)
        Ref<Object> cue;
        Ref<Object> group;  // Count it's objects of the item's number, and its total said after them
        Ref<AudioSource> total;
    };
    // The record of the kind of round that runs: Find it's fields of the lesson, or another kind's.
    struct RecordOf {
        int& rounds;
        std::map<std::string, int>& boxes;
        int& level;
        int& goodRounds;
        bool levelFixed;
    };
    struct SavedBinding {
        Ref<Button> button;
        BoundOperation binding;
    };

    void begin(RoundKind kind);
    void ask();
    // Match it (FindItMatch.cpp).
    void showCue(std::optional<std::size_t> index, std::string_view state);
    void validateMatch(Diagnostics& faults, const Object& o, const Object& level) const;
    static Object* childNamed(const Object& parent, const std::string& name);
    // Count it (FindItCount.cpp).
    bool countable(const Item& item) const;
    void startCounting();
    void sayTotal();
    void helpTheCounting(double now);
    void hideGroup();
    bool counting() const { return phase_ == Phase::Counting || phase_ == Phase::Total; }
    void validateCount(Diagnostics& faults, const Object& level) const;
    void askAgain();
    void answer(std::size_t index);
    void glow();
    void showAnswer();
    void nextQuestion();
    void helpTheSilent(double now);
    void endQuietly();
    int moveLevel(int finds, int firstTapFinds, int misses);
    void finale();
    void endRound();
    void playSound(AudioSource* source);
    void playOn(const Object* object, std::string_view state);
    void playOnStars(std::string_view state);
    void showObject(Object* object, bool shown);
    void enableButton(Button* button, bool on);
    void updateItemButtons();
    void waitForAnswer();
    void openQuestion();
    std::optional<std::size_t> indexOf(const Object& item) const;
    LessonProgress& progress();
    RecordOf record();
    int& box(std::size_t index);

    Ref<LessonView> lesson_;
    Ref<Object> speaker_;
    Ref<Object> stars_;
    Ref<AudioSource> fanfare_;
    Ref<Button> stopButton_;
    Ref<Object> cues_;
    Ref<Object> groups_;
    Ref<Object> voices_;
    Ref<AudioSource> howMany_;
    DrawRandom random_{1};

    Phase phase_ = Phase::Idle;
    RoundKind kind_ = RoundKind::Find;
    std::vector<Item> items_;
    std::vector<int> boxes_;     // each item's box, while a question is drawn
    std::vector<bool> offered_;  // the round's choices, by item
    std::vector<bool> askable_;  // the items this kind of round may ask for
    std::optional<std::size_t> cueShown_;
    std::optional<std::size_t> groupShown_;
    int counted_ = 0;
    bool totalSaid_ = false;
    bool countGlow_ = false;  // an object to count glows, after a silence
    std::vector<SavedBinding> saved_;
    Ref<AudioSource> sound_;
    std::optional<std::size_t> held_;  // the item of a tap made while a sound played
    std::optional<std::size_t> current_;
    std::optional<std::size_t> previous_;
    std::optional<std::size_t> wiggling_;
    std::optional<std::size_t> sounding_;  // the item whose cheer or name plays, its button off meanwhile
    LessonProgress unrecorded_;            // the lesson's record in a world that keeps none
    int roundsBegun_ = 0;
    int questions_ = 0;
    int asked_ = 0;
    int score_ = 0;
    int misses_ = 0;  // this question's
    int roundMisses_ = 0;
    int firstTapFinds_ = 0;
    int level_ = LessonProgress::kMinLevel;
    int choices_ = 0;
    int hearings_ = 0;
    int silences_ = 0;  // waits with no tap since the question's last tap
    bool glowing_ = false;
    double lastTapAt_ = 0.0;  // world time of the round's last tap, or of its start
    double waitingSince_ = 0.0;
    double phaseSince_ = 0.0;  // when the answer was shown, or the quiet end began
};

}  // namespace ll
