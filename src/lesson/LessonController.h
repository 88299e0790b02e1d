#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/Animator.h"
#include "host/AudioSource.h"
#include "host/Button.h"
#include "host/Component.h"
#include "host/Diagnostics.h"
#include "host/Object.h"
#include "host/Ref.h"
#include "host/World.h"
#include "lesson/CallbackList.h"
#include "lesson/CueKey.h"
#include "lesson/Duration.h"
#include "lesson/KeyList.h"
#include "lesson/LessonSceneContract.h"
#include "lesson/LessonView.h"
#include "scene/BGAudio.h"
#include "scene/Letterscript.h"
#include "scene/Roles.h"

namespace ll {

// What the four lesson controllers share: the common fields, the start-up and its lookups, the
// animation and song cue checks, the elementary operations, the close-up entry points and the whole
// sing-along. A member (`Derived`) adds only what differs and declares:
//   kKind                            the kind of lesson it runs (content/LessonTable.h);
//   kZoomInState, kZoomOutState      the states of its close-up;
//   kCloseUpTransition               the transition its close-up ends on, or empty;
//   kCloseUpPlaysItemExampleSound                whether its close-up plays the item's own example sound;
//   kCloseUpPolls                    the item states (and points of them) that its close-up polls;
//   BackButtonRole                   the level launcher class that marks its Back button;
//   BuildCloseUpLists()              fills its close-up lists (and any lists of its own);
//   Update()                         its poll table.
// It may also declare ClearOwnRunFlags(), ClearOwnKeyLists() and CheckOwnSceneContract(), and change
// five operations (ZoomInL, ZoomOutL, StartAllNormalAnimations, ExampleAudioOn, ExampleAudioOff) by
// declaring their ...Impl: the public operation always dispatches through the member, so a call
// through this base, a button or a callback list runs the member's version, never the shared one by
// mistake.
template <class Derived>
class MiddleZoomController;
template <class Derived>
class AlphabetController;
template <class Derived>
class NumberController;

template <class Derived>
class LessonController : public ComponentOf<Derived, LessonView> {
public:
    using ComponentFamily = LessonView;
    using Duration = ll::Duration;
    using AnimationFuncList = CallbackList<Derived, AnimationFuncs>;
    using SongAudioSourceFuncList = CallbackList<Derived, SongAudioSourceFuncs>;

    // The scene ends: the music, which outlives it, goes back to full volume.
    ~LessonController() override { MainAudioHigh(); }

    Letterscript* CurrentLetter() const { return _currentLetter.get(); }

    // Buttons. Play, Stop and zoom-out also shrink to nothing when off; the others stay visible.
    void PlayButtonOn() { showButtonObject(PlayButton.get(), true); }
    void PlayButtonOff() { showButtonObject(PlayButton.get(), false); }
    void StopButtonOn() { showButtonObject(StopButton.get(), true); }
    void StopButtonOff() { showButtonObject(StopButton.get(), false); }
    void ZoomOut5050BtnOn() { showZoomOutButton(true); }
    void ZoomOut5050BtnOff() { showZoomOutButton(false); }
    void BackBtnOn() { enable(BackBtn.get(), true); }
    void BackBtnOff() { enable(BackBtn.get(), false); }
    void AlphabetsBtnOn() { enableSelection(true); }
    void AlphabetsBtnOff() { enableSelection(false); }

    // The background music.
    void MainAudioLow() { setMusicVolume(0.1f); }
    void MainAudioHigh() { setMusicVolume(1.0f); }

    // The backdrop plane and the items' animations.
    void StartPlaneFadeIn() { play(animPlane.get(), "FadeIn"); }
    void StartPlaneFadeOut() { play(animPlane.get(), "FadeOut"); }
    void StopAllAnimations() {
        const Letterscript* current = _currentLetter.get();
        for (const Ref<Letterscript>& item : _models)
            if (Letterscript* l = item.get(); l && l != current) playOnItem(l, "StopIdle");
    }
    // A member may change it (StartAllNormalAnimationsImpl); see the class comment.
    void StartAllNormalAnimations() { self().StartAllNormalAnimationsImpl(); }

    // The current item's sounds. A member may act on other sounds under the example's names
    // (ExampleAudioOnImpl, ExampleAudioOffImpl); see the class comment.
    void SongAudioOn() { enableItemSource(&Letterscript::SongAudio, true); }
    void SongAudioOff() { enableItemSource(&Letterscript::SongAudio, false); }
    void ExampleAudioOn() { self().ExampleAudioOnImpl(); }
    void ExampleAudioOff() { self().ExampleAudioOffImpl(); }

    // Re-arm the cues of one key list.
    void ResetLetterSongFunctionKeyList() { letterSongFunctionKeyList.clear(); }
    void ResetLetterAnimationFunctionKeyList() { letterAnimationFunctionKeyList.clear(); }

