/*
 * Fills the four close-up cue lists and polls them on each Update against the current item's
 * middle-zoom states. A key recorded when a cue fires keeps its list from running again until the
 * keys are cleared.
 */
#include "lesson/ColorsModels.h"

namespace ll {

void ColorsModels::BuildCloseUpLists() {
    using C = ColorsModels;
    zoomIn5050BeginFuncList.Add(
        {&C::AlphabetsBtnOff, &C::BackBtnOff, &C::PlayButtonOff, &C::StartPlaneFadeIn, &C::StopAllAnimations});
    zoomIn5050EndFuncList.Add({&C::ZoomOut5050BtnOn, &C::MainAudioLow, &C::ExampleAudioOn});
    zoomOut5050BeginFuncList.Add({&C::ZoomOut5050BtnOff, &C::StartPlaneFadeOut, &C::ExampleAudioOff, &C::MainAudioHigh});
    // Clearing the keys re-arms the cues for the next close-up. StartAllNormalAnimations drops
    // _runUpdateExampleFlag, so the re-armed end cue is not polled again.
    zoomOut5050EndFuncList.Add({&C::ResetLetterAnimationFunctionKeyList, &C::StartAllNormalAnimations,
                                &C::AlphabetsBtnOn, &C::BackBtnOn, &C::PlayButtonOn});
}

void ColorsModels::Update() {
    if (_runUpdateExampleFlag) {
        AnimationFunction("ZoomInMiddle", Duration::Begining, zoomIn5050BeginFuncList);
        AnimationFunction("ZoomInMiddle", Duration::End, zoomIn5050EndFuncList);
        AnimationFunction("ZoomOutMiddle", Duration::Begining, zoomOut5050BeginFuncList);
        AnimationFunction("ZoomOutMiddle", Duration::End, zoomOut5050EndFuncList);
    }
    if (_runUpdateSongFlag) PollSongGroup();
    PollBackKey();
}

}  // namespace ll
