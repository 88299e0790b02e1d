#pragma once

#include "lesson/LessonController.h"

namespace ll {

// The lesson controllers whose close-up zooms the item to the middle, on the same states as the
// sing-along, and whose overview returns at the end of the zoom-out ("Shapes level", "Colors
// level"). They differ only in the level launcher that marks their Back button: ShapesModels
// (lesson/ShapesModels.h) and ColorsModels (lesson/ColorsModels.h) hold nothing else.
template <class Derived>
class MiddleZoomController : public LessonController<Derived> {
public:
    static constexpr LessonKind kKind = LessonKind::MiddleZoom;
    static constexpr std::string_view kZoomInState = "ZoomInMiddle";
    static constexpr std::string_view kZoomOutState = "ZoomOutMiddle";
    static constexpr std::string_view kCloseUpTransition = {};
    // What Update polls on the item, for the scene contract.
    static constexpr PolledState kCloseUpPolls[] = {{"ZoomInMiddle", Duration::Begining},
                                                    {"ZoomInMiddle", Duration::End},
                                                    {"ZoomOutMiddle", Duration::Begining},
                                                    {"ZoomOutMiddle", Duration::End}};
    static constexpr bool kCloseUpPlaysItemExampleSound = true;

    void Update() override {
        using Duration = ll::Duration;
        if (this->_runUpdateExampleFlag) {
            this->AnimationFunction("ZoomInMiddle", Duration::Begining, this->zoomIn5050BeginFuncList);
            this->AnimationFunction("ZoomInMiddle", Duration::End, this->zoomIn5050EndFuncList);
            this->AnimationFunction("ZoomOutMiddle", Duration::Begining, this->zoomOut5050BeginFuncList);
            this->AnimationFunction("ZoomOutMiddle", Duration::End, this->zoomOut5050EndFuncList);
        }
        if (this->_runUpdateSongFlag) this->PollSongGroup();
        this->PollBackKey();
    }

protected:
    friend class LessonController<Derived>;

    void BuildCloseUpLists() {
        using D = Derived;
        this->zoomIn5050BeginFuncList.Add(
            {&D::AlphabetsBtnOff, &D::BackBtnOff, &D::PlayButtonOff, &D::StartPlaneFadeIn, &D::StopAllAnimations});
        this->zoomIn5050EndFuncList.Add({&D::ZoomOut5050BtnOn, &D::MainAudioLow, &D::ExampleAudioOn});
        this->zoomOut5050BeginFuncList.Add(
            {&D::ZoomOut5050BtnOff, &D::StartPlaneFadeOut, &D::ExampleAudioOff, &D::MainAudioHigh});
        this->zoomOut5050EndFuncList.Add({&D::ResetLetterAnimationFunctionKeyList, &D::StartAllNormalAnimations,
                                          &D::AlphabetsBtnOn, &D::BackBtnOn, &D::PlayButtonOn});
    }
};

}  // namespace ll
