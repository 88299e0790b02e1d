#pragma once

#include "host/Component.h"

// The scene roles: classes with no data and no behaviour, whose type marks an object in a scene file
// so that the lesson logic finds it by a lookup. Each names the object it marks.

namespace ll {

// Marks each selection button of a lesson scene.
class AlphabetButton : public ComponentOf<AlphabetButton> {
public:
    static constexpr std::string_view kTypeName = "AlphabetButton";
};

// Marks an object that carries sound; nothing looks it up.
class AudioObjectScript : public ComponentOf<AudioObjectScript> {
public:
    static constexpr std::string_view kTypeName = "AudioObjectScript";
};

// Marks a lesson scene's interface canvas, below which the controller finds its buttons.
class CanvasScript : public ComponentOf<CanvasScript> {
public:
    static constexpr std::string_view kTypeName = "CanvasScript";
};

// Marks the Colors lesson's scene root; nothing looks it up.
class ColorsLevelScript : public ComponentOf<ColorsLevelScript> {
public:
    static constexpr std::string_view kTypeName = "ColorsLevelScript";
};

// Marks the object carrying an example sound.
class ExampleAudio : public ComponentOf<ExampleAudio> {
public:
    static constexpr std::string_view kTypeName = "ExampleAudio";
};

// Marks an example model below a lesson item.
class ExampleModelClass : public ComponentOf<ExampleModelClass> {
public:
    static constexpr std::string_view kTypeName = "ExampleModelClass";
};

// Marks the root of a scene's lookups: lesson controllers, level launchers and the menu canvas search upward for it.
class Level : public ComponentOf<Level> {
public:
    static constexpr std::string_view kTypeName = "Level";
};

// Marks the loading overlay's picture.
class Loadingscript : public ComponentOf<Loadingscript> {
public:
    static constexpr std::string_view kTypeName = "Loadingscript";
};

// Marks the object that holds a lesson's models; nothing looks it up.
class MainModelRootClass : public ComponentOf<MainModelRootClass> {
public:
    static constexpr std::string_view kTypeName = "MainModelRootClass";
};

// Marks a model's picture object; nothing looks it up.
class ModelItem : public ComponentOf<ModelItem> {
public:
    static constexpr std::string_view kTypeName = "ModelItem";
};

// Marks the object carrying a number's own voice.
class NumberAudio : public ComponentOf<NumberAudio> {
public:
    static constexpr std::string_view kTypeName = "NumberAudio";
};

// Marks the Numbers lesson's scene root; nothing looks it up.
class NumbersLevelScript : public ComponentOf<NumbersLevelScript> {
public:
    static constexpr std::string_view kTypeName = "NumbersLevelScript";
};

// Marks the backdrop plane that fades in behind a close-up.
class PlaneScript : public ComponentOf<PlaneScript> {
public:
    static constexpr std::string_view kTypeName = "PlaneScript";
};

// Marks the Play button of a lesson scene.
class PlayButtonScript : public ComponentOf<PlayButtonScript> {
public:
    static constexpr std::string_view kTypeName = "PlayButtonScript";
};

// Marks the object above a lesson controller below which the backdrop plane is found.
class RootScript : public ComponentOf<RootScript> {
public:
    static constexpr std::string_view kTypeName = "RootScript";
};

// Marks an object with a scene song; nothing looks it up.
class SceneSongScript : public ComponentOf<SceneSongScript> {
public:
    static constexpr std::string_view kTypeName = "SceneSongScript";
};

// Marks the Shapes lesson's scene root; nothing looks it up.
class ShapesLevelScript : public ComponentOf<ShapesLevelScript> {
public:
    static constexpr std::string_view kTypeName = "ShapesLevelScript";
};

// Marks the object carrying a lesson item's song.
class SongAudio : public ComponentOf<SongAudio> {
public:
    static constexpr std::string_view kTypeName = "SongAudio";
};

// Marks the Stop button of a lesson scene.
class StopButtonScript : public ComponentOf<StopButtonScript> {
public:
    static constexpr std::string_view kTypeName = "StopButtonScript";
};

// Marks the zoom-out button of a lesson scene.
class ZoomOut5050Script : public ComponentOf<ZoomOut5050Script> {
public:
    static constexpr std::string_view kTypeName = "ZoomOut5050Script";
};

// Marks the loading overlay's animated picture.
class fillscript : public ComponentOf<fillscript> {
public:
    static constexpr std::string_view kTypeName = "fillscript";
};

// Marks the loading overlay canvas of the main menu.
class findcanvas : public ComponentOf<findcanvas> {
public:
    static constexpr std::string_view kTypeName = "findcanvas";
};

}  // namespace ll
