#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "json/JsonValue.h"

#include "content/SceneFileReader.h"
#include "content/SettingsReader.h"
#include "host/SceneBlueprint.h"

// The parts of a scene file, each read in a file of its own: animator controllers
// (SceneAnimators.cpp), clips and asset paths (SceneAssets.cpp), objects and their components
// (SceneObjects.cpp). parseScene (SceneLoader.cpp) reads the top level and calls them.
namespace ll {

// A short description of a JSON value for a message: texts as they are, anything else by its kind
// (never the whole value: it may be large or nested deep).
std::string describeJson(const JsonValue& v);

// Reports each field of `obj` that is not in `known`.
void reportUnknownFields(SceneFileReader& r, const JsonValue& obj, const std::string& place,
                         std::initializer_list<std::string_view> known);

// "controllers": each named controller into r.controllers.
void readControllers(SceneFileReader& r, const JsonValue& v);

// "clips": each named clip into r.clips.
void readClips(SceneFileReader& r, const JsonValue& v);

// "objects", in two passes: collectObjects records every object path and its component types (so
// that components may refer to objects anywhere in the file), buildObjects makes the blueprints.
// buildObjects runs only on objects that collectObjects found sound.
// `place` (the JSON place of `objects`) and `path` (the path of the object that holds them, empty at
// the top) are buffers that each call extends for its objects and gives back as they were.
void collectObjects(SceneFileReader& r, const JsonValue& objects, std::string& place, std::string& path, int depth);
void buildObjects(SceneFileReader& r, const JsonValue& objects, std::string& place, std::string& path,
                  std::vector<ObjectBlueprint>& out);

}  // namespace ll
