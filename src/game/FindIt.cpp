#include "game/FindIt.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "game/CountItRoles.h"
#include "game/FindItButton.h"
#include "game/FindItCheer.h"
#include "game/FindItFanfare.h"
#include "game/FindItName.h"
#include "game/FindItPrompt.h"
#include "game/FindItShown.h"
#include "game/FindItSpeaker.h"
#include "game/FindItStars.h"
#include "game/LessonRecord.h"
#include "game/MatchItRoles.h"
#include "host/Diagnostics.h"
#include "host/World.h"
#include "lesson/LessonSceneContract.h"
#include "scene/Roles.h"
#include "settings/Settings.h"

namespace ll {

namespace {

// The item states and star states a round plays (the overview's resting state is "New State").
constexpr std::string_view kRest = "New State";
constexpr std::string_view kJump = "Jump";
constexpr std::string_view kWiggle = "Wiggle";
constexpr std::string_view kGlow = "Glow";
constexpr std::string_view kFaded = "Faded";  // an item the round does not offer
constexpr std::string_view kStarOff = "Off";
constexpr std::string_view kStarLit = "Lit";
constexpr std::string_view kStarDance = "Dance";

// What the buttons the round borrows call while it runs.
const Operation kAnswerOperation{"Answer", true, [](Component& game, Object* item) {
                                     // The cast holds because StartRound binds this operation with
                                     // the game itself as the target. A binding that yields no
                                     // item answers nothing.
                                     if (item) static_cast<FindIt&>(game).Answer(*item);
                                 }};
const Operation kStopOperation{"StopRound", false,
                               [](Component& game, Object*) { static_cast<FindIt&>(game).StopRound(); }};

// Finds a sound by the role component that marks its object. The AudioSource must sit on that same
// object, so null means that either the role or its source is absent.
template <class Role>
AudioSource* sourceBelow(const Object& item) {
    const Role* role = item.findInSubtree<Role>();
    return role ? role->object().template get<AudioSource>() : nullptr;
}

const Object* levelOf(const Component& c) {
    const Level* level = c.object().findInAncestors<Level>();
    return level ? &level->object() : nullptr;
}

}  // namespace

void FindIt::Start() {
    random_ = DrawRandom(world().options().seed);
    const Object* level = levelOf(*this);
    if (!level) return;
    lesson_ = LessonView::findBelow(*level);
    if (const FindItSpeaker* s = level->findInSubtree<FindItSpeaker>()) speaker_ = &s->object();
    if (const FindItStars* s = level->findInSubtree<FindItStars>()) stars_ = &s->object();
    fanfare_ = sourceBelow<FindItFanfare>(*level);
    if (const StopButtonScript* s = level->findInSubtree<StopButtonScript>()) stopButton_ = s->object().get<Button>();
    if (const MatchItCues* c = level->findInSubtree<MatchItCues>()) cues_ = &c->object();
    if (const CountItGroups* g = level->findInSubtree<CountItGroups>()) groups_ = &g->object();
    if (const CountItVoices* v = level->findInSubtree<CountItVoices>()) voices_ = &v->object();
    howMany_ = sourceBelow<CountItQuestion>(*level);
}

void FindIt::StartRound() { begin(RoundKind::Find); }

void FindIt::begin(RoundKind kind) {
    // A close-up or the sing-along begun by an earlier tap of this frame wins.
    LessonView* lesson = lesson_.get();
    if (inRound() || !lesson) return;
    if (const LessonRunState run = lesson->runState(); run.singAlong || run.closeUp) return;
    items_.clear();
    askable_.clear();
    for (const Ref<Letterscript>& l : lesson->items())
        if (const Letterscript* item = l.get()) {
            Button* button = nullptr;
            for (const Ref<Button>& b : lesson->selectionButtons())
                if (b && b->binding().argument.get() == &item->object()) button = b.get();
            auto& o = item->object();
            Object* cue = cues_ ? childNamed(*cues_, o.name()) : nullptr;
            AudioSource* matchPrompt = sourceBelow<MatchItPrompt>(o);
            Object* group = groups_ ? childNamed(*groups_, o.name()) : nullptr;
            items_.push_back({&o, sourceBelow<FindItPrompt>(o), sourceBelow<FindItCheer>(o), sourceBelow<FindItName>(o),
                              sourceBelow<FindItShown>(o), button, matchPrompt, cue, group,
                              sourceBelow<CountItTotal>(o)});
            askable_.push_back(kind == RoundKind::Find || (kind == RoundKind::Match && matchPrompt && cue) ||
                               (kind == RoundKind::Count && countable(items_.back())));
        }
    const auto askable = static_cast<int>(std::count(askable_.begin(), askable_.end(), true));
    if (askable == 0) return;
    kind_ = kind;
    // Every item shows in the record, in box 0 at first. The items this kind never asks are
    // offered last, so that every question has its answer among the choices.
    boxes_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) boxes_.push_back(askable_[i] ? box(i) : INT_MAX - 1);