    // The close-up's entry points: a selection button brings its item in, the zoom-out button ends it.
    // A member may change them (ZoomInLImpl, ZoomOutLImpl); see the class comment.
    void ZoomInL(Letterscript* letterscript) { self().ZoomInLImpl(letterscript); }
    void ZoomOutL() { self().ZoomOutLImpl(); }

    // The sing-along: every item in turn zooms to the middle, sings and zooms back.
    void SongAudioPlay() {
        // Play tapped in the same frame as a selection button, after it, is ignored on purpose: the
        // selection's tap has begun a close-up whose first cue, which hides Play, runs only in the
        // frame hook, and starting the sing-along on top of it would leave both flows half run. The
        // close-up, the first tap, wins, as the first tap does the other way round (Play switches the
        // selection buttons off at once).
        if (_models.empty() || _runUpdateExampleFlag) return;
        _songIterator = 0;
        _currentLetter = _models.front();
        MainAudioLow();
        PlayButtonOff();
        StopButtonOn();
        BackBtnOff();
        AlphabetsBtnOff();
        ZoomInMiddle();
        _runUpdateSongFlag = true;
    }
    void SongAudioStop() {
        StartAllNormalAnimations();
        SongAudioOff();
        MainAudioHigh();
        StopButtonOff();
        PlayButtonOn();
        BackBtnOn();
        AlphabetsBtnOn();
        // Keys left by a sing-along stopped half-way would block the next one at that item.
        ResetLetterAnimationFunctionKeyList();
        ResetLetterSongFunctionKeyList();
        _runUpdateSongFlag = false;
    }
    void ZoomInMiddle() {
        if (_songIterator > static_cast<int>(_models.size()) - 1) {
            SongAudioStop();
            return;
        }
        _currentLetter = _models[static_cast<std::size_t>(_songIterator)];
        playOnItem(_currentLetter.get(), "ZoomInMiddle");
    }
    void ZoomOutMiddle() { playOnItem(_currentLetter.get(), "ZoomOutMiddle"); }
    void IterateSong() {
        if (_songIterator <= static_cast<int>(_models.size()) - 1) ++_songIterator;
    }

    void Start() override {
        _runUpdateSongFlag = false;
        _runUpdateExampleFlag = false;
        self().ClearOwnRunFlags();
        self().BuildCloseUpLists();
        BuildSongLists();
        FindSceneObjects();
        StopButtonOff();
        ZoomOut5050BtnOff();
        letterSongFunctionKeyList.clear();
        letterAnimationFunctionKeyList.clear();
        self().ClearOwnKeyLists();
    }

    // Refuses a scene whose objects, states or bindings the flows would miss.
    void Validate(Diagnostics& faults) const override {
        if (!this->object().activeInHierarchy()) return;  // it never starts
        const LessonContract contract{Derived::kTypeName,          Derived::BackButtonRole::kTypeName,
                                      Derived::kZoomInState,       Derived::kZoomOutState,
                                      Derived::kCloseUpTransition, Derived::kCloseUpPlaysItemExampleSound,
                                      Derived::kCloseUpPolls};
        self().CheckOwnSceneContract(faults, checkLessonScene(faults, *this, contract));
    }

    // What the game, the soak and the bench see of every controller alike.
    LessonKind kind() const override { return Derived::kKind; }
    LessonRunState runState() const override {
        LessonRunState s;
        s.singAlong = _runUpdateSongFlag;
        s.closeUp = _runUpdateExampleFlag;
        s.songIterator = _songIterator;
        s.current = _currentLetter.get();
        return s;
    }
    std::string_view zoomInState() const override { return Derived::kZoomInState; }
    std::string_view zoomOutState() const override { return Derived::kZoomOutState; }
    const std::vector<Ref<Letterscript>>& items() const override { return _models; }
    const std::vector<Ref<Button>>& selectionButtons() const override { return _alphabetsButtons; }
    void musicDown() override { MainAudioLow(); }
    void musicUp() override { MainAudioHigh(); }
    void showPlayButton(bool shown) override { shown ? PlayButtonOn() : PlayButtonOff(); }
    void showStopButton(bool shown) override { shown ? StopButtonOn() : StopButtonOff(); }

    // Read-only view of the run state, for tests and tools.
    bool runUpdateSongFlag() const { return _runUpdateSongFlag; }
    bool runUpdateExampleFlag() const { return _runUpdateExampleFlag; }
    int songIterator() const { return _songIterator; }
    const std::vector<Ref<Letterscript>>& models() const { return _models; }
    const std::vector<Ref<Button>>& alphabetsButtons() const { return _alphabetsButtons; }
    const KeyList& songKeys() const { return letterSongFunctionKeyList; }
    const KeyList& animationKeys() const { return letterAnimationFunctionKeyList; }
    AudioSource* mainAudio() const { return MainAudio.get(); }

protected:
    // The intermediate bases of each kind's controllers read the fields too.
    template <class>
    friend class MiddleZoomController;
    template <class>
    friend class AlphabetController;
    template <class>
    friend class NumberController;

    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }

