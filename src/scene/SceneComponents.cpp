/*
 * Tells the component registry about the marker types of a scene, one call for each, so that a
 * role named in a scene file has a class behind it.
 */
#include "scene/SceneComponents.h"

#include "content/ComponentRegistry.h"
#include "scene/Level.h"
#include "scene/CanvasScript.h"
#include "scene/ZoomOut5050Script.h"
#include "scene/PlayButtonScript.h"
#include "scene/StopButtonScript.h"
#include "scene/AlphabetButton.h"
#include "scene/RootScript.h"
#include "scene/PlaneScript.h"
#include "scene/ExampleModelClass.h"
#include "scene/ExampleAudio.h"
#include "scene/SongAudio.h"
#include "scene/NumberAudio.h"
#include "scene/findcanvas.h"
#include "scene/Loadingscript.h"
#include "scene/fillscript.h"
#include "scene/AudioObjectScript.h"
#include "scene/ColorsLevelScript.h"
#include "scene/MainModelRootClass.h"
#include "scene/ModelItem.h"
#include "scene/NumbersLevelScript.h"
#include "scene/SceneSongScript.h"
#include "scene/ShapesLevelScript.h"

namespace ll {

// A new role needs its header above and a line here as well as its class. Letterscript is not in
// this list: it has fields a scene file may preset and a Start of its own, so it is no plain
// marker.
void registerSceneComponents(ComponentRegistry& registry) {
    // Roles: no data and no behaviour; code finds their objects by type.
    registry.addPlain<Level>();
    registry.addPlain<CanvasScript>();
    registry.addPlain<ZoomOut5050Script>();
    registry.addPlain<PlayButtonScript>();
    registry.addPlain<StopButtonScript>();
    registry.addPlain<AlphabetButton>();
    registry.addPlain<RootScript>();
    registry.addPlain<PlaneScript>();
    registry.addPlain<ExampleModelClass>();
    registry.addPlain<ExampleAudio>();
    registry.addPlain<SongAudio>();
    registry.addPlain<NumberAudio>();
    registry.addPlain<findcanvas>();
    registry.addPlain<Loadingscript>();
    registry.addPlain<fillscript>();
    // From here down the roles are ones that no lookup asks for; they are registered like the
    // others because scene objects may still carry them.
    registry.addPlain<AudioObjectScript>();
    registry.addPlain<ColorsLevelScript>();
    registry.addPlain<MainModelRootClass>();
    registry.addPlain<ModelItem>();
    registry.addPlain<NumbersLevelScript>();
    registry.addPlain<SceneSongScript>();
    registry.addPlain<ShapesLevelScript>();
}

}  // namespace ll
