/*
 * Registers the launchers that lead from the menu to a lesson, the way back, the menu's canvas and
 * the parents' button. Launchers whose scene is fixed in their class are plain types, while
 * LessonLauncher gets its scene from the settings through a parser.
 */
#include "registry/NavigationComponents.h"

#include "content/ComponentRegistry.h"
#include "content/SettingsReader.h"
#include "navigation/ABClevel.h"
#include "navigation/LessonLauncher.h"
#include "navigation/MainMenuLevel.h"
#include "navigation/Numbers.h"
#include "navigation/ParentGate.h"
#include "navigation/Shapes.h"
#include "navigation/colors.h"
#include "navigation/maincanvasscript.h"

namespace ll {

namespace {

template <class Launcher>
std::vector<Operation> launcherOperations() {
    return {operation<&Launcher::Play>("Play"), operation<&Launcher::Playback>("Playback")};
}

template <class Launcher>
void addLauncher(ComponentRegistry& registry) {
    registry.addPlain<Launcher>(launcherOperations<Launcher>());
}

// A missing setting, one that is not a text and an empty text all become an empty string, so a
// single test reports all three.
ComponentBlueprint parseLessonLauncher(SettingsReader& s) {
    const JsonValue* value = s.raw("scene");
    std::string scene = value && value->is_string() ? std::string(value->text()) : std::string();
    if (scene.empty())
        s.error("scene", "must name the lesson's scene that the launcher loads (a text that is not empty)");
    return {std::string(LessonLauncher::kTypeName), [scene] { return std::make_unique<LessonLauncher>(scene); }, {}};
}

}  // namespace

void registerNavigationComponents(ComponentRegistry& registry) {
    addLauncher<ABClevel>(registry);
    addLauncher<Numbers>(registry);
    addLauncher<Shapes>(registry);
    addLauncher<colors>(registry);
    // Cannot go through addLauncher, because its constructor needs the scene; it shares
    // launcherOperations so that buttons find the same two names on it.
    registry.add({std::string(LessonLauncher::kTypeName), parseLessonLauncher, launcherOperations<LessonLauncher>()});
    registry.addPlain<MainMenuLevel>({operation<&MainMenuLevel::Play>("Play")});
    registry.addPlain<maincanvasscript>();
    registry.addPlain<ParentGate>();
}

}  // namespace ll
