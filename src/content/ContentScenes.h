#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/ComponentRegistry.h"
#include "content/SceneFileReader.h"
#include "host/SceneBlueprint.h"

namespace ll {

// The scenes of a content folder: every scenes/*.json by the name it declares. Loads read the file
// each time, so an author's edit shows at the next load.
class ContentScenes : public SceneProvider {
public:
    ContentScenes(std::filesystem::path contentDir, const ComponentRegistry& registry);

    // Faults of the folder itself (unreadable files, two scenes with one name).
    const std::vector<std::string>& errors() const { return errors_; }
    std::vector<std::string> sceneNames() const;
    const std::filesystem::path& contentDir() const { return contentDir_; }
    // The file of a scene, or empty.
    std::filesystem::path fileOf(std::string_view name) const;

    SceneLoad loadNow(std::string_view name) override;

private:
    std::string displayName(const std::filesystem::path& file) const;

    std::filesystem::path contentDir_;
    std::optional<std::filesystem::path> realContentDir_;
    const ComponentRegistry& registry_;
    std::map<std::string, std::filesystem::path, std::less<>> files_;
    std::vector<std::string> errors_;
    AudioFileCache audioCache_;
};

}  // namespace ll
