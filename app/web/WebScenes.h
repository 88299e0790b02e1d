#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/ComponentRegistry.h"
#include "content/SceneFileReader.h"
#include "host/SceneBlueprint.h"

namespace ll {

// The web's scene registry. The page fetches scene files; this keeps their texts by file and maps
// scene names to files through the bundle's scene table. A load at once parses a text fetched
// before; a load in the background asks the page for a fresh fetch (`fetch(request, file)`) and
// finishes when the page hands the text back through `arrived`.
class WebScenes : public SceneProvider {
public:
    using Fetch = std::function<void(int request, const std::string& file)>;

    WebScenes(const ComponentRegistry& registry, std::filesystem::path contentDir, Fetch fetch)
        : registry_(registry), contentDir_(std::move(contentDir)), fetch_(std::move(fetch)) {}

    // Scene name -> content-relative file, e.g. "Main Menu" -> "scenes/main-menu.json".
    void setSceneFiles(std::map<std::string, std::string, std::less<>> files) { files_ = std::move(files); }
    // Clip lengths from the audio index: the web build cannot read audio files.
    void setAudioCache(AudioFileCache cache) { audio_ = std::move(cache); }

    const std::map<std::string, std::string, std::less<>>& sceneFiles() const { return files_; }
    void addText(const std::string& file, std::string text) { texts_[file] = std::move(text); }
    bool hasText(std::string_view sceneName) const;

    // Completes a background fetch: the text, or nullopt with the reason it failed.
    void arrived(int request, std::optional<std::string> text, const std::string& why = {});
    std::size_t fetchesUnderWay() const { return waiting_.size(); }

    SceneLoad loadNow(std::string_view name) override;
    void loadInBackground(std::string_view name, std::function<void(SceneLoad)> done) override;

private:
    struct Waiting {
        std::string file;
        std::function<void(SceneLoad)> done;
    };
    const std::string* fileOf(std::string_view name, SceneLoad& failure) const;
    SceneLoad parse(const std::string& file, const std::string& text);

    const ComponentRegistry& registry_;
    std::filesystem::path contentDir_;
    Fetch fetch_;
    std::map<std::string, std::string, std::less<>> files_;
    std::map<std::string, std::string, std::less<>> texts_;
    AudioFileCache audio_;
    std::map<int, Waiting> waiting_;
    int nextRequest_ = 1;
};

}  // namespace ll
