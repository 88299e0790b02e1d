#include <algorithm>
#include <memory>

#include "content/AudioIndex.h"
#include "content/SceneParts.h"

namespace ll {

namespace fs = std::filesystem;

std::optional<AudioFileInfo> readAudioFileInfo(const fs::path& path, std::string& why) {
    const std::optional<AudioIndexEntry> entry = readAudioIndexEntry(path, why);
    if (!entry) return std::nullopt;
    return entry->info();
}

namespace {

// The lexical half of an asset path's checks: a plain relative path that does not climb out. Gives
// the path in normal form.
std::optional<fs::path> plainRelativePath(std::string_view relative, std::string& why) {
    if (std::any_of(relative.begin(), relative.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        why = "asset path " + quoteForMessage(relative) + " has a control character in it";
        return std::nullopt;
    }
    const fs::path rel(relative);
    if (relative.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
        why = "asset path '" + std::string(relative) + "' must be relative to the content folder";
        return std::nullopt;
    }
    fs::path normal = rel.lexically_normal();
    for (const auto& part : normal)
        if (part == "..") {
            why = "asset path '" + std::string(relative) + "' leaves the content folder";
            return std::nullopt;
        }
    return normal;
}

bool isInside(const fs::path& base, const fs::path& full) {
    return std::mismatch(base.begin(), base.end(), full.begin(), full.end()).first == base.end();
}

std::string outside(std::string_view relative) {
    return "asset path '" + std::string(relative) + "' leads outside the content folder";
}

std::string missing(std::string_view relative) { return "asset '" + std::string(relative) + "' does not exist"; }

}  // namespace

std::optional<fs::path> resolveAssetPath(const fs::path& contentDir, std::string_view relative, std::string& why) {
    const std::optional<fs::path> rel = plainRelativePath(relative, why);
    if (!rel) return std::nullopt;
    std::error_code ec, ec2;
    const fs::path base = fs::weakly_canonical(contentDir, ec);
    const fs::path full = fs::weakly_canonical(contentDir / *rel, ec2);
    if (ec || ec2) {
        why = "asset '" + std::string(relative) + "' cannot be resolved";
        return std::nullopt;
    }
    if (!isInside(base, full)) {
        why = outside(relative);
        return std::nullopt;
    }
    if (!fs::is_regular_file(full, ec)) {
        why = missing(relative);
        return std::nullopt;
    }
    return full;
}

const SceneFileReader::Folder& SceneFileReader::folder(const fs::path& relative) {
    auto it = folders_.find(relative.generic_string());
    if (it != folders_.end()) return it->second;
    Folder f;
    std::error_code ec;
    if (!canonicalContentDir_) {
        canonicalContentDir_ = fs::weakly_canonical(contentDir, ec);
        if (ec) canonicalContentDir_ = fs::path();
    }
    f.real = fs::weakly_canonical(contentDir / relative, ec);
    f.inside = !ec && !canonicalContentDir_->empty() && isInside(*canonicalContentDir_, f.real);
    if (f.inside) {
        // The entries' types come with the listing itself: no call per file.
        for (fs::directory_iterator d(f.real, ec), end; !ec && d != end; d.increment(ec)) {
            // is_symlink and is_regular_file read the type the listing gave (symlink_status would
            // ask again for every file); anything else is neither, which is all that matters.
            std::error_code typeError;
            const fs::file_type type = d->is_symlink(typeError)        ? fs::file_type::symlink
                                       : d->is_regular_file(typeError) ? fs::file_type::regular
                                                                       : fs::file_type::unknown;
            f.entries.emplace(d->path().filename().string(), type);
        }
    }
    return folders_.emplace(relative.generic_string(), std::move(f)).first->second;
}

std::optional<fs::path> SceneFileReader::asset(std::string_view relative, std::string& why) {
    auto it = assets_.find(relative);
    if (it == assets_.end()) {
        ResolvedAsset resolved;
        resolved.path = resolveInFolder(relative, resolved.why);
        it = assets_.emplace(std::string(relative), std::move(resolved)).first;
    }
    if (!it->second.path) why = it->second.why;
    return it->second.path;
}

std::vector<std::string> SceneFileReader::resolvedAssets() const {
    std::vector<std::string> out;
    for (const auto& [relative, resolved] : assets_)
        if (resolved.path) out.push_back(relative);
    return out;
}

std::optional<fs::path> SceneFileReader::resolveInFolder(std::string_view relative, std::string& why) {
    const std::optional<fs::path> rel = plainRelativePath(relative, why);
    if (!rel) return std::nullopt;
    const Folder& f = folder(rel->parent_path());
    if (!f.inside) {
        std::error_code ec;
        why = fs::exists(contentDir / rel->parent_path(), ec) ? outside(relative) : missing(relative);
        return std::nullopt;
    }
    auto entry = f.entries.find(rel->filename().string());
    if (entry == f.entries.end()) {
        why = missing(relative);
        return std::nullopt;
    }
    if (entry->second == fs::file_type::regular) return f.real / entry->first;
    if (entry->second != fs::file_type::symlink) {
        why = missing(relative);
        return std::nullopt;
    }
    // A link: where it really leads must be inside too, and a regular file.
    std::error_code ec;
    const fs::path real = fs::canonical(f.real / entry->first, ec);
    if (ec || !fs::is_regular_file(real, ec)) {
        why = missing(relative);
        return std::nullopt;
    }
    if (!isInside(*canonicalContentDir_, real)) {
        why = outside(relative);
        return std::nullopt;
    }
    return real;
}

namespace {

void readClip(SceneFileReader& r, const std::string& name, const JsonValue& v, const std::string& place) {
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

void readClips(SceneFileReader& r, const JsonValue& v) {
    if (!v.is_object()) {
        r.faults.error("/clips", "must be an object of named clips");
        return;
    }
    for (const auto& [key, c] : v.items()) {
        const std::string name(key);
        readClip(r, name, c, "/clips/" + name);
    }
}

}  // namespace ll
