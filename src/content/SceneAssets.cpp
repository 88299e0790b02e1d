#include <algorithm>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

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

bool isInside(const fs::path& base, const fs::path& full) {
    return std::mismatch(base.begin(), base.end(), full.begin(), full.end()).first == base.end();
}

std::string outside(std::string_view relative) {
    return "asset path '" + std::string(relative) + "' leads outside the content folder";
}

std::string missing(std::string_view relative) { return "asset '" + std::string(relative) + "' does not exist"; }

}  // namespace

namespace {

// The lexical checks of an asset path, on its text: a plain relative path that does not climb out,
// in normal form (as std::filesystem's lexically_normal gives it), split into its folder and its
// file name.
struct AssetParts {
    // Views of the path itself when it was in normal form already, else of the texts kept here.
    std::string_view folder() const { return owned ? folderText : folderView; }  // "" for the content folder
    std::string_view file() const { return owned ? fileText : fileView; }        // "" after a final separator

    bool owned = false;
    std::string_view folderView, fileView;
    std::string folderText, fileText;
};

// Whether a path is in normal form already: no empty, "." or ".." part, no separator at the end.
bool isNormalRelative(std::string_view relative) {
    for (std::size_t from = 0; from <= relative.size();) {
        const std::size_t slash = std::min(relative.find('/', from), relative.size());
        const std::string_view part = relative.substr(from, slash - from);
        if (part.empty() || part == "." || part == "..") return false;
        from = slash + 1;
    }
    return true;
}

std::optional<AssetParts> splitPlainRelative(std::string_view relative, std::string& why) {
    if (std::any_of(relative.begin(), relative.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        why = "asset path " + quoteForMessage(relative) + " has a control character in it";
        return std::nullopt;
    }
    if (relative.empty() || relative.front() == '/') {
        why = "asset path '" + std::string(relative) + "' must be relative to the content folder";
        return std::nullopt;
    }
    AssetParts out;
    if (isNormalRelative(relative)) {
        const std::size_t slash = relative.rfind('/');
        out.folderView = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
        out.fileView = relative.substr(slash == std::string_view::npos ? 0 : slash + 1);
        return out;
    }
    // Normal form: no empty or "." parts, and a part followed by ".." taken out with it. A path
    // that ends in a separator, a "." or a ".." that took a part out names no file.
    std::vector<std::string_view> parts;
    bool endsInSeparator = false;
    for (std::size_t from = 0; from <= relative.size();) {
        const std::size_t slash = std::min(relative.find('/', from), relative.size());
        const std::string_view part = relative.substr(from, slash - from);
        from = slash + 1;
        endsInSeparator = part.empty() || part == ".";
        if (part.empty() || part == ".") continue;
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
            endsInSeparator = true;
            continue;
        }
        parts.push_back(part);
    }
    if (std::find(parts.begin(), parts.end(), "..") != parts.end()) {
        why = "asset path '" + std::string(relative) + "' leaves the content folder";
        return std::nullopt;
    }
    out.owned = true;
    if (parts.empty()) {
        out.fileText = ".";  // the content folder itself, which is no file
        return out;
    }
    if (!endsInSeparator) {
        out.fileText = parts.back();
        parts.pop_back();
    }
    for (const std::string_view part : parts) {
        if (!out.folderText.empty()) out.folderText += '/';
        out.folderText += part;
    }
    return out;
}

// The entries of a folder with their types as the listing gives them (a link as a link), sorted
// by name; nothing when it cannot be listed.
std::vector<std::pair<std::string, fs::file_type>> listFolder(const fs::path& folder) {
    std::vector<std::pair<std::string, fs::file_type>> entries;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return entries;
    while (const dirent* e = readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        fs::file_type type = fs::file_type::unknown;
        unsigned char kind = e->d_type;
        if (kind == DT_UNKNOWN) {
            // Some file systems leave the type out of the listing: ask for this one.
            struct stat st {};
            if (lstat((folder / e->d_name).c_str(), &st) == 0)
                kind = S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (kind == DT_LNK)
            type = fs::file_type::symlink;
        else if (kind == DT_REG)
            type = fs::file_type::regular;
        entries.emplace_back(name, type);
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The real path of a folder of the content, given the content folder's own: its parts are looked at
// one by one, and only a path through a link (or one that does not exist) is resolved in full.
fs::path realFolder(const fs::path& realContentDir, const fs::path& contentDir, std::string_view relative,
                    std::error_code& ec) {
    std::string path = realContentDir.native();
    for (std::size_t from = 0; from < relative.size();) {
        const std::size_t slash = std::min(relative.find('/', from), relative.size());
        path += '/';
        path.append(relative, from, slash - from);
        from = slash + 1;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
            return fs::weakly_canonical(contentDir / relative, ec);
    }
    return path;
}

}  // namespace

std::optional<fs::path> resolveAssetPath(const fs::path& contentDir, std::string_view relative, std::string& why) {
    const std::optional<AssetParts> parts = splitPlainRelative(relative, why);
    if (!parts) return std::nullopt;
    std::error_code ec, ec2;
    const fs::path base = fs::weakly_canonical(contentDir, ec);
    const fs::path full = fs::weakly_canonical(contentDir / parts->folder() / parts->file(), ec2);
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

const SceneFileReader::Folder& SceneFileReader::folder(std::string_view relative) {
    auto it = folders_.find(relative);
    if (it != folders_.end()) return it->second;
    Folder f;
    std::error_code ec;
    if (!canonicalContentDir_) {
        canonicalContentDir_ = fs::weakly_canonical(contentDir, ec);
        if (ec) canonicalContentDir_ = fs::path();
    }
    f.real = canonicalContentDir_->empty() ? fs::path() : realFolder(*canonicalContentDir_, contentDir, relative, ec);
    f.inside = !ec && !canonicalContentDir_->empty() && isInside(*canonicalContentDir_, f.real);
    if (f.inside) f.entries = listFolder(f.real);
    return folders_.emplace(relative, std::move(f)).first->second;
}

const std::string* SceneFileReader::asset(std::string_view relative, std::string& why) {
    auto it = assets_.find(relative);
    if (it == assets_.end()) {
        ResolvedAsset resolved;
        resolved.found = resolveInFolder(relative, resolved.path, resolved.why);
        it = assets_.emplace(std::string(relative), std::move(resolved)).first;
    }
    if (!it->second.found) {
        why = it->second.why;
        return nullptr;
    }
    return &it->second.path;
}

std::vector<std::string> SceneFileReader::resolvedAssets() const {
    std::vector<std::string> out;
    for (const auto& [relative, resolved] : assets_)
        if (resolved.found) out.push_back(relative);
    return out;
}

bool SceneFileReader::resolveInFolder(std::string_view relative, std::string& real, std::string& why) {
    const std::optional<AssetParts> parts = splitPlainRelative(relative, why);
    if (!parts) return false;
    const Folder& f = folder(parts->folder());
    if (!f.inside) {
        std::error_code ec;
        why = fs::exists(contentDir / parts->folder(), ec) ? outside(relative) : missing(relative);
        return false;
    }
    const auto entry = std::lower_bound(f.entries.begin(), f.entries.end(), parts->file(),
                                        [](const auto& e, std::string_view name) { return e.first < name; });
    if (entry == f.entries.end() || entry->first != parts->file()) {
        why = missing(relative);
        return false;
    }
    if (entry->second == fs::file_type::regular) {
        real = f.real.native();
        real += '/';
        real += entry->first;
        return true;
    }
    if (entry->second != fs::file_type::symlink) {
        why = missing(relative);
        return false;
    }
    // A link: where it really leads must be inside too, and a regular file.
    std::error_code ec;
    const fs::path target = fs::canonical(f.real / entry->first, ec);
    if (ec || !fs::is_regular_file(target, ec)) {
        why = missing(relative);
        return false;
    }
    if (!isInside(*canonicalContentDir_, target)) {
        why = outside(relative);
        return false;
    }
    real = target.native();
    return true;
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
    const std::string* path = r.asset(rel, why);
    if (!path) {
        r.faults.error(place + "/file", why);
        return;
    }
    clip->file = rel;
    AudioFileInfo info;
    if (const auto cached = r.audioCache ? r.audioCache->find(rel) : std::nullopt) {
        info = *cached;
    } else {
        std::string fault;
        auto read = readAudioFileInfo(*path, fault);
        if (!read) {
            r.faults.error(place + "/file", "cannot read audio '" + rel + "': " + fault);
            return;
        }
        info = *read;
        if (r.audioCache) r.audioCache->add(rel, info);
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
