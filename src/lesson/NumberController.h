/*
 * Runs the close-up of a number as a chain of cues polled in Update: the zoom-in, the number's
 * voice, the example models one by one, then the zoom-out and its transition back to the normal
 * state. ZoomInL collects the voice and the examples below the chosen item, and BuildCloseUpLists
 * ties each cue to the calls that start the next step. Key lists remember the cues that have
 * fired, so a key must be cleared before its cue can fire again. One flag gates the polling of
 * zoom and voice, another that of the counting, and StartAllNormalAnimations ends both.
 */
#pragma once

#include <set>

#include "lesson/LessonController.h"
#include "lesson/ZoomIn5050CloseUp.h"
#include "scene/Roles.h"

namespace ll {

namespace number_detail {

// Gives null both when no object below has the role and when that object has no AudioSource.
// CheckOwnSceneContract makes the same lookup in two steps, so that it can report the two cases
// separately.
template <class Role>
AudioSource* sourceBelow(const Object& from) {
    const Role* role = from.findInSubtree<Role>();
    // The word template is needed because the type of role depends on the template parameter;
    // without it the < after get would be read as less-than.
    return role ? role->object().template get<AudioSource>() : nullptr;
}

}  // namespace number_detail

// The lesson controllers of the numbers kind: the close-up plays the number's own voice and then
// shows the number's example models one after another, each fading in with its own sound; the
// zoom-out button appears only after the last example. NumberModels ("123 level") and NumbersLesson
// (any other lesson of the kind) differ only in their names and the launcher of their Back button.
template <class Derived>
class NumberController : public LessonController<Derived>, public ZoomIn5050CloseUp {
public:
    using Duration = ll::Duration;
    static constexpr LessonKind kKind = LessonKind::Numbers;
    // The sounds here belong to the example models, not to the item, so CheckOwnSceneContract
    // checks them for each example instead.
    static constexpr bool kCloseUpPlaysItemExampleSound = false;
    using ExampleAnimationFuncList = CallbackList<Derived, ExampleAnimationFuncs>;
    using TransitionFuncList = CallbackList<Derived, TransitionFuncs>;
    using NumberAudioSourceFuncList = CallbackList<Derived, NumberAudioSourceFuncs>;
    using ExampleAudioSourceFuncList = CallbackList<Derived, ExampleAudioSourceFuncs>;

    void Update() override;
    LessonRunState runState() const override;

    void NumberAudioOn() { enable(_currentNumberAudio.get(), true); }
    void NumberAudioOff() { enable(_currentNumberAudio.get(), false); }
    void ExampleAudioOffAll();
    void StartExampleFadeInAll() { playOnExamples("Example FadeIn"); }
    void StartExapmleFadeOutAll() { playOnExamples("Example FadeOut"); }
    void StartExampleFadeInSequence();
    void ExampleFadeInSequence();
    void IterateExample();
    // Freezes the sequence at its current example; the zoom-out button is not shown.
    void ExampleAudioStop() { _runUpdateExampleDotsFlag = false; }

    void ResetLetterTransitionFunctionKeyList() { letterTransitionFunctionKeyList.clear(); }
    // Called at the end of the zoom-out. Until then the key keeps the voice's end cue from
    // starting the count again, since Update goes on polling that cue through the whole close-up.
    void ResetLetterAudioFunctionKeyList() { letterAudioFunctionKeyList.clear(); }
    void ResetExampleAudioFunctionKeyList() { ExampleAudioFunctionKeyList.clear(); }
    void ResetLetterExampleFunctionKeyList() { letterExampleFunctionKeyList.clear(); }

