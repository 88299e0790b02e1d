#pragma once

#include "host/Animator.h"
#include "host/AudioSource.h"
#include "host/Component.h"
#include "host/Ref.h"

namespace ll {

// A lesson item: one letter, number, shape or colour model. Its object carries the item's animator;
// below it sit its song, its example sound and, optionally, its example model.
class Letterscript : public ComponentOf<Letterscript> {
public:
    static constexpr std::string_view kTypeName = "Letterscript";

    // May be preset by the scene file; start-up fills them from the objects below the item.
    Ref<Animator> animExapmle;
    Ref<AudioSource> ExampleAudio;
    Ref<AudioSource> SongAudio;

    void Start() override;
    // Its part of the scene contract (lesson/LessonSceneContract.h): every item sings, so its song must
    // be found (or preset). The lesson controller checks the rest.
    void Validate(Diagnostics& faults) const override;
};

// Reports a lesson sound that cannot play as the flows expect: no clip, not starting when enabled,
// or already enabled when the scene starts. `what` names it in the message ("song").
void checkLessonSound(Diagnostics& faults, const AudioSource& source, std::string_view what);

}  // namespace ll
