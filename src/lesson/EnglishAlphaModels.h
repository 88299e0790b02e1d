#pragma once

#include "lesson/LessonController.h"
#include "navigation/ABClevel.h"

namespace ll {

// The lesson controller of "ABC Level". Its close-up zooms the letter to "ZoomIn5050", plays the
// letter's example animation and sound, and ends on the item's transition back to "New State".
class EnglishAlphaModels : public LessonController<EnglishAlphaModels> {
public:
    static constexpr std::string_view kTypeName = "EnglishAlphaModels";
    static constexpr LessonKind kKind = LessonKind::Alphabet;
    static constexpr std::string_view kZoomInState = "ZoomIn5050";
    static constexpr std::string_view kZoomOutState = "ZoomOut5050";
    static constexpr std::string_view kCloseUpTransition = "ZoomOut5050 -> New State";
    // What Update polls on the item, for the scene contract.
    static constexpr PolledState kCloseUpPolls[] = {{"ZoomIn5050", Duration::Begining},
                                                    {"ZoomIn5050", Duration::End},
                                                    {"ZoomOut5050", Duration::Begining},
                                                    {"ZoomOut5050", Duration::End}};
    static constexpr bool kCloseUpPlaysItemExampleSound = true;
    using BackButtonRole = ABClevel;
    using TransitionFuncList = CallbackList<EnglishAlphaModels, TransitionFuncs>;

    void Update() override;

    void ResetLetterTransitionFunctionKeyList() { letterTransitionFunctionKeyList.clear(); }
    // The current letter's example model fades in and out.
    void StartExampleFadeIn();
    void StartExapmleFadeOut();

    const KeyList& transitionKeys() const { return letterTransitionFunctionKeyList; }

private:
    friend class LessonController<EnglishAlphaModels>;

    void BuildCloseUpLists();
    void ClearOwnKeyLists() { letterTransitionFunctionKeyList.clear(); }
    void CheckOwnSceneContract(Diagnostics& faults, const std::vector<const Letterscript*>& items) const;
    void TransitionFunction(std::string_view transition, const TransitionFuncList& transitionFuncList) {
        transitionCue(transition, letterTransitionFunctionKeyList, transitionFuncList);
    }
    void playExample(std::string_view state);

    KeyList letterTransitionFunctionKeyList;
    TransitionFuncList zoomOut5050ToNewStateEndFuncList;
};

}  // namespace ll