    ++roundsBegun_;
    questions_ = std::min(kMaxQuestions, askable);
    asked_ = score_ = misses_ = roundMisses_ = firstTapFinds_ = 0;
    const int level = record().level;
    level_ =
        level >= LessonProgress::kMinLevel && level <= LessonProgress::kMaxLevel ? level : LessonProgress::kMinLevel;
    choices_ = static_cast<int>(choicesAtLevel(level_, items_.size()));
    drawChoices(boxes_, static_cast<std::size_t>(choices_), random_, offered_);
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!offered_[i]) playOn(items_[i].object.get(), kFaded);
    lastTapAt_ = world().time();
    lesson->musicDown();
    lesson->showPlayButton(false);  // the game button, a child of Play, goes with it
    lesson->showStopButton(true);
    showObject(speaker_.get(), true);
    showObject(stars_.get(), true);
    // The round borrows Stop and the items' selection buttons until it ends.
    saved_.clear();
    for (const Ref<Button>& b : lesson->selectionButtons())
        if (Button* button = b.get()) {
            saved_.push_back({button, button->binding()});
            button->bind({this, &kAnswerOperation, button->binding().argument});
        }
    if (Button* stop = stopButton_.get()) {
        saved_.push_back({stop, stop->binding()});
        stop->bind({this, &kStopOperation, nullptr});
    }
    ask();
    updateItemButtons();  // the faded items take no tap from the first question on
}

void FindIt::RepeatQuestion() {
    if (phase_ != Phase::Waiting || hearings_ >= kMaxHearings) return;
    lastTapAt_ = world().time();
    silences_ = 0;
    askAgain();
}

// Boxes changed before the stop stay changed.
void FindIt::StopRound() {
    if (inRound()) endRound();
}

void FindIt::Answer(Object& item) {
    const std::optional<std::size_t> index = indexOf(item);
    if (!index || !offered_[*index]) return;
    if (inRound()) {
        lastTapAt_ = world().time();
        silences_ = 0;
    }
    if (phase_ == Phase::Waiting)
        answer(*index);
    else if (phase_ != Phase::Idle && phase_ != Phase::Fanfare && phase_ != Phase::Quiet && !counting() && !held_) {
        held_ = *index;  // answers when the sound that plays now has ended
        updateItemButtons();
    }
}

void FindIt::Update() {
    if (!inRound()) return;
    // A round waits on the child: its glow and its dancing stars never rest.
    world().keepLoopsAwake();
    if (const AudioSource* s = sound_.get(); s && s->isPlaying()) return;
    const double now = world().time();
    switch (phase_) {
        case Phase::Prompt: openQuestion(); break;
        case Phase::Wrong:
            sounding_.reset();
            if (wiggling_) playOn(items_[*wiggling_].object.get(), kRest);
            wiggling_.reset();
            if (misses_ >= kMissesBeforeShown) {
                showAnswer();
                break;
            }
            if (misses_ >= kMissesBeforeGlow && !glowing_) glow();
            if (kind_ == RoundKind::Count)
                startCounting();  // the group is counted again with the child
            else
                askAgain();
            break;
        case Phase::Shown:
            if (now - phaseSince_ < kShownSeconds) return;
            sounding_.reset();
            playOn(items_[*current_].object.get(), kRest);
            nextQuestion();
            break;
        case Phase::Cheer:
            sounding_.reset();
            playOn(items_[*current_].object.get(), kRest);
            nextQuestion();
            break;
        case Phase::Fanfare:
            ++record().rounds;
            endRound();
            break;
        case Phase::Waiting: helpTheSilent(now); break;
        case Phase::Counting: helpTheCounting(now); break;
        case Phase::Total:
            if (!totalSaid_) {
                sayTotal();
            } else {
                if (!glowing_) playOn(items_[*current_].object.get(), kRest);
                hideGroup();
                askAgain();  // "How many?"
            }
            break;
        case Phase::Quiet:
            if (now - phaseSince_ >= kQuietStarsSeconds) endRound();
            break;
        case Phase::Idle: break;
    }
    updateItemButtons();
}

