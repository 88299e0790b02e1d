/*
 * Drives a letter's close-up from zoom-in to the transition back to "New State". Update polls four
 * animation cues and one transition cue on the current letter, and each runs its list once per
 * recorded key. The two kinds keep separate key lists, and each is cleared at a different step of
 * the zoom-out.
 */
#include "lesson/EnglishAlphaModels.h"

#include "scene/ExampleModelClass.h"

namespace ll {

void EnglishAlphaModels::BuildCloseUpLists() {
    using E = EnglishAlphaModels;
    zoomIn5050BeginFuncList.Add(
        {&E::AlphabetsBtnOff, &E::BackBtnOff, &E::PlayButtonOff, &E::StartPlaneFadeIn, &E::StopAllAnimations});
    zoomIn5050EndFuncList.Add({&E::ZoomOut5050BtnOn, &E::StartExampleFadeIn, &E::MainAudioLow, &E::ExampleAudioOn});
    zoomOut5050BeginFuncList.Add(
        {&E::ZoomOut5050BtnOff, &E::StartExapmleFadeOut, &E::StartPlaneFadeOut, &E::ExampleAudioOff, &E::MainAudioHigh});
    // Removes the transition key left by this letter's previous close-up. Without it the
    // transition cue would find its key recorded the second time, and the buttons would stay off.
    zoomOut5050EndFuncList.Add({&E::ResetLetterTransitionFunctionKeyList});
    // The animation keys are cleared here and not at the zoom-out's end, because polling goes on
    // after that cue and ZoomOut5050 can still be the current state, so its cues would fire again.
    // StartAllNormalAnimations then ends the polling.
    zoomOut5050ToNewStateEndFuncList.Add({&E::ResetLetterAnimationFunctionKeyList, &E::StartAllNormalAnimations,
                                          &E::AlphabetsBtnOn, &E::BackBtnOn, &E::PlayButtonOn});
}

void EnglishAlphaModels::Update() {
    if (_runUpdateExampleFlag) {
        AnimationFunction("ZoomIn5050", Duration::Begining, zoomIn5050BeginFuncList);
        AnimationFunction("ZoomIn5050", Duration::End, zoomIn5050EndFuncList);
        AnimationFunction("ZoomOut5050", Duration::Begining, zoomOut5050BeginFuncList);
        AnimationFunction("ZoomOut5050", Duration::End, zoomOut5050EndFuncList);
        // Tested after the End cue, so a stale transition key is already gone when both are met in
        // one pass.
        TransitionFunction("ZoomOut5050 -> New State", zoomOut5050ToNewStateEndFuncList);
    }
    if (_runUpdateSongFlag) PollSongGroup();
    PollBackKey();
}

void EnglishAlphaModels::playExample(std::string_view state) {
    if (const Letterscript* item = _currentLetter.get()) play(item->animExapmle.get(), state);
}

void EnglishAlphaModels::StartExampleFadeIn() { playExample("Example FadeIn"); }

void EnglishAlphaModels::StartExapmleFadeOut() { playExample("Example FadeOut"); }

void EnglishAlphaModels::CheckOwnSceneContract(Diagnostics& faults, const std::vector<const Letterscript*>& items) const {
    // Every letter shows an example: the model below it, or one that the scene file names.
    for (const Letterscript* item : items) {
        const Animator* example = nullptr;
        const Object* where = &item->object();
        // A model below the letter takes precedence: animExapmle is read only when there is none,
        // so a model without an Animator is an error even if animExapmle is set.
        if (const ExampleModelClass* model = item->object().findInSubtree<ExampleModelClass>()) {
            where = &model->object();
            example = model->object().get<Animator>();
            if (!example) faults.error(*where, "the example model (ExampleModelClass) has no Animator");
        } else if (!(example = item->animExapmle.get())) {
            faults.error(*where, "no object with ExampleModelClass (and an Animator) below this letter, and no "
                                 "\"animExapmle\" given: the close-up plays the letter's example");
        }
        if (example)
            requireStates(faults, *where, *example, {"Example FadeIn", "Example FadeOut"}, "the example's Animator");
    }
}

}  // namespace ll
