// Count it: the part of the game's round that shows a number's group, counts it with the child
// and says its total, before "How many?" is asked like any question of the round.

#include <string>

#include "game/CountItRoles.h"
#include "game/FindIt.h"
#include "host/Diagnostics.h"
#include "host/World.h"
#include "lesson/LessonSceneContract.h"
#include "scene/Roles.h"

namespace ll {

namespace {

constexpr std::string_view kRest = "New State";
constexpr std::string_view kLit = "Lit";
constexpr std::string_view kGlow = "Glow";

void playState(Object& object, std::string_view state) {
    if (Animator* a = object.get<Animator>()) a->Play(state);
}

}  // namespace

void FindIt::StartCount() { begin(RoundKind::Count); }

// An item Count it can ask: a group of objects to count, no more than there are counting voices,
// its total, and the question that follows.
bool FindIt::countable(const Item& item) const {
    const Object* group = item.group.get();
    const Object* voices = voices_.get();
    return group && !group->children().empty() && item.total && howMany_ && voices &&
           voices->children().size() >= group->children().size();
}

int FindIt::groupSize() const {
    if (!inRound() || !groupShown_) return 0;
    const Object* group = items_[*groupShown_].group.get();
    return group ? static_cast<int>(group->children().size()) : 0;
}

const Object* FindIt::nextToCount() const {
    if (phase_ != Phase::Counting || !groupShown_) return nullptr;
    for (const auto& o : items_[*groupShown_].group->children())
        if (const Button* b = o->get<Button>(); b && b->enabled()) return o.get();
    return nullptr;
}

// The asked number's group shows, every object dim and waiting for its tap (again after a wrong
// answer: the child counts it again).
void FindIt::startCounting() {
    if (groupShown_ != current_) hideGroup();
    groupShown_ = current_;
    Object* group = items_[*current_].group.get();
    showObject(group, true);
    for (const auto& o : group->children()) {
        if (const Animator* a = o->get<Animator>(); a && !a->IsCurrentState(kRest)) playState(*o, kRest);
        enableButton(o->get<Button>(), true);
    }
    counted_ = 0;
    totalSaid_ = countGlow_ = false;
    if (const Object* s = speaker_.get()) enableButton(s->get<Button>(), false);
    phase_ = Phase::Counting;
    waitingSince_ = world().time();
}

void FindIt::CountObject(Object& object) {
    if (phase_ != Phase::Counting || !groupShown_) return;
    const Object* group = items_[*groupShown_].group.get();
    if (!group || object.parent() != group) return;
    Button* button = object.get<Button>();
    if (button && !button->enabled()) return;  // counted already: a lit object takes no second tap
    enableButton(button, false);
    ++counted_;
    lastTapAt_ = waitingSince_ = world().time();
    silences_ = 0;
    world().trace().count(object, counted_);
    playState(object, kLit);
    // The voice says the object's place in the count; a count said before it gives way.
    const auto& voices = voices_->children();
    playSound(voices[static_cast<std::size_t>(counted_ - 1)]->get<AudioSource>());
    if (counted_ >= static_cast<int>(group->children().size())) phase_ = Phase::Total;
}

// All counted: once the last count is said, the number says its total and jumps.
void FindIt::sayTotal() {
    totalSaid_ = true;
    const Item& item = items_[*current_];
    if (!glowing_) playOn(item.object.get(), "Jump");
    playSound(item.total.get());
}

// While the group waits for its taps: after a silence the next object to count glows; after a
// long while with no tap at all the round ends, as a question that nobody answers.
void FindIt::helpTheCounting(double now) {
    if (now - lastTapAt_ >= kQuietEndSeconds) {
        endQuietly();
        return;
    }
    if (countGlow_ || now - waitingSince_ < kSilenceSeconds || !groupShown_) return;
    for (const auto& o : items_[*groupShown_].group->children())
        if (const Button* b = o->get<Button>(); b && b->enabled()) {
            countGlow_ = true;
            world().trace().hint(*o, "glow");
            playState(*o, kGlow);
            return;
        }
}

void FindIt::hideGroup() {
    if (!groupShown_) return;
    if (Object* group = items_[*groupShown_].group.get()) {
        for (const auto& o : group->children()) {
            if (const Animator* a = o->get<Animator>(); a && !a->IsCurrentState(kRest)) playState(*o, kRest);
            enableButton(o->get<Button>(), false);
        }
        showObject(group, false);
    }
    groupShown_.reset();
    counted_ = 0;
}

void FindIt::validateCount(Diagnostics& faults, const Object& level) const {
    const CountItGroups* groups = level.findInSubtree<CountItGroups>();
    if (!level.findInSubtree<CountItButton>() && !groups) return;  // the lesson offers no Count it
    if (!groups) {
        faults.error(level, "no object with CountItGroups below this Level: Count it shows a group to count there");
        return;
    }
    const CountItVoices* voices = level.findInSubtree<CountItVoices>();
    if (!voices)
        faults.error(level, "no object with CountItVoices below this Level: Count it counts with their voices");
    else
        for (const auto& v : voices->object().children()) {
            if (const AudioSource* s = v->get<AudioSource>())
                checkLessonSound(faults, *s, "counting voice");
            else
                faults.error(*v, "a counting voice without an AudioSource");
        }
    const CountItQuestion* question = level.findInSubtree<CountItQuestion>();
    if (const AudioSource* s = question ? question->object().get<AudioSource>() : nullptr)
        checkLessonSound(faults, *s, "question after the counting");
    else
        faults.error(level, "no object with CountItQuestion and an AudioSource below this Level: Count it asks "
                            "\"How many?\"");
    const std::size_t voiceCount = voices ? voices->object().children().size() : 0;
    for (const Letterscript* item : level.findAllInSubtree<Letterscript>()) {
        const Object& o = item->object();
        const CountItTotal* total = o.findInSubtree<CountItTotal>();
        if (!total) continue;  // never asked in Count it
        if (const AudioSource* s = total->object().get<AudioSource>()) checkLessonSound(faults, *s, "total");
        const Object* group = childNamed(groups->object(), o.name());
        if (!group || group->children().empty()) {
            faults.error(o, "the item has a Count it total but no group of its name below CountItGroups");
            continue;
        }
        if (group->children().size() > voiceCount)
            faults.error(*group, "the group holds " + std::to_string(group->children().size()) +
                                     " objects, more than the counting voices (" + std::to_string(voiceCount) + ")");
        for (const auto& c : group->children()) {
            if (!c->get<Button>()) faults.error(*c, "an object to count without a Button: the child taps it");
            if (const Animator* a = c->get<Animator>())
                requireStates(faults, *c, *a, {kRest, kLit, kGlow}, "the counted object's Animator");
            else
                faults.error(*c, "an object to count without an Animator: it lights when counted");
        }
    }
}

}  // namespace ll
