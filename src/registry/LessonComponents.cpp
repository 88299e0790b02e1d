/*
 * Registers the lesson controllers, each with a list of named operations. The shared part of the
 * list comes from one template, and the numbers controllers add three entries of their own before
 * the whole is handed to the registry. The templates take the addresses of the controller's
 * members, so a class that lacks one of them fails to compile here rather than when a button is
 * pressed.
 */
#include "registry/LessonComponents.h"

#include "content/ComponentRegistry.h"
#include "lesson/AlphabetLesson.h"
#include "lesson/ColorsModels.h"
#include "lesson/EnglishAlphaModels.h"
#include "lesson/MiddleZoomLesson.h"
#include "lesson/NumberModels.h"
#include "lesson/NumbersLesson.h"
#include "lesson/ShapesModels.h"

namespace ll {

namespace {

// The operations every controller offers a button: the close-up's entry points and the sing-along's.
template <class Controller>
std::vector<Operation> lessonOperations() {
    // The texts are the names under which the operations are registered, so renaming a method
    // leaves them as they are. An item without a Letterscript makes ZoomInL do nothing.
    return {
        objectOperation<Controller>("ZoomInL",
                                    [](Controller& c, Object& item) {
                                        // The checker refuses a selection button whose argument is no item.
                                        if (Letterscript* l = item.get<Letterscript>()) c.ZoomInL(l);
                                    }),
        operation<&Controller::ZoomOutL>("ZoomOutL"),
        operation<&Controller::SongAudioPlay>("SongAudioPlay"),
        operation<&Controller::SongAudioStop>("SongAudioStop"),
    };
}

// The extra operations follow the shared ones; nothing here looks for a name that occurs in both.
template <class Controller>
void addController(ComponentRegistry& registry, std::vector<Operation> extra = {}) {
    std::vector<Operation> operations = lessonOperations<Controller>();
    for (Operation& op : extra) operations.push_back(std::move(op));
    registry.addPlain<Controller>(std::move(operations));
}

// The numbers kind offers three more operations to a button.
template <class Controller>
void addNumbers(ComponentRegistry& registry) {
    addController<Controller>(registry, {operation<&Controller::ExampleAudioOff>("ExampleAudioOff"),
                                         operation<&Controller::StartExampleFadeInAll>("StartExampleFadeInAll"),
                                         operation<&Controller::ExampleAudioStop>("ExampleAudioStop")});
}

}  // namespace

void registerLessonComponents(ComponentRegistry& registry) {
    addController<EnglishAlphaModels>(registry);
    addController<AlphabetLesson>(registry);
    addNumbers<NumberModels>(registry);
    addNumbers<NumbersLesson>(registry);
    addController<ShapesModels>(registry);
    addController<ColorsModels>(registry);
    addController<MiddleZoomLesson>(registry);
}

}  // namespace ll
