#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "content/JsonValue.h"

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
void collectObjects(SceneFileReader& r, const JsonValue& objects, const std::string& place,
                    const std::string& parentPath, int depth);
void buildObjects(SceneFileReader& r, const JsonValue& objects, const std::string& place,
                  const std::string& parentPath, std::vector<ObjectBlueprint>& out);

}  // namespace ll
