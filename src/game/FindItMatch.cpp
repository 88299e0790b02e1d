// Match it: the pictures that ask for their partners, shown one question at a time.

#include <string>

#include "game/FindIt.h"
#include "game/MatchItRoles.h"
#include "host/Diagnostics.h"
#include "lesson/LessonSceneContract.h"

namespace ll {

namespace {

constexpr std::string_view kRest = "New State";
// A Match it picture: at rest hidden; "Ask" brings it from the middle of the stage, large, to its
// place while its question is heard; "Jump" when its partner is found.
constexpr std::string_view kCueAsk = "Ask";
constexpr std::string_view kJump = "Jump";

template <class Role>
const AudioSource* roleSource(const Object& item) {
    const Role* role = item.findInSubtree<Role>();
    return role ? role->object().template get<AudioSource>() : nullptr;
}

}  // namespace

void FindIt::StartMatch() { begin(RoundKind::Match); }

// Shows the Match it picture of an item (playing `state` on it), the one shown before hidden;
// none shown when `index` is empty.
void FindIt::showCue(std::optional<std::size_t> index, std::string_view state) {
    // The picture is shown by its holder's scale, and moves by an Animator below it.
    const auto animated = [](const Object* cue) { return cue ? cue->findInSubtree<Animator>() : nullptr; };
    if (cueShown_ && cueShown_ != index) {
        Object* before = items_[*cueShown_].cue.get();
        if (Animator* a = animated(before); a && !a->IsCurrentState(kRest)) a->Play(kRest);
        showObject(before, false);
    }
    cueShown_ = index;
    if (!index) return;
    Object* cue = items_[*index].cue.get();
    showObject(cue, true);
    if (Animator* a = animated(cue)) a->Play(state);
}

void FindIt::validateMatch(Diagnostics& faults, const Object& o, const Object& level) const {
    // Match it asks for the items with a question of their own, each with its picture.
    const AudioSource* match = roleSource<MatchItPrompt>(o);
    if (!match) return;
    checkLessonSound(faults, *match, "Match it question");
    const MatchItCues* cues = level.findInSubtree<MatchItCues>();
    const Object* cue = cues ? childNamed(cues->object(), o.name()) : nullptr;
    if (!cue)
        faults.error(o, "the item has a Match it question but no picture of its name below the Level's "
                        "MatchItCues: Match it shows it while it asks");
    else if (const Animator* a = cue->findInSubtree<Animator>())
        requireStates(faults, a->object(), *a, {kRest, kCueAsk, kJump}, "the Match it picture's Animator");
    else
        faults.error(*cue, "the Match it picture has no Animator: it flies in while its question is heard");
}

}  // namespace ll
