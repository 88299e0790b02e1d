#include "content/ContentScenes.h"

#include <algorithm>

#include "content/AudioIndex.h"
#include "content/ContentFile.h"
#include "content/SceneLoader.h"
#include "content/TextFile.h"
#include "host/Diagnostics.h"
#include "json/StrictJson.h"

namespace ll {

namespace fs = std::filesystem;

namespace {

// How much of a scene file's start the listing reads to find its name.
constexpr std::size_t kSceneNameBytes = 4096;

// A scene file's top-level "scene" name (written first by the generator), read without parsing the
// rest of the file. Nothing when the file is malformed before it, or has no such name.
std::optional<std::string> sceneNameOf(std::string_view text) { return leadingTopLevelText(text, "scene"); }

}  // namespace

ContentScenes::ContentScenes(fs::path contentDir, const ComponentRegistry& registry)
    : contentDir_(std::move(contentDir)), registry_(registry) {
    std::error_code ec;
    const fs::path dir = contentDir_ / "scenes";
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) errors_.push_back(dir.string() + ": (folder): cannot read the scenes folder: " + ec.message());
    std::sort(files.begin(), files.end());
    std::string baseWhy;
    realContentDir_ = realContentFolder(contentDir_, baseWhy);
    const std::optional<fs::path>& base = realContentDir_;
    for (const fs::path& f : files) {
        const std::string label = displayName(f);
        if (!base) {
            errors_.push_back(oneLine(label) + ": (file): " + baseWhy);
            continue;
        }
        // Only the name is needed here, which the generator writes first: the file's start is read,
        // and the rest only if the name is not in it. The whole file is checked when it is loaded.
        std::string why;
        auto text = readFileInside(*base, f, kMaxSceneFileBytes, why, kSceneNameBytes);
        std::optional<std::string> name = text ? sceneNameOf(*text) : std::nullopt;
        if (text && !name && text->size() == kSceneNameBytes) {
            text = readFileInside(*base, f, kMaxSceneFileBytes, why);
            name = text ? sceneNameOf(*text) : std::nullopt;
        }
        if (!text) {
            errors_.push_back(oneLine(label) + ": (file): " + why);
            continue;
        }
        if (!name) {
            files_.emplace(label, f);  // loading it by file name reports its faults
            continue;
        }
        const std::string sceneName = *name;
        auto [it, fresh] = files_.emplace(sceneName, f);
        if (!fresh)
            errors_.push_back(
                oneLine(label + ": /scene: the scene name '" + sceneName + "' is taken by " + displayName(it->second)));
    }
    // Clip lengths come from the folder's audio index, which audio-index writes from the files
    // themselves and `check` compares with them: reading every file's header at each load would
    // cost half a millisecond a file, and a build without an audio library (WebAssembly) cannot.
    // A file the index lacks is read directly.
    std::string why;
    if (auto index = readAudioIndexFile(contentDir_, why)) {
        std::vector<std::string> faults;
        audioCache_ = audioCacheFromIndexText(*index, std::string(kAudioIndexFile), faults);
        errors_.insert(errors_.end(), faults.begin(), faults.end());
    } else if (!why.empty()) {
        errors_.push_back(std::string(kAudioIndexFile) + ": (file): " + why);
    }
}

std::string ContentScenes::displayName(const fs::path& file) const {
    // Lexically: a link is named by where it is, not by where it leads.
    const fs::path rel = file.lexically_relative(contentDir_);
    return rel.empty() ? file.string() : rel.generic_string();
}

std::vector<std::string> ContentScenes::sceneNames() const {
    std::vector<std::string> names;
    for (const auto& [name, file] : files_) names.push_back(name);
    return names;
}

fs::path ContentScenes::fileOf(std::string_view name) const {
    auto it = files_.find(name);
    return it == files_.end() ? fs::path() : it->second;
}

SceneLoad ContentScenes::loadNow(std::string_view name) {
    SceneLoad load;
    auto it = files_.find(name);
    if (it == files_.end()) {
        load.errors.push_back(
            oneLine("scenes: " + std::string(name) + ": no scene of that name in " + contentDir_.string()));
        return load;
    }
    const std::string label = displayName(it->second);
    std::string why;
    // The folder's real path as found when it was listed; the file's own is checked against it.
    auto text = realContentDir_ ? readFileInside(*realContentDir_, it->second, kMaxSceneFileBytes, why)
                                : readContentFile(contentDir_, it->second, kMaxSceneFileBytes, why);
    if (!text) {
        load.errors.push_back(oneLine(label) + ": (file): " + why);
        return load;
    }
    return parseScene(*text, label, contentDir_, registry_, &audioCache_);
}

}  // namespace ll
