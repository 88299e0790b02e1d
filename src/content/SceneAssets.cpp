#include <algorithm>
#include <memory>

#include "content/AudioIndex.h"
#include "content/SceneParts.h"

namespace ll {

namespace fs = std::filesystem;
using nlohmann::json;

std::optional<AudioFileInfo> readAudioFileInfo(const fs::path& path, std::string& why) {
    const std::optional<AudioIndexEntry> entry = readAudioIndexEntry(path, why);
    if (!entry) return std::nullopt;
    return entry->info();
}

namespace {

// resolveAssetPath with the content folder's canonical form given (null when it has none).
std::optional<fs::path> resolveAssetPathIn(const fs::path& contentDir, const fs::path* base, std::string_view relative,
                                           std::string& why) {
    if (std::any_of(relative.begin(), relative.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        why = "asset path " + json(std::string(relative)).dump() + " has a control character in it";
        return std::nullopt;
    }
    const fs::path rel(relative);
    if (relative.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
        why = "asset path '" + std::string(relative) + "' must be relative to the content folder";
        return std::nullopt;
    }
    for (const auto& part : rel.lexically_normal())
        if (part == "..") {
            why = "asset path '" + std::string(relative) + "' leaves the content folder";
            return std::nullopt;
        }
    std::error_code ec;
    const fs::path full = base ? fs::weakly_canonical(contentDir / rel, ec) : fs::path();
    if (!base || ec) {
        why = "asset '" + std::string(relative) + "' cannot be resolved";
        return std::nullopt;
    }
    auto [b, f] = std::mismatch(base->begin(), base->end(), full.begin(), full.end());
    if (b != base->end()) {
        why = "asset path '" + std::string(relative) + "' leads outside the content folder";
        return std::nullopt;
    }
    if (!fs::is_regular_file(full, ec)) {
        why = "asset '" + std::string(relative) + "' does not exist";
        return std::nullopt;
    }
    return full;
}

}  // namespace

std::optional<fs::path> resolveAssetPath(const fs::path& contentDir, std::string_view relative, std::string& why) {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(contentDir, ec);
    return resolveAssetPathIn(contentDir, ec ? nullptr : &base, relative, why);
}

std::optional<fs::path> SceneFileReader::asset(std::string_view relative, std::string& why) {
    if (!canonicalContentDir_) {
        std::error_code ec;
        canonicalContentDir_ = fs::weakly_canonical(contentDir, ec);
        if (ec) canonicalContentDir_ = fs::path();
    }
    auto it = assets_.find(relative);
    if (it == assets_.end()) {
        ResolvedAsset resolved;
        const fs::path* base = canonicalContentDir_->empty() ? nullptr : &*canonicalContentDir_;
        resolved.path = resolveAssetPathIn(contentDir, base, relative, resolved.why);
        it = assets_.emplace(std::string(relative), std::move(resolved)).first;
    }
    if (!it->second.path) why = it->second.why;
    return it->second.path;
}

namespace {

void readClip(SceneFileReader& r, const std::string& name, const json& v, const std::string& place) {
    if (!v.is_object()) {
        r.faults.error(place, "a clip is {\"file\": PATH} or {\"length\": SECONDS}");
        return;
    }
    reportUnknownFields(r, v, place, {"file", "length"});
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    auto file = v.find("file");
    auto length = v.find("length");
    if ((file == v.end()) == (length == v.end())) {
        r.faults.error(place, "a clip has either a \"file\" or a \"length\" (a silent clip), not both");
        return;
    }
    if (length != v.end()) {
        if (!isPositiveFloat(*length)) {
            r.faults.error(place + "/length", "a clip's length is a number of seconds above 0");
            return;
        }
        clip->length = length->get<double>();
        r.clips[name] = std::move(clip);
        return;
    }
    if (!file->is_string()) {
        r.faults.error(place + "/file", "must be a path inside the content folder");
        return;
    }
    const std::string rel = file->get<std::string>();
    std::string why;
    auto path = r.asset(rel, why);
    if (!path) {
        r.faults.error(place + "/file", why);
        return;
    }
    clip->file = rel;
    AudioFileInfo info;
    if (auto cached = r.audioCache ? r.audioCache->find(rel) : AudioFileCache::iterator{};
        r.audioCache && cached != r.audioCache->end()) {
        info = cached->second;
    } else {
        std::string fault;
        auto read = readAudioFileInfo(*path, fault);
        if (!read) {
            r.faults.error(place + "/file", "cannot read audio '" + rel + "': " + fault);
            return;
        }
        info = *read;
        if (r.audioCache) r.audioCache->emplace(rel, info);
    }
    clip->length = info.length;
    clip->sampleRate = info.sampleRate;
    clip->channels = info.channels;
    r.clips[name] = std::move(clip);
}

}  // namespace

void readClips(SceneFileReader& r, const json& v) {
    if (!v.is_object()) {
        r.faults.error("/clips", "must be an object of named clips");
        return;
    }
    for (const auto& [name, c] : v.items()) readClip(r, name, c, "/clips/" + name);
}

}  // namespace ll
