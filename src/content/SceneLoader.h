#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "content/ComponentRegistry.h"
#include "content/ContentScenes.h"
#include "content/SceneFileReader.h"
#include "content/TextFile.h"
#include "host/SceneBlueprint.h"

namespace ll {

// Parses one scene file's text into a blueprint. `file` names it in messages; `contentDir` is the
// folder that every asset path must stay inside. Faults come back as "FILE: PLACE: what is wrong".
SceneLoad parseScene(std::string_view text, const std::string& file, const std::filesystem::path& contentDir,
                     const ComponentRegistry& registry, AudioFileCache* audioCache = nullptr);

}  // namespace ll