    // The shared versions of the five operations a member may change; a member's own calls these for
    // the shared part where it has one.
    void ZoomInLImpl(Letterscript* letterscript) {
        _currentLetter = letterscript;
        _runUpdateExampleFlag = true;
        playOnItem(letterscript, Derived::kZoomInState);
    }
    void ZoomOutLImpl() { playOnItem(_currentLetter.get(), Derived::kZoomOutState); }
    void StartAllNormalAnimationsImpl() {
        _runUpdateExampleFlag = false;
        PlayNormalOnAllItems();
    }
    void ExampleAudioOnImpl() { enableItemSource(&Letterscript::ExampleAudio, true); }
    void ExampleAudioOffImpl() { enableItemSource(&Letterscript::ExampleAudio, false); }

    // Default hooks; a member hides the ones it needs.
    void ClearOwnRunFlags() {}
    void ClearOwnKeyLists() {}
    void CheckOwnSceneContract(Diagnostics&, const std::vector<const Letterscript*>&) const {}

    void PlayNormalOnAllItems() {
        for (const Ref<Letterscript>& item : _models) playOnItem(item.get(), "New State");
    }

    // Animation cue on the current item: fires once when `animation` is its current state and its
    // normalized time has reached the threshold of `duration`.
    void AnimationFunction(std::string_view animation, Duration duration, const AnimationFuncList& animationFuncList) {
        const Letterscript* item = _currentLetter.get();
        if (!item) return;
        animationCue(item->object(), animation, duration, letterAnimationFunctionKeyList, animationFuncList);
    }

    // Song cue: fires once when the current item's song plays at or past the threshold.
    void SongAudioFunction(Duration duration, const SongAudioSourceFuncList& songAudioSourceFuncList) {
        const Letterscript* item = _currentLetter.get();
        if (!item) return;
        const AudioSource* song = item->SongAudio.get();
        if (duration != Duration::Begining && !song) return;
        SongAudioFunction(songAudioThreshold(duration, song ? song->clipLength() : 0.0f), songAudioSourceFuncList);
    }
    void SongAudioFunction(float seconds, const SongAudioSourceFuncList& songAudioSourceFuncList) {
        const Letterscript* item = _currentLetter.get();
        if (!item) return;
        const AudioSource* song = item->SongAudio.get();
        if (!song) return;
        audioCue(song, seconds, song->object().name(), item->object().name(), letterSongFunctionKeyList,
                 songAudioSourceFuncList);
    }

    // The song poll group of every member.
    void PollSongGroup() {
        AnimationFunction("ZoomInMiddle", Duration::End, zoomInMiddleEndFuncList);
        SongAudioFunction(Duration::End, songAudioEndFuncList);
        AnimationFunction("ZoomOutMiddle", Duration::End, zoomOutMiddleEndFuncList);
    }

    // Last in every frame: the back key leaves for the menu at once.
    void PollBackKey() {
        if (this->world().backKeyDown()) this->world().loadSceneNow("Main Menu");
    }

    // The shared step of every cue: record the key built in `key_` unless it is there, then run.
    template <class List>
    void fire(KeyList& keys, const List& list) {
        if (keys.contains(key_.view())) return;
        keys.add(key_.view());  // before the list runs, so a list that clears `keys` re-arms the cue
        list.Run(self());
    }
    template <class List>
    void animationCue(const Object& polled, std::string_view state, Duration duration, KeyList& keys,
                      const List& list) {
        const Animator* animator = polled.get<Animator>();
        if (!animator || !animator->IsCurrentState(state)) return;
        const float threshold = animationThreshold(duration);
        if (!(threshold <= animator->normalizedTime())) return;  // not yet, or not a number
        key_.start().add(duration).add(state).add(polled.name());
        fire(keys, list);
    }
    template <class List>
    void transitionCue(std::string_view transition, KeyList& keys, const List& list) {
        const Letterscript* item = _currentLetter.get();
        if (!item) return;
        const Animator* animator = item->object().get<Animator>();
        if (!animator || !animator->IsInTransition(transition)) return;
        key_.start().add(transition).add(item->object().name());
        fire(keys, list);
    }
    template <class List>
    void audioCue(const AudioSource* source, float seconds, std::string_view sourceName, std::string_view itemName,
                  KeyList& keys, const List& list) {
        if (!source || !source->isPlaying() || !(seconds <= source->time())) return;
        key_.start().addSeconds(seconds).add(sourceName).add(itemName);
        fire(keys, list);
    }

