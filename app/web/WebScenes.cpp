/*
 * Resolves scene names to files and parses their texts, reporting unknown names and failed fetches
 * as errors inside the SceneLoad. A background load parks its callback under a request number
 * until arrived claims it. Texts that arrive replace the stored ones, so later loadNow calls parse
 * the newest.
 */
#include "WebScenes.h"

#include "content/SceneLoader.h"
#include "host/Diagnostics.h"

namespace ll {

// The pointer is into files_, valid until setSceneFiles replaces the table.
const std::string* WebScenes::fileOf(std::string_view name, SceneLoad& failure) const {
    auto it = files_.find(name);
    if (it != files_.end()) return &it->second;
    failure.errors.push_back(oneLine("scenes: " + std::string(name) + ": no scene of that name in this build"));
    return nullptr;
}

bool WebScenes::hasText(std::string_view sceneName) const {
    auto it = files_.find(sceneName);
    return it != files_.end() && texts_.contains(it->second);
}

SceneLoad WebScenes::parse(const std::string& file, const std::string& text) {
    return parseScene(text, file, contentDir_, registry_, &audio_);
}

SceneLoad WebScenes::loadNow(std::string_view name) {
    SceneLoad load;
    const std::string* file = fileOf(name, load);
    if (!file) return load;
    auto text = texts_.find(*file);
    if (text == texts_.end()) {
        load.errors.push_back(*file + ": (file): not fetched yet");
        return load;
    }
    return parse(*file, text->second);
}

void WebScenes::loadInBackground(std::string_view name, std::function<void(SceneLoad)> done) {
    SceneLoad failure;
    const std::string* file = fileOf(name, failure);
    if (!file) {
        done(std::move(failure));
        return;
    }
    const int request = nextRequest_++;
    // Parked before the fetch, so an answer given from inside fetch_ finds its entry.
    waiting_.emplace(request, Waiting{*file, std::move(done)});
    fetch_(request, *file);
}

void WebScenes::arrived(int request, std::optional<std::string> text, const std::string& why) {
    auto it = waiting_.find(request);
    if (it == waiting_.end()) return;
    // Removed before done runs: the callback may start another load, and a repeated answer finds
    // nothing.
    Waiting waiting = std::move(it->second);
    waiting_.erase(it);
    if (!text) {
        SceneLoad failure;
        failure.errors.push_back(
            oneLine(waiting.file + ": (file): cannot be fetched" + (why.empty() ? "" : ": " + why)));
        waiting.done(std::move(failure));
        return;
    }
    // Parsed before the move empties the text, stored even when parsing reports errors.
    SceneLoad load = parse(waiting.file, *text);
    texts_[waiting.file] = std::move(*text);
    waiting.done(std::move(load));
}

}  // namespace ll
