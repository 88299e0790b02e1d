#pragma once

#include "lesson/LessonController.h"
#include "navigation/Numbers.h"
#include "scene/ExampleModelClass.h"

namespace ll {

// The lesson controller of "123 level". Its close-up plays the number's own voice and then shows
// the number's example models one after another, each fading in with its own sound; the zoom-out
// button appears only after the last example.
class NumberModels : public LessonController<NumberModels> {
public:
    static constexpr std::string_view kTypeName = "NumberModels";
    static constexpr LessonKind kKind = LessonKind::Numbers;
    static constexpr std::string_view kZoomInState = "ZoomIn5050";
    static constexpr std::string_view kZoomOutState = "ZoomOut5050";
    static constexpr std::string_view kCloseUpTransition = "ZoomOut5050 -> New State";
    // What Update polls on the item, for the scene contract.
    static constexpr PolledState kCloseUpPolls[] = {{"ZoomIn5050", Duration::Begining},
                                                    {"ZoomIn5050", Duration::End},
                                                    {"ZoomOut5050", Duration::Begining},
                                                    {"ZoomOut5050", Duration::End}};
    static constexpr bool kCloseUpPlaysItemExampleSound = false;
    using BackButtonRole = Numbers;
    using ExampleAnimationFuncList = CallbackList<NumberModels, ExampleAnimationFuncs>;
    using TransitionFuncList = CallbackList<NumberModels, TransitionFuncs>;
    using NumberAudioSourceFuncList = CallbackList<NumberModels, NumberAudioSourceFuncs>;
    using ExampleAudioSourceFuncList = CallbackList<NumberModels, ExampleAudioSourceFuncs>;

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

private:
    friend class LessonController<NumberModels>;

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

    KeyList letterAudioFunctionKeyList;
    KeyList ExampleAudioFunctionKeyList;
    KeyList letterTransitionFunctionKeyList;
    KeyList letterExampleFunctionKeyList;
    bool _runUpdateExampleDotsFlag = false;
    int _exampleIterator = 0;
    std::vector<Ref<ExampleModelClass>> _animexamples;
    Ref<AudioSource> _currentexampleaudio;
    Ref<AudioSource> _currentNumberAudio;
    Ref<ExampleModelClass> _currentexamplemodel;
    ExampleAnimationFuncList exampleFadeInEndFuncList;
    TransitionFuncList zoomOut5050ToNewStateEndFuncList;
    ExampleAudioSourceFuncList exampleAudioEndFuncList;
    NumberAudioSourceFuncList numberAudioEndFuncList;
};

}  // namespace ll
