/*
 * Ties the start and end of the zoom-in and of the zoom-out to lists of operations, which
 * BuildCloseUpLists fills and Update passes to the polls.
 */
#include "lesson/ShapesModels.h"

namespace ll {

void ShapesModels::BuildCloseUpLists() {
    using S = ShapesModels;
    zoomIn5050BeginFuncList.Add(
        {&S::AlphabetsBtnOff, &S::BackBtnOff, &S::PlayButtonOff, &S::StartPlaneFadeIn, &S::StopAllAnimations});
    zoomIn5050EndFuncList.Add({&S::ZoomOut5050BtnOn, &S::MainAudioLow, &S::ExampleAudioOn});
    // Undoes the end of the zoom-in: the zoom-out button and example sound go off as the music
    // comes up again.
    zoomOut5050BeginFuncList.Add({&S::ZoomOut5050BtnOff, &S::StartPlaneFadeOut, &S::ExampleAudioOff, &S::MainAudioHigh});
    zoomOut5050EndFuncList.Add({&S::ResetLetterAnimationFunctionKeyList, &S::StartAllNormalAnimations,
                                &S::AlphabetsBtnOn, &S::BackBtnOn, &S::PlayButtonOn});
}

void ShapesModels::Update() {
    if (_runUpdateExampleFlag) {
        AnimationFunction("ZoomInMiddle", Duration::Begining, zoomIn5050BeginFuncList);
        AnimationFunction("ZoomInMiddle", Duration::End, zoomIn5050EndFuncList);
        AnimationFunction("ZoomOutMiddle", Duration::Begining, zoomOut5050BeginFuncList);
        AnimationFunction("ZoomOutMiddle", Duration::End, zoomOut5050EndFuncList);
    }
    if (_runUpdateSongFlag) PollSongGroup();
    // Outside both flags, so the back key is polled on each Update.
    PollBackKey();
}

}  // namespace ll
