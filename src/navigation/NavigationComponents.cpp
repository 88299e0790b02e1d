/*
 * Enters the navigation components into the registry, with the named operations that some of them
 * offer.
 */
#include "navigation/NavigationComponents.h"

#include "content/ComponentRegistry.h"
#include "navigation/ABClevel.h"
#include "navigation/MainMenuLevel.h"
#include "navigation/Numbers.h"
#include "navigation/ParentGate.h"
#include "navigation/Shapes.h"
#include "navigation/colors.h"
#include "navigation/maincanvasscript.h"

namespace ll {

namespace {

template <class Launcher>
void addLauncher(ComponentRegistry& registry) {
    // These names are matched as text elsewhere: the menu's scene check accepts a lesson button
    // only if its operation is called "Play", so a rename has to reach both places.
    registry.addPlain<Launcher>({operation<&Launcher::Play>("Play"), operation<&Launcher::Playback>("Playback")});
}

}  // namespace

void registerNavigationComponents(ComponentRegistry& registry) {
    addLauncher<ABClevel>(registry);
    addLauncher<Numbers>(registry);
    addLauncher<Shapes>(registry);
    addLauncher<colors>(registry);
    registry.addPlain<MainMenuLevel>({operation<&MainMenuLevel::Play>("Play")});
    registry.addPlain<maincanvasscript>();
    registry.addPlain<ParentGate>();
}

}  // namespace ll