    // Read-only view, for tests and tools.
    bool runUpdateExampleDotsFlag() const { return _runUpdateExampleDotsFlag; }
    int exampleIterator() const { return _exampleIterator; }
    const std::vector<Ref<ExampleModelClass>>& animexamples() const { return _animexamples; }
    ExampleModelClass* currentExampleModel() const { return _currentexamplemodel.get(); }
    AudioSource* currentExampleAudio() const { return _currentexampleaudio.get(); }
    AudioSource* currentNumberAudio() const { return _currentNumberAudio.get(); }
    const KeyList& transitionKeys() const { return letterTransitionFunctionKeyList; }
    const KeyList& numberAudioKeys() const { return letterAudioFunctionKeyList; }
    const KeyList& exampleAudioKeys() const { return ExampleAudioFunctionKeyList; }
    const KeyList& exampleKeys() const { return letterExampleFunctionKeyList; }

protected:
    // The base calls protected members of this class, such as the Impl functions and
    // BuildCloseUpLists. The using lines below are needed because unqualified lookup in a template
    // does not search a base that depends on its parameter.
    friend class LessonController<Derived>;
    using Base = LessonController<Derived>;
    using Base::_currentLetter;
    using Base::_runUpdateExampleFlag;
    using Base::_runUpdateSongFlag;
    using Base::animationCue;
    using Base::AnimationFunction;
    using Base::audioCue;
    using Base::enable;
    using Base::play;
    using Base::PlayNormalOnAllItems;
    using Base::PollBackKey;
    using Base::PollSongGroup;
    using Base::transitionCue;
    using Base::zoomIn5050BeginFuncList;
    using Base::zoomIn5050EndFuncList;
    using Base::zoomOut5050BeginFuncList;
    using Base::ZoomOut5050BtnOn;
    using Base::zoomOut5050EndFuncList;

    // Its own versions of five shared operations, which the base's ZoomInL, ZoomOutL,
    // StartAllNormalAnimations, ExampleAudioOn and ExampleAudioOff dispatch to. The close-up also
    // takes the number's voice and its example models; the normal animations end every poll group;
    // the example sound is that of the example shown (not an item's own example sound).
    void ZoomInLImpl(Letterscript* letterscript);
    void ZoomOutLImpl();
    void StartAllNormalAnimationsImpl();
    void ExampleAudioOnImpl() { enable(_currentexampleaudio.get(), true); }
    void ExampleAudioOffImpl() { enable(_currentexampleaudio.get(), false); }

    void BuildCloseUpLists();
    void ClearOwnRunFlags() { _runUpdateExampleDotsFlag = false; }
    void ClearOwnKeyLists();
    void CheckOwnSceneContract(Diagnostics& faults, const std::vector<const Letterscript*>& items) const;

    void TransitionFunction(std::string_view transition, const TransitionFuncList& transitionFuncList) {
        transitionCue(transition, letterTransitionFunctionKeyList, transitionFuncList);
    }
    void ExampleAnimationFunction(std::string_view animation, Duration duration,
                                  const ExampleAnimationFuncList& animationFuncList);
    void NumberAudioFunction(Duration duration, const NumberAudioSourceFuncList& numberAudioEndFuncList);
    void NumberAudioFunction(float seconds, const NumberAudioSourceFuncList& numberAudioEndFuncList);
    void ExampleAudioFunction(Duration duration, const ExampleAudioSourceFuncList& audioSourceFuncList);
    void ExampleAudioFunction(float seconds, const ExampleAudioSourceFuncList& audioSourceFuncList);

    void playOnExamples(std::string_view state);