void FindIt::ask() {
    // Only the choices can be drawn: the others stand past every box (kept from question to
    // question: asking allocates nothing).
    boxes_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) boxes_.push_back(offered_[i] && askable_[i] ? box(i) : INT_MAX);
    current_ = drawItem(boxes_, previous_, random_);
    previous_ = current_;
    ++asked_;
    misses_ = hearings_ = silences_ = 0;
    glowing_ = false;
    if (const Object* item = items_[*current_].object.get()) {
        world().trace().ask(*item, roundKindName(kind_), choices_);
        // Find it's record tells "not asked yet" from "still learning" by the items asked.
        if (kind_ == RoundKind::Find) progress().asked.insert(item->name());
    }
    if (kind_ == RoundKind::Match) showCue(current_, "Ask");
    if (kind_ == RoundKind::Count)
        startCounting();
    else
        askAgain();
}

// The question, unless it has been heard as often as it may be: then the round just waits.
void FindIt::askAgain() {
    if (const Object* s = speaker_.get()) enableButton(s->get<Button>(), false);
    if (hearings_ >= kMaxHearings) {
        openQuestion();
        return;
    }
    ++hearings_;
    const Item& item = items_[*current_];
    playSound(kind_ == RoundKind::Match   ? item.matchPrompt.get()
              : kind_ == RoundKind::Count ? howMany_.get()
                                          : item.prompt.get());
    phase_ = Phase::Prompt;
}

void FindIt::waitForAnswer() {
    if (const Object* s = speaker_.get()) enableButton(s->get<Button>(), hearings_ < kMaxHearings);
    phase_ = Phase::Waiting;
    waitingSince_ = world().time();
}

// The question waits for its answer; a tap held meanwhile answers it now. (Its button, off since
// the tap, comes back when its own answer's sound ends.)
void FindIt::openQuestion() {
    waitForAnswer();
    if (const std::optional<std::size_t> held = std::exchange(held_, std::nullopt)) answer(*held);
}

// While the question waits: after a silence it is asked again, after a second one the asked item
// glows; after a long while with no tap at all the round ends.
void FindIt::helpTheSilent(double now) {
    if (now - lastTapAt_ >= kQuietEndSeconds) {
        endQuietly();
        return;
    }
    if (now - waitingSince_ < kSilenceSeconds) return;
    ++silences_;
    waitingSince_ = now;
    if (silences_ == 1 && hearings_ < kMaxHearings) {
        if (const Object* item = items_[*current_].object.get()) world().trace().hint(*item, "again");
        askAgain();
    } else if (!glowing_) {
        glow();
    }
}

void FindIt::glow() {
    glowing_ = true;
    const Object* item = items_[*current_].object.get();
    if (item) world().trace().hint(*item, "glow");
    playOn(item, kGlow);
}

// The answer after the last miss the question allows: the asked item jumps and its voice says it
// (no star: it was missed, and a miss has put it in box 0); then the next question.
void FindIt::showAnswer() {
    const Item& item = items_[*current_];
    if (const Object* o = item.object.get()) world().trace().hint(*o, "shown");
    sounding_ = current_;
    playOn(item.object.get(), kJump);
    playSound(item.shown.get());
    phase_ = Phase::Shown;
    phaseSince_ = world().time();
}

