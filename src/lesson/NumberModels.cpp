/*
 * Runs the close-up of a number as a chain of cues: Update polls animations and sounds, and each
 * cue is given a list of member functions that start the next stage. The zoom-in leads to the
 * number's voice, the voice to the examples, which fade in and sound one after another, and the
 * last example to the zoom-out button. ZoomInLImpl must have gathered the number's voice and
 * examples before these polls have anything to work on. The key lists passed to the cues are
 * emptied between rounds. CheckOwnSceneContract looks up the same objects in advance and reports
 * what is lacking.
 */
#include "lesson/NumberModels.h"

#include <set>

#include "scene/ExampleAudio.h"
#include "scene/NumberAudio.h"

namespace ll {

namespace {

template <class Role>
AudioSource* sourceBelow(const Object& from) {
    // Gives null both when no Role is found below the object and when the Role's object carries no
    // AudioSource, so callers can't tell the two apart.
    const Role* role = from.findInSubtree<Role>();
    return role ? role->object().template get<AudioSource>() : nullptr;
}

}  // namespace

void NumberModels::BuildCloseUpLists() {
    using N = NumberModels;
    zoomIn5050BeginFuncList.Add(
        {&N::AlphabetsBtnOff, &N::PlayButtonOff, &N::BackBtnOff, &N::StartPlaneFadeIn, &N::StopAllAnimations});
    zoomIn5050EndFuncList.Add({&N::MainAudioLow, &N::NumberAudioOn});
    numberAudioEndFuncList.Add({&N::StartExampleFadeInSequence});
    // The number's voice is switched off once an example has faded in, so a number without
    // examples never reaches this step.
    exampleFadeInEndFuncList.Add({&N::NumberAudioOff, &N::ExampleAudioOn});
    // This list is the loop over the examples. IterateExample comes first because
    // ExampleFadeInSequence starts whichever example the index then points to, and the two resets
    // let the same cues serve that next example.
    exampleAudioEndFuncList.Add({&N::IterateExample, &N::ResetLetterExampleFunctionKeyList,
                                 &N::ResetExampleAudioFunctionKeyList, &N::ExampleFadeInSequence});
    zoomOut5050BeginFuncList.Add({&N::ZoomOut5050BtnOff, &N::StartExapmleFadeOutAll, &N::StartPlaneFadeOut,
                                  &N::ExampleAudioOffAll, &N::MainAudioHigh});
    zoomOut5050EndFuncList.Add({&N::ResetLetterTransitionFunctionKeyList, &N::ResetLetterAudioFunctionKeyList});
    zoomOut5050ToNewStateEndFuncList.Add({&N::ResetLetterAnimationFunctionKeyList, &N::StartAllNormalAnimations,
                                          &N::AlphabetsBtnOn, &N::BackBtnOn, &N::PlayButtonOn});
}

void NumberModels::Update() {
    if (_runUpdateExampleFlag) {
        AnimationFunction("ZoomIn5050", Duration::Begining, zoomIn5050BeginFuncList);
        AnimationFunction("ZoomIn5050", Duration::End, zoomIn5050EndFuncList);
        NumberAudioFunction(Duration::End, numberAudioEndFuncList);
        AnimationFunction("ZoomOut5050", Duration::Begining, zoomOut5050BeginFuncList);
        AnimationFunction("ZoomOut5050", Duration::End, zoomOut5050EndFuncList);
        TransitionFunction("ZoomOut5050 -> New State", zoomOut5050ToNewStateEndFuncList);
    }
    if (_runUpdateSongFlag) PollSongGroup();
    // The examples have their own flag because they run inside the close-up: it drops when they
    // are finished, while the polls above must go on waiting for the zoom-out.
    if (_runUpdateExampleDotsFlag) {
        ExampleAnimationFunction("Example FadeIn", Duration::End, exampleFadeInEndFuncList);
        ExampleAudioFunction(Duration::End, exampleAudioEndFuncList);
    }
    // Stands outside the flags, so the Back key is polled in the overview as well as during a
    // close-up or song.
    PollBackKey();
}

LessonRunState NumberModels::runState() const {
    LessonRunState s = LessonController::runState();
    s.examples = _runUpdateExampleDotsFlag;
    s.exampleIterator = _exampleIterator;
    s.exampleCount = static_cast<int>(_animexamples.size());
    // The voice counts as ended as soon as its key list holds an entry, so emptying that list also
    // turns this back to false.
    s.numberVoiceEnded = !letterAudioFunctionKeyList.empty();
    return s;
}

void NumberModels::ClearOwnKeyLists() {
    letterAudioFunctionKeyList.clear();
    ExampleAudioFunctionKeyList.clear();
    letterTransitionFunctionKeyList.clear();
    letterExampleFunctionKeyList.clear();
}

void NumberModels::ZoomInLImpl(Letterscript* letterscript) {
    LessonController::ZoomInLImpl(letterscript);
    _currentNumberAudio = letterscript ? sourceBelow<NumberAudio>(letterscript->object()) : nullptr;
    // Drops the examples of the previous number. With a null letterscript the list stays empty and
    // the voice is null.
    _animexamples.clear();
    if (letterscript)
        for (ExampleModelClass* example : letterscript->object().findAllInSubtree<ExampleModelClass>())
            _animexamples.emplace_back(example);
}

void NumberModels::ZoomOutLImpl() {
    LessonController::ZoomOutLImpl();
    _exampleIterator = 0;
}

void NumberModels::StartAllNormalAnimationsImpl() {
    // With all three flags down, Update does nothing but poll the Back key.
    _runUpdateExampleDotsFlag = false;
    _runUpdateExampleFlag = false;
    _runUpdateSongFlag = false;
    PlayNormalOnAllItems();
}

void NumberModels::ExampleAudioOffAll() {
    // Goes through all the examples, not just the current one, and skips those whose reference no
    // longer resolves.
    for (const Ref<ExampleModelClass>& example : _animexamples)
        if (const ExampleModelClass* e = example.get()) enable(sourceBelow<ExampleAudio>(e->object()), false);
}

void NumberModels::playOnExamples(std::string_view state) {
    for (const Ref<ExampleModelClass>& example : _animexamples)
        if (const ExampleModelClass* e = example.get()) play(e->object().get<Animator>(), state);
}

void NumberModels::StartExampleFadeInSequence() {
    _exampleIterator = 0;
    // The flag must be raised before the call below: with no examples that call lowers it at once,
    // and raising it afterwards would leave the example polls running.
    _runUpdateExampleDotsFlag = true;
    ExampleFadeInSequence();
}

void NumberModels::ExampleFadeInSequence() {
    // The cast keeps the subtraction signed. With no examples this tests 0 > -1 and finishes at
    // once, where an unsigned size would wrap to a huge number. With three examples, indexes 0 to
    // 2 play and 3 ends the sequence.
    if (_exampleIterator > static_cast<int>(_animexamples.size()) - 1) {
        _runUpdateExampleDotsFlag = false;
        ZoomOut5050BtnOn();
        return;
    }
    _currentexamplemodel = _animexamples[static_cast<std::size_t>(_exampleIterator)];
    const ExampleModelClass* example = _currentexamplemodel.get();
    // Set together with the current example, because ExampleAudioFunction polls this source while
    // ExampleAnimationFunction polls the model.
    _currentexampleaudio = example ? sourceBelow<ExampleAudio>(example->object()) : nullptr;
    if (example) play(example->object().get<Animator>(), "Example FadeIn");
}

void NumberModels::IterateExample() {
    // Stops one past the last example: with three, the index goes 0, 1, 2, 3 and stays there,
    // which is the value that ends ExampleFadeInSequence.
    if (_exampleIterator <= static_cast<int>(_animexamples.size()) - 1) ++_exampleIterator;
}

void NumberModels::ExampleAnimationFunction(std::string_view animation, Duration duration,
                                            const ExampleAnimationFuncList& animationFuncList) {
    const ExampleModelClass* example = _currentexamplemodel.get();
    if (!example) return;
    animationCue(example->object(), animation, duration, letterExampleFunctionKeyList, animationFuncList);
}

void NumberModels::NumberAudioFunction(Duration duration, const NumberAudioSourceFuncList& numberAudioEndFuncList) {
    if (!_currentLetter) return;
    const AudioSource* voice = _currentNumberAudio.get();
    // Durations other than Begining depend on the clip's length, so they need a voice. Begining
    // passes without one, using length 0, and the overload taking seconds then returns on the null
    // voice.
    if (duration != Duration::Begining && !voice) return;
    NumberAudioFunction(songAudioThreshold(duration, voice ? voice->clipLength() : 0.0f), numberAudioEndFuncList);
}

void NumberModels::NumberAudioFunction(float seconds, const NumberAudioSourceFuncList& numberAudioEndFuncList) {
    const Letterscript* item = _currentLetter.get();
    const AudioSource* voice = _currentNumberAudio.get();
    if (!item || !voice) return;
    audioCue(voice, seconds, voice->object().name(), item->object().name(), letterAudioFunctionKeyList,
             numberAudioEndFuncList);
}

void NumberModels::ExampleAudioFunction(Duration duration, const ExampleAudioSourceFuncList& audioSourceFuncList) {
    if (!_currentLetter) return;
    const AudioSource* sound = _currentexampleaudio.get();
    // Same guard as for the number's voice, but the threshold comes from exampleAudioThreshold.
    if (duration != Duration::Begining && !sound) return;
    ExampleAudioFunction(exampleAudioThreshold(duration, sound ? sound->clipLength() : 0.0f), audioSourceFuncList);
}

void NumberModels::ExampleAudioFunction(float seconds, const ExampleAudioSourceFuncList& audioSourceFuncList) {
    const AudioSource* sound = _currentexampleaudio.get();
    if (!sound) return;
    // An example's sound passes its own object's name twice, where the number's voice passes its
    // own and the item's.
    audioCue(sound, seconds, sound->object().name(), sound->object().name(), ExampleAudioFunctionKeyList,
             audioSourceFuncList);
}

void NumberModels::CheckOwnSceneContract(Diagnostics& faults, const std::vector<const Letterscript*>& items) const {
    std::set<const AnimatorController*> examplesChecked;  // examples share a controller: check it once
    for (const Letterscript* item : items) {
        const Object& io = item->object();
        // Follows the same path as sourceBelow, but reports a missing role and a missing
        // AudioSource as separate errors.
        if (const NumberAudio* voice = io.findInSubtree<NumberAudio>()) {
            if (const AudioSource* source = voice->object().get<AudioSource>())
                checkLessonSound(faults, *source, "number voice");
            else
                faults.error(voice->object(), "the NumberAudio object has no AudioSource");
        } else {
            faults.error(io, "no object with NumberAudio (and an AudioSource) below this number");
        }
        const auto examples = io.findAllInSubtree<ExampleModelClass>();
        if (examples.empty())
            faults.warning(io, "this number has no example model: its voice is never switched off, so a second "
                               "close-up of it never plays the voice and never shows the zoom-out button");
        for (const ExampleModelClass* example : examples) {
            const Object& eo = example->object();
            if (const Animator* animator = eo.get<Animator>()) {
                requireStates(faults, eo, *animator, {"Example FadeIn", "Example FadeOut"}, "the example's Animator");
                // insert returns true in second just for a controller not seen before, so of two
                // examples sharing one, the first alone gets this check. The states above are
                // still required of each example.
                if (examplesChecked.insert(&animator->controller()).second)
                    requireStateHeld(faults, eo, *animator, {"Example FadeIn", Duration::End}, "the counting");
            } else
                faults.error(eo, "the example model (ExampleModelClass) has no Animator");
            if (const ExampleAudio* sound = eo.findInSubtree<ExampleAudio>()) {
                if (const AudioSource* source = sound->object().get<AudioSource>())
                    checkLessonSound(faults, *source, "example's sound");
                else
                    faults.error(sound->object(), "the ExampleAudio object has no AudioSource");
            } else {
                faults.error(eo, "no object with ExampleAudio (and an AudioSource) below this example model");
            }
        }
    }
}

}  // namespace ll
