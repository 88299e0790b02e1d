#pragma once

#include <string_view>
#include <vector>

#include "content/LessonTable.h"
#include "host/Button.h"
#include "host/Component.h"
#include "host/Ref.h"
#include "scene/Letterscript.h"

namespace ll {

class Object;

// What a lesson controller is running this frame.
struct LessonRunState {
    bool singAlong = false;         // the sing-along's poll group runs
    bool closeUp = false;           // the close-up's poll group runs
    bool examples = false;          // a number's counting pictures run (the numbers kind)
    int songIterator = 0;           // the item whose turn it is in the sing-along
    int exampleIterator = 0;        // the counting picture shown (the numbers kind)
    int exampleCount = 0;           // the counting pictures of the current number (the numbers kind)
    bool numberVoiceEnded = false;  // the number's voice has reached its end cue (the numbers kind)
    const Letterscript* current = nullptr;
};

// Every lesson controller, whatever its class, as the game, the soak and the bench reach it: its
// kind, its items and their selection buttons, what it runs, and the few operations that a round
// beside it uses. Each controller class is a member of this family (host/Component.h).
class LessonView : public Component {
public:
    virtual LessonKind kind() const = 0;
    virtual LessonRunState runState() const = 0;
    // The item states of its close-up.
    virtual std::string_view zoomInState() const = 0;
    virtual std::string_view zoomOutState() const = 0;
    virtual const std::vector<Ref<Letterscript>>& items() const = 0;
    virtual const std::vector<Ref<Button>>& selectionButtons() const = 0;

    virtual void musicDown() = 0;
    virtual void musicUp() = 0;
    virtual void showPlayButton(bool shown) = 0;
    virtual void showStopButton(bool shown) = 0;

    // The first lesson controller on an active object at or below `from`, depth first; null when none.
    static LessonView* findBelow(const Object& from);
};

}  // namespace ll