void FindIt::nextQuestion() {
    if (asked_ >= questions_)
        finale();
    else
        ask();
}

// Nobody has played for a long while: the round stops asking, its stars so far stay lit a moment,
// then the overview is back. It counts as no round played and moves no level.
void FindIt::endQuietly() {
    if (AudioSource* s = sound_.get()) s->setEnabled(false);
    sound_ = nullptr;
    held_.reset();
    if (const Object* s = speaker_.get()) enableButton(s->get<Button>(), false);
    phase_ = Phase::Quiet;
    phaseSince_ = world().time();
}

// The level after a round answered to its end: down one after more misses than finds, up one after
// the second good round in a row. Returns the new level when it moved, else 0.
int FindIt::moveLevel(int finds, int firstTapFinds, int misses) {
    RecordOf p = record();
    if (p.levelFixed) return 0;
    const int before = level_;
    int after = before;
    if (misses > finds) {
        after = std::max(before - 1, LessonProgress::kMinLevel);
        p.goodRounds = 0;
    } else if (firstTapFinds >= kGoodRoundFinds) {
        if (++p.goodRounds >= 2) {
            after = std::min(before + 1, LessonProgress::kMaxLevel);
            p.goodRounds = 0;
        }
    } else {
        p.goodRounds = 0;
    }
    p.level = after;
    return after != before ? after : 0;
}

void FindIt::answer(std::size_t index) {
    const Item& tapped = items_[index];
    const bool right = index == *current_;
    // The answer that ends the last question ends the round's play: the level moves with it.
    const bool firstTap = right && misses_ == 0;
    const bool lastAnswer = asked_ >= questions_ && (right || misses_ + 1 >= kMissesBeforeShown);
    const int newLevel = lastAnswer ? moveLevel(score_ + (right ? 1 : 0), firstTapFinds_ + (firstTap ? 1 : 0),
                                                roundMisses_ + (right ? 0 : 1))
                                    : 0;
    if (const Object* o = tapped.object.get()) world().trace().answer(*o, roundKindName(kind_), right, newLevel);
    if (const Object* s = speaker_.get()) enableButton(s->get<Button>(), false);
    sounding_ = index;
    if (right) {
        if (firstTap) {
            box(index) = std::min(box(index) + 1, Settings::kMaxBox);
            ++firstTapFinds_;
        }
        if (const Object* row = stars_.get(); row && score_ < static_cast<int>(row->children().size()))
            playOn(row->children()[static_cast<std::size_t>(score_)].get(), kStarLit);
        ++score_;
        playOn(tapped.object.get(), kJump);
        if (kind_ == RoundKind::Match) showCue(index, kJump);  // the pair jumps together
        playSound(tapped.cheer.get());
        phase_ = Phase::Cheer;
    } else {
        ++misses_;
        ++roundMisses_;
        box(*current_) = 0;
        wiggling_ = index;
        playOn(tapped.object.get(), kWiggle);
        playSound(tapped.name.get());
        phase_ = Phase::Wrong;
    }
    updateItemButtons();
}

void FindIt::finale() {
    playOnStars(kStarDance);
    playSound(fanfare_.get());
    phase_ = Phase::Fanfare;
    // Needs the Fanfare phase set above, which turns all the item buttons off.
    updateItemButtons();
}

void FindIt::endRound() {
    if (AudioSource* s = sound_.get()) s->setEnabled(false);
    sound_ = nullptr;
    held_.reset();
    wiggling_.reset();
    sounding_.reset();
    glowing_ = false;
    showCue(std::nullopt, kRest);
    hideGroup();
    if (const Object* s = speaker_.get()) enableButton(s->get<Button>(), false);
    for (const Item& item : items_)
        if (const Object* o = item.object.get())
            if (const Animator* a = o->get<Animator>(); a && !a->IsCurrentState(kRest)) playOn(o, kRest);
    if (const Object* row = stars_.get())
        for (const auto& star : row->children())
            if (const Animator* a = star->get<Animator>(); a && !a->IsCurrentState(kStarOff))
                playOn(star.get(), kStarOff);
    showObject(stars_.get(), false);
    showObject(speaker_.get(), false);
    for (SavedBinding& s : saved_)
        if (Button* b = s.button.get()) b->bind(std::move(s.binding));
    saved_.clear();
    phase_ = Phase::Idle;
    updateItemButtons();
    if (LessonView* lesson = lesson_.get()) {
        lesson->showStopButton(false);
        lesson->showPlayButton(true);
        lesson->musicUp();
    }
}

