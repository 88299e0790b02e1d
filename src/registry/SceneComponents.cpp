/*
 * Registers the role components that mark objects in a scene, the lesson item and the background
 * audio. The item is the one type here with a parser, because its references can name other
 * objects. They are handled in two steps: parsing keeps the paths, and a link function later looks
 * them up in the scene's index and fills the members.
 */
#include "registry/SceneComponents.h"

#include "content/ComponentRegistry.h"
#include "content/SettingsReader.h"
#include "host/Object.h"
#include "scene/BGAudio.h"
#include "scene/Letterscript.h"
#include "scene/Roles.h"

namespace ll {

namespace {

// The lesson item: its three references may be preset as object paths.
ComponentBlueprint parseLetterscript(SettingsReader& s) {
    // An empty optional means that the setting was left out, and the matching member then stays as
    // the constructor made it. The keys are spelled like the members, and scenes have to use that
    // spelling.
    std::optional<std::string> example, sound, song;
    if (s.has("animExapmle")) example = s.componentRef("animExapmle", "Animator");
    if (s.has("ExampleAudio")) sound = s.componentRef("ExampleAudio", "AudioSource");
    if (s.has("SongAudio")) song = s.componentRef("SongAudio", "AudioSource");
    ComponentBlueprint bp{"Letterscript", [] { return std::make_unique<Letterscript>(); }, {}};
    // An item without presets gets no link function. The paths are captured by value because these
    // locals are gone when it runs.
    if (example || sound || song)
        bp.link = [example, sound, song](Component& c, const SceneIndex& index) {
            // The cast holds because this blueprint's own factory builds a Letterscript.
            auto& item = static_cast<Letterscript&>(c);
            if (example) item.animExapmle = index.find(*example)->get<Animator>();
            if (sound) item.ExampleAudio = index.find(*sound)->get<AudioSource>();
            if (song) item.SongAudio = index.find(*song)->get<AudioSource>();
        };
    return bp;
}

}  // namespace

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
    registry.addPlain<AudioObjectScript>();
    registry.addPlain<ColorsLevelScript>();
    registry.addPlain<MainModelRootClass>();
    registry.addPlain<ModelItem>();
    registry.addPlain<NumbersLevelScript>();
    registry.addPlain<SceneSongScript>();
    registry.addPlain<ShapesLevelScript>();

    registry.add({"Letterscript", parseLetterscript, {}});
    registry.addPlain<BGAudio>();
}

}  // namespace ll
