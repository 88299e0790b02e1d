#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/AudioFileCache.h"
#include "content/ComponentRegistry.h"
#include "host/Diagnostics.h"

namespace ll {

// The state of reading one scene file: what the file declares (controllers, clips, object paths
// and the component types on each) and the faults found so far.
class SceneFileReader {
public:
    SceneFileReader(const std::string& file, const std::filesystem::path& contentDir, const ComponentRegistry& registry,
                    AudioFileCache* audioCache)
        : faults(file), contentDir(contentDir), registry(registry), audioCache(audioCache) {}

    Diagnostics faults;
    const std::filesystem::path& contentDir;
    const ComponentRegistry& registry;
    AudioFileCache* audioCache;

    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
    struct ObjectInfo {
        int count = 0;
        std::vector<std::string_view> componentTypes;  // views into the file's document, while it is read
    };
    std::map<std::string, ObjectInfo, std::less<>> objects;

    // The object at a path, or a message saying why there is none (missing, or ambiguous).
    const ObjectInfo* object(std::string_view path, std::string& why) const;

    // An asset path resolved as resolveAssetPath does it, each path once per file and each folder
    // listed once per file: a scene names many files of a few folders, and asking the file system
    // about each costs more than the rest of the load. Gives the file's real path (valid while
    // this reader lives), or null and why not.
    const std::string* asset(std::string_view relative, std::string& why);
    // Every asset path asked for that resolved, in order of the paths.
    std::vector<std::string> resolvedAssets() const;

private:
    struct ResolvedAsset {
        bool found = false;
        std::string path;
        std::string why;
    };
    // A folder of the content: its real path, whether that is inside the content folder, and its
    // entries with their types (a link as a link), by name.
    struct Folder {
        bool inside = false;
        std::filesystem::path real;
        std::vector<std::pair<std::string, std::filesystem::file_type>> entries;
    };
    const Folder& folder(std::string_view relative);
    bool resolveInFolder(std::string_view relative, std::string& real, std::string& why);

    std::map<std::string, ResolvedAsset, std::less<>> assets_;
    std::map<std::string, Folder, std::less<>> folders_;
    std::optional<std::filesystem::path> canonicalContentDir_;
};

// Reads an audio file's length and format (with libsndfile where the build has it).
std::optional<AudioFileInfo> readAudioFileInfo(const std::filesystem::path& path, std::string& why);

// A content-relative asset path made absolute, or a message when it is not a plain relative path
// inside the content folder (absolute, "..", or leading elsewhere through a link).
std::optional<std::filesystem::path> resolveAssetPath(const std::filesystem::path& contentDir,
                                                      std::string_view relative, std::string& why);

}  // namespace ll
