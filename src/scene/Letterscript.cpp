/*
 * Fills a lesson item's animator and sounds from the role objects below it, and reports a song
 * that is missing or set up so that it cannot play on cue.
 */
#include "scene/Letterscript.h"

#include "host/Diagnostics.h"
#include "host/Object.h"
#include "scene/Roles.h"

namespace ll {

namespace {

// Takes the AudioSource from the same object that carries the role; null when either is missing,
// so callers need one test.
template <class Role>
AudioSource* sourceBelow(const Object& item) {
    const Role* role = item.findInSubtree<Role>();
    return role ? role->object().template get<AudioSource>() : nullptr;
}

}  // namespace

void Letterscript::Start() {
    // A preset value stays when the item has no such object below it.
    if (const ExampleModelClass* example = object().findInSubtree<ExampleModelClass>())
        animExapmle = example->object().get<Animator>();
    // The ll:: is needed: inside the class the plain names mean the Ref fields, which hide the
    // role types.
    if (AudioSource* sound = sourceBelow<ll::ExampleAudio>(object())) ExampleAudio = sound;
    if (AudioSource* song = sourceBelow<ll::SongAudio>(object())) SongAudio = song;
}

void Letterscript::Validate(Diagnostics& faults) const {
    if (!object().activeInHierarchy()) return;  // an inactive item takes part in no flow
    // The same precedence as Start: a song below the item wins over the preset one.
    const AudioSource* song = sourceBelow<ll::SongAudio>(object());
    if (!song) song = SongAudio.get();
    if (!song)
        faults.error(object(), "no object with SongAudio (and an AudioSource) below this lesson item");
    else
        checkLessonSound(faults, *song, "song");
}

// The tests form a chain, so a source gets at most one message per call.
void checkLessonSound(Diagnostics& faults, const AudioSource& source, std::string_view what) {
    const std::string w(what);
    if (!source.clip())
        faults.error(source.object(), "the " + w + "'s AudioSource has no clip");
    else if (!source.playWhenEnabled())
        faults.error(source.object(), "the " + w +
                                          " never starts: the lesson starts it by enabling its AudioSource, "
                                          "which needs \"playWhenEnabled\": true");
    else if (source.enabled())
        faults.error(source.object(), "the " + w +
                                          " plays as the scene starts: its AudioSource must start disabled "
                                          "(\"enabled\": false), the lesson enables it");
}

}  // namespace ll
