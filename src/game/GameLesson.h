#pragma once

#include <memory>
#include <vector>

#include "host/Button.h"
#include "host/Ref.h"
#include "scene/Letterscript.h"

namespace ll {

class Object;

// What a round of the game uses of the lesson controller it runs beside: the items and their
// selection buttons, whether a close-up or the sing-along runs, and the controller's own elementary
// operations for the music and the Play and Stop buttons.
class GameLesson {
public:
    virtual ~GameLesson() = default;

    virtual bool flowRunning() const = 0;
    virtual const std::vector<Ref<Letterscript>>& items() const = 0;
    virtual const std::vector<Ref<Button>>& selectionButtons() const = 0;
    virtual void musicDown() = 0;
    virtual void musicUp() = 0;
    virtual void playButtonOn() = 0;
    virtual void playButtonOff() = 0;
    virtual void stopButtonOn() = 0;
    virtual void stopButtonOff() = 0;
};

// The lesson controller of the level that `level` belongs to (any of the four), or null.
std::unique_ptr<GameLesson> findGameLesson(const Object& level);

}  // namespace ll