    // Keys of cues already fired, one list for each kind of cue. Those of the voice and the
    // transition last until a zoom-out ends, while the two lists for the examples are emptied
    // after each example's sound.
    KeyList letterAudioFunctionKeyList;
    KeyList ExampleAudioFunctionKeyList;
    KeyList letterTransitionFunctionKeyList;
    KeyList letterExampleFunctionKeyList;
    // Set when the count starts; cleared past the last example, by ExampleAudioStop, by
    // ClearOwnRunFlags and by the normal animations.
    bool _runUpdateExampleDotsFlag = false;
    // Index into _animexamples; a value equal to its size means that the last example is done.
    int _exampleIterator = 0;
    std::vector<Ref<ExampleModelClass>> _animexamples;
    // Set together with _currentexamplemodel in ExampleFadeInSequence, so the sound polled is that
    // of the example being shown.
    Ref<AudioSource> _currentexampleaudio;
    Ref<AudioSource> _currentNumberAudio;
    Ref<ExampleModelClass> _currentexamplemodel;
    ExampleAnimationFuncList exampleFadeInEndFuncList;
    TransitionFuncList zoomOut5050ToNewStateEndFuncList;
    ExampleAudioSourceFuncList exampleAudioEndFuncList;
    NumberAudioSourceFuncList numberAudioEndFuncList;
};

template <class Derived>
void NumberController<Derived>::BuildCloseUpLists() {
    using N = Derived;
    zoomIn5050BeginFuncList.Add(
        {&N::AlphabetsBtnOff, &N::PlayButtonOff, &N::BackBtnOff, &N::StartPlaneFadeIn, &N::StopAllAnimations});
    zoomIn5050EndFuncList.Add({&N::MainAudioLow, &N::NumberAudioOn});
    numberAudioEndFuncList.Add({&N::StartExampleFadeInSequence});
    // The voice is switched off only here, by the end of an example's fade-in: at the first
    // example, and again without further effect at the later ones.
    exampleFadeInEndFuncList.Add({&N::NumberAudioOff, &N::ExampleAudioOn});
    // The order matters. The index moves first because ExampleFadeInSequence reads it, and both
    // key lists are emptied before the next example starts, so that its fade-in and sound cues can
    // fire. Without the resets, an example with the same keys as the one before it would stall the
    // count.
    exampleAudioEndFuncList.Add({&N::IterateExample, &N::ResetLetterExampleFunctionKeyList,
                                 &N::ResetExampleAudioFunctionKeyList, &N::ExampleFadeInSequence});
    zoomOut5050BeginFuncList.Add({&N::ZoomOut5050BtnOff, &N::StartExapmleFadeOutAll, &N::StartPlaneFadeOut,
                                  &N::ExampleAudioOffAll, &N::MainAudioHigh});
    // This cue must come before the transition's: it removes the key that the previous close-up's
    // transition left, which would otherwise block the ending of this one.
    zoomOut5050EndFuncList.Add({&N::ResetLetterTransitionFunctionKeyList, &N::ResetLetterAudioFunctionKeyList});
    // The animation keys are cleared only now that ZoomOut5050 is being left; cleared at its End
    // cue, they would let that cue fire again on the next poll. StartAllNormalAnimations then ends
    // the polling.
    zoomOut5050ToNewStateEndFuncList.Add({&N::ResetLetterAnimationFunctionKeyList, &N::StartAllNormalAnimations,
                                          &N::AlphabetsBtnOn, &N::BackBtnOn, &N::PlayButtonOn});
}

template <class Derived>
void NumberController<Derived>::Update() {
    // The close-up's cues come first and the other two flags are read after them, so a flag that a
    // cue changes counts in the same Update. When the voice ends, for instance, the first example
    // is polled at once.
    if (_runUpdateExampleFlag) {
        AnimationFunction("ZoomIn5050", Duration::Begining, zoomIn5050BeginFuncList);
        AnimationFunction("ZoomIn5050", Duration::End, zoomIn5050EndFuncList);
        NumberAudioFunction(Duration::End, numberAudioEndFuncList);
        AnimationFunction("ZoomOut5050", Duration::Begining, zoomOut5050BeginFuncList);
        AnimationFunction("ZoomOut5050", Duration::End, zoomOut5050EndFuncList);
        TransitionFunction("ZoomOut5050 -> New State", zoomOut5050ToNewStateEndFuncList);
    }
    if (_runUpdateSongFlag) PollSongGroup();
    if (_runUpdateExampleDotsFlag) {
        ExampleAnimationFunction("Example FadeIn", Duration::End, exampleFadeInEndFuncList);
        ExampleAudioFunction(Duration::End, exampleAudioEndFuncList);
    }
    PollBackKey();
}

template <class Derived>
LessonRunState NumberController<Derived>::runState() const {
    LessonRunState s = Base::runState();
    s.examples = _runUpdateExampleDotsFlag;
    s.exampleIterator = _exampleIterator;
    s.exampleCount = static_cast<int>(_animexamples.size());
    // Update writes to this list only through the voice's end cue, so any key in it means that the
    // voice has ended. It turns false again when the zoom-out ends.
    s.numberVoiceEnded = !letterAudioFunctionKeyList.empty();
    return s;
}

template <class Derived>
void NumberController<Derived>::ClearOwnKeyLists() {
    // Covers the four key lists of this class and not the base's animation keys. A key list added
    // to the class has to be cleared here too, or its old keys would outlast the reset.
    letterAudioFunctionKeyList.clear();
    ExampleAudioFunctionKeyList.clear();
    letterTransitionFunctionKeyList.clear();
    letterExampleFunctionKeyList.clear();
}

template <class Derived>
void NumberController<Derived>::ZoomInLImpl(Letterscript* letterscript) {
    Base::ZoomInLImpl(letterscript);
    // A null item leaves no voice and no examples, so nothing of the previous number remains. The
    // order in which findAllInSubtree yields the examples is the order in which they are shown.
    _currentNumberAudio = letterscript ? number_detail::sourceBelow<NumberAudio>(letterscript->object()) : nullptr;
    _animexamples.clear();
    if (letterscript)
        for (ExampleModelClass* example : letterscript->object().findAllInSubtree<ExampleModelClass>())
            _animexamples.emplace_back(example);
}

template <class Derived>
void NumberController<Derived>::ZoomOutLImpl() {
    Base::ZoomOutLImpl();
    // StartExampleFadeInSequence sets the index to 0 as well; doing it here keeps runState from
    // reporting a finished count during the zoom-out.
    _exampleIterator = 0;
}

template <class Derived>
void NumberController<Derived>::StartAllNormalAnimationsImpl() {
    // When the transition's cue leads here, clearing these flags also keeps Update from polling
    // the song or the count later in the same call.
    _runUpdateExampleDotsFlag = false;
    _runUpdateExampleFlag = false;
    _runUpdateSongFlag = false;
    PlayNormalOnAllItems();
}

template <class Derived>
void NumberController<Derived>::ExampleAudioOffAll() {
    // Goes through all the examples, not just the current one: the count switches each sound on in
    // turn, and none of its lists switches an earlier one off.
    for (const Ref<ExampleModelClass>& example : _animexamples)
        if (const ExampleModelClass* e = example.get())
            enable(number_detail::sourceBelow<ExampleAudio>(e->object()), false);
}

template <class Derived>
void NumberController<Derived>::playOnExamples(std::string_view state) {
    for (const Ref<ExampleModelClass>& example : _animexamples)
        if (const ExampleModelClass* e = example.get()) play(e->object().get<Animator>(), state);
}

template <class Derived>
void NumberController<Derived>::StartExampleFadeInSequence() {
    // The index must be 0 before ExampleFadeInSequence reads it. The flag is set before the call
    // because, with no examples, that call clears it again; set afterwards, it would stay on with
    // nothing to show.
    _exampleIterator = 0;
    _runUpdateExampleDotsFlag = true;
    ExampleFadeInSequence();
}

template <class Derived>
void NumberController<Derived>::ExampleFadeInSequence() {
    // With three examples the index runs 0, 1, 2 and the sound of the last moves it to 3; 3 > 2
    // then ends the count and shows the button. The cast to int matters for an empty list: 0 > -1
    // holds and the button appears at once, while an unsigned size minus 1 would wrap round and
    // let element 0 be read.
    if (_exampleIterator > static_cast<int>(_animexamples.size()) - 1) {
        _runUpdateExampleDotsFlag = false;
        ZoomOut5050BtnOn();
        return;
    }
    _currentexamplemodel = _animexamples[static_cast<std::size_t>(_exampleIterator)];
    const ExampleModelClass* example = _currentexamplemodel.get();
    // Assigned even when nothing is found, so the previous example's sound is not polled in place
    // of this one's.
    _currentexampleaudio = example ? number_detail::sourceBelow<ExampleAudio>(example->object()) : nullptr;
    if (example) play(example->object().get<Animator>(), "Example FadeIn");
}

template <class Derived>
void NumberController<Derived>::IterateExample() {
    // Lets the index go one past the last example, which is the value that ends the count, and no
    // further: with three examples 2 becomes 3, and 3 stays.
    if (_exampleIterator <= static_cast<int>(_animexamples.size()) - 1) ++_exampleIterator;
}

template <class Derived>
void NumberController<Derived>::ExampleAnimationFunction(std::string_view animation, Duration duration,
                                                         const ExampleAnimationFuncList& animationFuncList) {
    const ExampleModelClass* example = _currentexamplemodel.get();
    if (!example) return;
    animationCue(example->object(), animation, duration, letterExampleFunctionKeyList, animationFuncList);
}

template <class Derived>
void NumberController<Derived>::NumberAudioFunction(Duration duration,
                                                    const NumberAudioSourceFuncList& numberAudioEndFuncList) {
    if (!_currentLetter) return;
    const AudioSource* voice = _currentNumberAudio.get();
    // Points other than Begining need the clip's length, so they need a voice. Begining gets past
    // this line without one, with a length of 0, and the overload in seconds then returns on its
    // own null test.
    if (duration != Duration::Begining && !voice) return;
    NumberAudioFunction(songAudioThreshold(duration, voice ? voice->clipLength() : 0.0f), numberAudioEndFuncList);
}

template <class Derived>
void NumberController<Derived>::NumberAudioFunction(float seconds,
                                                    const NumberAudioSourceFuncList& numberAudioEndFuncList) {
    const Letterscript* item = _currentLetter.get();
    const AudioSource* voice = _currentNumberAudio.get();
    if (!item || !voice) return;
    // The key is built from the names of the voice's object and the item, so the voices of two
    // items can share an object name without blocking each other, as long as the items' names
    // differ.
    audioCue(voice, seconds, voice->object().name(), item->object().name(), letterAudioFunctionKeyList,
             numberAudioEndFuncList);
}

template <class Derived>
void NumberController<Derived>::ExampleAudioFunction(Duration duration,
                                                     const ExampleAudioSourceFuncList& audioSourceFuncList) {
    if (!_currentLetter) return;
    const AudioSource* sound = _currentexampleaudio.get();
    if (duration != Duration::Begining && !sound) return;
    // The threshold comes from exampleAudioThreshold, whereas the voice uses songAudioThreshold,
    // so a change to one does not move the other's cue.
    ExampleAudioFunction(exampleAudioThreshold(duration, sound ? sound->clipLength() : 0.0f), audioSourceFuncList);
}

template <class Derived>
void NumberController<Derived>::ExampleAudioFunction(float seconds,
                                                     const ExampleAudioSourceFuncList& audioSourceFuncList) {
    const AudioSource* sound = _currentexampleaudio.get();
    if (!sound) return;
    // The sound's object name stands for both names and the item plays no part. Two examples whose
    // sound objects share a name therefore give the same key, which is why the list is emptied
    // after each sound.
    audioCue(sound, seconds, sound->object().name(), sound->object().name(), ExampleAudioFunctionKeyList,
             audioSourceFuncList);
}

template <class Derived>
void NumberController<Derived>::CheckOwnSceneContract(Diagnostics& faults,
                                                      const std::vector<const Letterscript*>& items) const {
    std::set<const AnimatorController*> examplesChecked;  // examples share a controller: check it once
    for (const Letterscript* item : items) {
        const Object& io = item->object();
        if (const NumberAudio* voice = io.findInSubtree<NumberAudio>()) {
            if (const AudioSource* source = voice->object().get<AudioSource>())
                checkLessonSound(faults, *source, "number voice");
            else
                faults.error(voice->object(), "the NumberAudio object has no AudioSource");
        } else {
            // Without a voice NumberAudioFunction returns early, so its end cue never starts the
            // examples and the zoom-out button never appears.
            faults.error(io, "no object with NumberAudio (and an AudioSource) below this number");
        }
        const auto examples = io.findAllInSubtree<ExampleModelClass>();
        // Only a warning, because the first close-up still gets through: ExampleFadeInSequence
        // finds no example and shows the zoom-out button at once. The voice stays on because
        // NumberAudioOff is called only when an example has faded in.
        if (examples.empty())
            faults.warning(io, "this number has no example model: its voice is never switched off, so a second "
                               "close-up of it never plays the voice and never shows the zoom-out button");
        for (const ExampleModelClass* example : examples) {
            const Object& eo = example->object();
            if (const Animator* animator = eo.get<Animator>()) {
                requireStates(faults, eo, *animator, {"Example FadeIn", "Example FadeOut"}, "the example's Animator");
                // Only the fade-in is polled, so only it has to be held. The fade-out is played
                // and not waited for, so it is enough that the state exists.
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
                // An example without a sound stops the count: ExampleAudioFunction returns early,
                // IterateExample is not reached, and the zoom-out button never appears.
                faults.error(eo, "no object with ExampleAudio (and an AudioSource) below this example model");
            }
        }
    }
}

}  // namespace ll