void FindIt::playSound(AudioSource* source) {
    // One sound at a time: the earlier source is switched off, unless it is the same one, which
    // restarts below.
    if (AudioSource* before = sound_.get(); before && before != source) before->setEnabled(false);
    sound_ = source;
    if (!source) return;  // the checker refuses such a scene; the round goes on without the sound
    // Off first, so that switching on is a change even for a source that is still enabled, as when
    // a question is repeated.
    source->setEnabled(false);
    source->setEnabled(true);
}

// An object that is gone or has no Animator is passed over, so items may do without animation.
void FindIt::playOn(const Object* object, std::string_view state) {
    if (Animator* a = object ? object->get<Animator>() : nullptr) a->Play(state);
}

void FindIt::playOnStars(std::string_view state) {
    if (const Object* row = stars_.get())
        for (const auto& star : row->children()) playOn(star.get(), state);
}

// Hides by a scale of 0 and shows by a scale of 1; the object is not deactivated.
void FindIt::showObject(Object* object, bool shown) {
    if (!object) return;
    const float k = shown ? 1.0f : 0.0f;
    object->setScale({k, k, k});
}

void FindIt::updateItemButtons() {
    // Only the choices take taps. After a tap is held the others wait for it; the item answered
    // waits for its own sound; the fanfare and a quiet end take no answer. (A double tap so never
    // reaches a second button.)
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const bool takes =
            phase_ == Phase::Idle || (offered_[i] && phase_ != Phase::Fanfare && phase_ != Phase::Quiet &&
                                      !counting() && !held_ && !(sounding_ && *sounding_ == i));
        enableButton(items_[i].button.get(), takes);
    }
}

void FindIt::enableButton(Button* button, bool on) {
    if (button) button->setEnabled(on);
}

Object* FindIt::childNamed(const Object& parent, const std::string& name) {
    for (const auto& c : parent.children())
        if (c->name() == name) return c.get();
    return nullptr;
}

std::optional<std::size_t> FindIt::indexOf(const Object& item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].object.get() == &item) return i;
    return std::nullopt;
}

// What the child has played of this lesson; a world without a record (a test of the lesson alone)
// keeps it for the round only.
LessonProgress& FindIt::progress() {
    LessonProgress* recorded = recordedLesson(world());
    return recorded ? *recorded : unrecorded_;
}

FindIt::RecordOf FindIt::record() {
    LessonProgress& p = progress();
    if (kind_ == RoundKind::Find) return {p.rounds, p.boxes, p.level, p.goodRounds, p.levelFixed};
    RoundRecord& r = p.kinds[std::string(roundKindName(kind_))];
    // A parent's level holds for every kind of round of the lesson.
    if (p.levelFixed) r.level = p.level;
    return {r.rounds, r.boxes, r.level, r.goodRounds, p.levelFixed};
}

int& FindIt::box(std::size_t index) {
    int& b = record().boxes[items_[index].object->name()];
    b = std::clamp(b, 0, Settings::kMaxBox);
    return b;
}

bool FindIt::offers(const Object& item) const {
    const std::optional<std::size_t> i = indexOf(item);
    return inRound() && i && offered_[*i];
}

// Null outside a round, although current_ keeps its last value after one.
const Object* FindIt::askedItem() const { return inRound() && current_ ? items_[*current_].object.get() : nullptr; }

const AudioSource* FindIt::soundPlaying() const {
    const AudioSource* s = sound_.get();
    return s && s->isPlaying() ? s : nullptr;
}

