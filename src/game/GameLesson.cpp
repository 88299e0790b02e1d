/*
 * Lets a round use any of four lesson controller classes through one interface. findGameLesson
 * looks for each class in turn and wraps the first one found in a template adapter, which forwards
 * to the controller's methods. The controllers need no common base, only the same method names.
 */
#include "game/GameLesson.h"

#include "lesson/ColorsModels.h"
#include "lesson/EnglishAlphaModels.h"
#include "lesson/NumberModels.h"
#include "lesson/ShapesModels.h"

namespace ll {

namespace {

template <class Controller>
class GameLessonOf final : public GameLesson {
public:
    explicit GameLessonOf(Controller& controller) : c_(&controller) {}

    bool flowRunning() const override {
        const Controller* c = c_.get();
        return c && (c->runUpdateSongFlag() || c->runUpdateExampleFlag());
    }
    // Returns a reference, so a member list that stays empty stands in when the Ref gives null.
    const std::vector<Ref<Letterscript>>& items() const override { return c_.get() ? c_->models() : none_; }
    const std::vector<Ref<Button>>& selectionButtons() const override {
        return c_.get() ? c_->alphabetsButtons() : noButtons_;
    }
    void musicDown() override { call(&Controller::MainAudioLow); }
    void musicUp() override { call(&Controller::MainAudioHigh); }
    void playButtonOn() override { call(&Controller::PlayButtonOn); }
    void playButtonOff() override { call(&Controller::PlayButtonOff); }
    void stopButtonOn() override { call(&Controller::StopButtonOn); }
    void stopButtonOff() override { call(&Controller::StopButtonOff); }

private:
    // Looks the controller up anew at each call, so these operations do nothing once the Ref gives
    // null.
    void call(void (Controller::*operation)()) {
        if (Controller* c = c_.get()) (c->*operation)();
    }

    Ref<Controller> c_;
    std::vector<Ref<Letterscript>> none_;
    std::vector<Ref<Button>> noButtons_;
};

template <class Controller>
std::unique_ptr<GameLesson> linkTo(const Object& level) {
    Controller* c = level.findInSubtree<Controller>();
    return c ? std::make_unique<GameLessonOf<Controller>>(*c) : nullptr;
}

}  // namespace

// The order matters only if a level holds controllers of several classes: the first class tried
// wins. Null when none is found.
std::unique_ptr<GameLesson> findGameLesson(const Object& level) {
    if (auto l = linkTo<EnglishAlphaModels>(level)) return l;
    if (auto l = linkTo<NumberModels>(level)) return l;
    if (auto l = linkTo<ShapesModels>(level)) return l;
    return linkTo<ColorsModels>(level);
}

}  // namespace ll
