#pragma once

#include "lesson/LessonController.h"
#include "lesson/ZoomIn5050CloseUp.h"
#include "scene/Roles.h"

namespace ll {

// The lesson controllers of the alphabet kind: the close-up zooms the letter to "ZoomIn5050", plays
// the letter's example animation and sound, and ends on the item's transition back to "New State".
// EnglishAlphaModels (the alphabet the app began with) and AlphabetLesson (any other) differ only in
// their names and the level launcher that marks their Back button.
template <class Derived>
class AlphabetController : public LessonController<Derived>, public ZoomIn5050CloseUp {
public:
    using Duration = ll::Duration;
    static constexpr LessonKind kKind = LessonKind::Alphabet;
    static constexpr bool kCloseUpPlaysItemExampleSound = true;
    using TransitionFuncList = CallbackList<Derived, TransitionFuncs>;

    void Update() override {
        if (this->_runUpdateExampleFlag) {
            this->AnimationFunction("ZoomIn5050", Duration::Begining, this->zoomIn5050BeginFuncList);
            this->AnimationFunction("ZoomIn5050", Duration::End, this->zoomIn5050EndFuncList);
            this->AnimationFunction("ZoomOut5050", Duration::Begining, this->zoomOut5050BeginFuncList);
            this->AnimationFunction("ZoomOut5050", Duration::End, this->zoomOut5050EndFuncList);
            TransitionFunction("ZoomOut5050 -> New State", zoomOut5050ToNewStateEndFuncList);
        }
        if (this->_runUpdateSongFlag) this->PollSongGroup();
        this->PollBackKey();
    }

    void ResetLetterTransitionFunctionKeyList() { letterTransitionFunctionKeyList.clear(); }
    // The current letter's example model fades in and out.
    void StartExampleFadeIn() { playExample("Example FadeIn"); }
    void StartExapmleFadeOut() { playExample("Example FadeOut"); }

    const KeyList& transitionKeys() const { return letterTransitionFunctionKeyList; }

protected:
    friend class LessonController<Derived>;

    void BuildCloseUpLists() {
        using E = Derived;
        this->zoomIn5050BeginFuncList.Add(
            {&E::AlphabetsBtnOff, &E::BackBtnOff, &E::PlayButtonOff, &E::StartPlaneFadeIn, &E::StopAllAnimations});
        this->zoomIn5050EndFuncList.Add(
            {&E::ZoomOut5050BtnOn, &E::StartExampleFadeIn, &E::MainAudioLow, &E::ExampleAudioOn});
        this->zoomOut5050BeginFuncList.Add({&E::ZoomOut5050BtnOff, &E::StartExapmleFadeOut, &E::StartPlaneFadeOut,
                                            &E::ExampleAudioOff, &E::MainAudioHigh});
        this->zoomOut5050EndFuncList.Add({&E::ResetLetterTransitionFunctionKeyList});
        zoomOut5050ToNewStateEndFuncList.Add({&E::ResetLetterAnimationFunctionKeyList, &E::StartAllNormalAnimations,
                                              &E::AlphabetsBtnOn, &E::BackBtnOn, &E::PlayButtonOn});
    }
    void ClearOwnKeyLists() { letterTransitionFunctionKeyList.clear(); }

    void CheckOwnSceneContract(Diagnostics& faults, const std::vector<const Letterscript*>& items) const {
        // Every letter shows an example: the model below it, or one that the scene file names.
        for (const Letterscript* item : items) {
            const Animator* example = nullptr;
            const Object* where = &item->object();
            if (const ExampleModelClass* model = item->object().template findInSubtree<ExampleModelClass>()) {
                where = &model->object();
                example = model->object().template get<Animator>();
                if (!example) faults.error(*where, "the example model (ExampleModelClass) has no Animator");
            } else if (!(example = item->animExapmle.get())) {
                faults.error(*where, "no object with ExampleModelClass (and an Animator) below this letter, and no "
                                     "\"animExapmle\" given: the close-up plays the letter's example");
            }
            if (example)
                requireStates(faults, *where, *example, {"Example FadeIn", "Example FadeOut"},
                              "the example's Animator");
        }
    }

private:
    void TransitionFunction(std::string_view transition, const TransitionFuncList& transitionFuncList) {
        this->transitionCue(transition, letterTransitionFunctionKeyList, transitionFuncList);
    }
    void playExample(std::string_view state) {
        if (const Letterscript* item = this->_currentLetter.get()) this->play(item->animExapmle.get(), state);
    }

    KeyList letterTransitionFunctionKeyList;
    TransitionFuncList zoomOut5050ToNewStateEndFuncList;
};

}  // namespace ll