std::vector<const AudioSource*> FindIt::sounds() const {
    std::vector<const AudioSource*> out;
    const Object* level = levelOf(*this);
    if (!level) return out;
    for (const Letterscript* item : level->findAllInSubtree<Letterscript>())
        for (const AudioSource* s : {static_cast<const AudioSource*>(sourceBelow<FindItPrompt>(item->object())),
                                     static_cast<const AudioSource*>(sourceBelow<FindItCheer>(item->object())),
                                     static_cast<const AudioSource*>(sourceBelow<FindItName>(item->object())),
                                     static_cast<const AudioSource*>(sourceBelow<FindItShown>(item->object())),
                                     static_cast<const AudioSource*>(sourceBelow<MatchItPrompt>(item->object())),
                                     static_cast<const AudioSource*>(sourceBelow<CountItTotal>(item->object()))})
            if (s) out.push_back(s);
    if (const Object* voices = voices_.get())
        for (const auto& v : voices->children())
            if (const AudioSource* s = v->get<AudioSource>()) out.push_back(s);
    if (const AudioSource* h = howMany_.get()) out.push_back(h);
    if (const AudioSource* f = fanfare_.get()) out.push_back(f);
    return out;
}

void FindIt::Validate(Diagnostics& faults) const {
    if (!object().activeInHierarchy()) return;  // it never starts
    const Object* level = levelOf(*this);
    if (!level) {
        faults.error(object(), "the game (FindIt) is not below a Level: it finds the lesson through it");
        return;
    }
    if (!LessonView::findBelow(*level))
        faults.error(*level, "no lesson controller below this Level: the game asks for its items");
    const auto sound = [&](const Object& where, const AudioSource* source, std::string_view role,
                           std::string_view what) {
        if (source)
            checkLessonSound(faults, *source, what);
        else
            faults.error(where, "no object with " + std::string(role) + " (and an AudioSource) below this " +
                                    (&where == level ? std::string("Level") : std::string("lesson item")) +
                                    ": the game plays its " + std::string(what));
    };
    for (const Letterscript* item : level->findAllInSubtree<Letterscript>()) {
        const Object& o = item->object();
        sound(o, sourceBelow<FindItPrompt>(o), FindItPrompt::kTypeName, "question");
        sound(o, sourceBelow<FindItCheer>(o), FindItCheer::kTypeName, "cheer");
        sound(o, sourceBelow<FindItName>(o), FindItName::kTypeName, "name");
        // The answer shown may be missing (the round then shows it without the voice), never bad.
        if (const AudioSource* shown = sourceBelow<FindItShown>(o)) checkLessonSound(faults, *shown, "answer shown");
        validateMatch(faults, o, *level);
        if (const Animator* a = o.get<Animator>())
            requireStates(faults, o, *a, {kJump, kWiggle, kGlow, kFaded}, "the item's Animator (for the game)");
    }
    sound(*level, sourceBelow<FindItFanfare>(*level), FindItFanfare::kTypeName, "fanfare");
    validateCount(faults, *level);
    const FindItStars* row = level->findInSubtree<FindItStars>();
    if (!row || row->object().children().empty()) {
        faults.error(*level, "no object with FindItStars (with the stars as its children) below this Level: the "
                             "game lights a star for every item found");
    } else {
        for (const auto& star : row->object().children()) {
            if (const Animator* a = star->get<Animator>())
                requireStates(faults, *star, *a, {kStarOff, kStarLit, kStarDance}, "the star's Animator");
            else
                faults.error(*star, "the star has no Animator: the game lights it and makes it dance");
        }
    }
    const FindItSpeaker* speaker = level->findInSubtree<FindItSpeaker>();
    if (!speaker || !speaker->object().get<Button>())
        faults.error(*level, "no object with FindItSpeaker and a Button below this Level: a round repeats its "
                             "question there");
    const FindItButton* button = level->findInSubtree<FindItButton>();
    if (!button || !button->object().get<Button>())
        faults.error(*level, "no object with FindItButton and a Button below this Level: the game starts there");
    const StopButtonScript* stop = level->findInSubtree<StopButtonScript>();
    if (!stop || !stop->object().get<Button>())
        faults.error(*level, "no Stop button (StopButtonScript with a Button) below this Level: it ends a round");
}

}  // namespace ll