    static void playOnItem(const Letterscript* item, std::string_view state) {
        if (item) play(item->object().template get<Animator>(), state);
    }
    static void play(Animator* animator, std::string_view state) {
        if (animator) animator->Play(state);
    }
    static void enable(Button* button, bool on) {
        if (button) button->setEnabled(on);
    }
    static void enable(AudioSource* source, bool on) {
        if (source) source->setEnabled(on);
    }

    KeyList letterSongFunctionKeyList;
    KeyList letterAnimationFunctionKeyList;
    bool _runUpdateSongFlag = false;
    bool _runUpdateExampleFlag = false;
    int _songIterator = 0;
    std::vector<Ref<Letterscript>> _models;
    std::vector<Ref<Button>> _alphabetsButtons;
    Ref<Letterscript> _currentLetter;
    Ref<Animator> animPlane;
    Ref<Button> ZoomOut5050Btn;
    Ref<Button> BackBtn;
    Ref<AudioSource> MainAudio;
    Ref<Object> PlayButton;
    Ref<Object> StopButton;
    AnimationFuncList zoomIn5050BeginFuncList;
    AnimationFuncList zoomOutMiddleEndFuncList;
    AnimationFuncList zoomInMiddleEndFuncList;
    AnimationFuncList zoomIn5050EndFuncList;
    AnimationFuncList zoomOut5050BeginFuncList;
    AnimationFuncList zoomOut5050EndFuncList;
    SongAudioSourceFuncList songAudioEndFuncList;

private:
    void BuildSongLists() {
        using D = Derived;
        zoomInMiddleEndFuncList.Add({&D::SongAudioOn, &D::StopAllAnimations});
        songAudioEndFuncList.Add({&D::ZoomOutMiddle});
        zoomOutMiddleEndFuncList.Add({&D::SongAudioOff, &D::ResetLetterAnimationFunctionKeyList,
                                      &D::ResetLetterSongFunctionKeyList, &D::IterateSong, &D::ZoomInMiddle});
    }

    void FindSceneObjects() {
        const Level* level = this->object().template findInAncestors<Level>();
        const Object* canvas = nullptr;
        if (level)
            if (const CanvasScript* c = level->object().template findInSubtree<CanvasScript>()) canvas = &c->object();
        ZoomOut5050Btn = buttonOf<ZoomOut5050Script>(canvas);
        BackBtn = buttonOf<typename Derived::BackButtonRole>(canvas);
        if (BGAudio* holder = BGAudio::Instance()) MainAudio = holder->object().get<AudioSource>();
        PlayButton = objectOf<PlayButtonScript>(canvas);
        StopButton = objectOf<StopButtonScript>(canvas);
        for (Letterscript* item : this->object().template findAllInSubtree<Letterscript>()) _models.emplace_back(item);
        _alphabetsButtons.clear();
        if (canvas)
            for (AlphabetButton* b : canvas->findAllInSubtree<AlphabetButton>())
                _alphabetsButtons.emplace_back(b->object().template get<Button>());
        const RootScript* root = this->object().template findInAncestors<RootScript>();
        const PlaneScript* plane = root ? root->object().template findInSubtree<PlaneScript>() : nullptr;
        animPlane = plane ? plane->object().template get<Animator>() : nullptr;
    }
    template <class Role>
    static Object* objectOf(const Object* canvas) {
        const Role* role = canvas ? canvas->findInSubtree<Role>() : nullptr;
        return role ? &role->object() : nullptr;
    }
    template <class Role>
    static Button* buttonOf(const Object* canvas) {
        Object* o = objectOf<Role>(canvas);
        return o ? o->get<Button>() : nullptr;
    }

    static void showButtonObject(Object* o, bool on) {
        if (!o) return;
        const float k = on ? 1.0f : 0.0f;
        o->setScale({k, k, k});
        enable(o->get<Button>(), on);
        if (Image* image = o->get<Image>()) image->setEnabled(on);
    }
    // Shown, the zoom-out button stands at scale 1000 (the scenes size its picture for that); hidden, at
    // scale 0 and switched off, so no tap reaches it.
    void showZoomOutButton(bool on) {
        Button* b = ZoomOut5050Btn.get();
        if (!b) return;
        const float scale = on ? 1000.0f : 0.0f;
        b->object().setScale({scale, scale, scale});
        b->setEnabled(on);
    }
    void enableSelection(bool on) {
        for (const Ref<Button>& b : _alphabetsButtons) enable(b.get(), on);
    }
    void setMusicVolume(float volume) {
        if (AudioSource* music = MainAudio.get()) music->setVolume(volume);
    }
    void enableItemSource(Ref<AudioSource> Letterscript::*field, bool on) {
        if (const Letterscript* item = _currentLetter.get()) enable((item->*field).get(), on);
    }

    CueKey key_;
};

}  // namespace ll
