#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "game/FindItDraw.h"
#include "host/Animator.h"
#include "host/AudioSource.h"
#include "host/Button.h"
#include "host/Component.h"
#include "host/Ref.h"
#include "lesson/LessonView.h"
#include "settings/Settings.h"

namespace ll {

// "Find it", the game of a lesson: a round of up to five questions. Each asks for one item with
// its prompt voice while the music is down; the items' own selection buttons answer it. The asked
// item jumps, its cheer plays and a star lights; another item wiggles and says its name, and the
// question is asked again (after two misses the asked item glows until found). A tap made while a
// sound of the round plays is held and answers once it ends (the first such tap only); the item just
// answered ignores taps while its own cheer or name plays, and the speaker takes taps only while the
// question waits, so a double tap never answers twice. After the last question the stars dance to a fanfare and the overview is back. Stop, which the round
// borrows from the sing-along, ends it at once; so does leaving the scene.
//
// The items to ask are drawn from each item's box in what the child has played (world settings):
// a miss puts the asked item in box 0, a find at the first tap moves it up one.
class FindIt : public ComponentOf<FindIt> {
public:
    static constexpr std::string_view kTypeName = "FindIt";
    static constexpr int kMaxQuestions = 5;

    enum class Phase { Idle, Prompt, Waiting, Wrong, Cheer, Fanfare };

    // The operations of its buttons: the game button, the speaker, Stop during a round, and the
    // selection buttons during a round (with their item).
    void StartRound();
    void RepeatQuestion();
    void StopRound();
    void Answer(Object& item);

    void Start() override;
    void Update() override;
    void Validate(Diagnostics& faults) const override;

    // Read-only view of the round, for tests, tools and the soak.
    Phase phase() const { return phase_; }
    bool inRound() const { return phase_ != Phase::Idle; }
    // How many rounds this game has begun: tells one round from the next begun in the same frame.
    int roundsBegun() const { return roundsBegun_; }
    int questions() const { return questions_; }
    int asked() const { return asked_; }
    int score() const { return score_; }
    int misses() const { return misses_; }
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
        Ref<Button> button;  // its selection button
    };
    struct SavedBinding {
        Ref<Button> button;
        BoundOperation binding;
    };

    void ask();
    void askAgain();
    void answer(std::size_t index);
    void finale();
    void endRound();
    void playSound(AudioSource* source);
    void playOn(const Object* object, std::string_view state);
    void playOnStars(std::string_view state);
    void showObject(Object* object, bool shown);
    void enableButton(Button* button, bool on);
    void updateItemButtons();
    void waitForAnswer();
    std::optional<std::size_t> indexOf(const Object& item) const;
    LessonProgress& progress();
    int& box(std::size_t index);

    Ref<LessonView> lesson_;
    Ref<Object> speaker_;
    Ref<Object> stars_;
    Ref<AudioSource> fanfare_;
    Ref<Button> stopButton_;
    DrawRandom random_{1};

    Phase phase_ = Phase::Idle;
    std::vector<Item> items_;
    std::vector<int> boxes_;  // each item's box, while a question is drawn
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
    int misses_ = 0;
};

}  // namespace ll
