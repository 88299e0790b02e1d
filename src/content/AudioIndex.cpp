#include "content/AudioIndex.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "host/Diagnostics.h"
#include "content/SceneLoader.h"
#include "host/Trace.h"

namespace ll {

namespace fs = std::filesystem;
using nlohmann::json;

std::string audioIndexText(const AudioIndex& index) {
    std::string out = "{";
    bool first = true;
    for (const auto& [file, e] : index) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += Trace::quoted(file) + ": {\"length\": " + Trace::number(static_cast<float>(e.info().length)) +
               ", \"frames\": " + std::to_string(e.frames) + ", \"sampleRate\": " + std::to_string(e.sampleRate) +
               ", \"channels\": " + std::to_string(e.channels) + "}";
    }
    out += first ? "}\n" : "\n}\n";
    return out;
}

AudioIndex parseAudioIndex(std::string_view text, const std::string& file, std::vector<std::string>& errors) {
    Diagnostics faults(file);
    AudioIndex index;
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        faults.error("/", "the audio index is a JSON object of files");
    } else {
        for (const auto& item : root.items()) {
            const std::string name = item.key();
            const json& v = item.value();
            const std::string place = "/" + name;
            auto integer = [&](const char* key, std::int64_t least) -> std::int64_t {
                auto it = v.is_object() ? v.find(key) : v.end();
                if (!v.is_object() || it == v.end() || !it->is_number_integer() || it->get<std::int64_t>() < least) {
                    faults.error(place + "/" + key, "must be a whole number of at least " + std::to_string(least));
                    return 0;
                }
                return it->get<std::int64_t>();
            };
            AudioIndexEntry e;
            e.frames = integer("frames", 1);
            e.sampleRate = static_cast<int>(integer("sampleRate", 1));
            e.channels = static_cast<int>(integer("channels", 1));
            if (e.frames > 0 && e.sampleRate > 0 && e.channels > 0) index.emplace(name, e);
        }
    }
    for (const std::string& line : faults.lines()) errors.push_back(line);
    return index;
}

AudioFileCache audioCacheFromIndex(const AudioIndex& index) {
    AudioFileCache cache;
    for (const auto& [file, e] : index) cache.emplace(file, e.info());
    return cache;
}

std::vector<std::string> listAudioFiles(const fs::path& contentDir) {
    static constexpr std::string_view kExtensions[] = {".ogg", ".oga", ".opus", ".wav", ".flac", ".mp3"};
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(contentDir / kAudioFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string ext = it->path().extension().string();
        if (std::find(std::begin(kExtensions), std::end(kExtensions), ext) == std::end(kExtensions)) continue;
        files.push_back(fs::relative(it->path(), contentDir, ec).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> staleAudioIndexEntries(const fs::path& contentDir) {
    std::vector<std::string> faults;
    auto text = readTextFile(contentDir / kAudioIndexFile);
    if (!text) return faults;
    const AudioIndex index = parseAudioIndex(*text, std::string(kAudioIndexFile), faults);
    const std::string where = std::string(kAudioIndexFile) + ": ";
    for (const auto& [file, entry] : index) {
        std::string why;
        auto real = readAudioFileInfo(contentDir / file, why);
        if (!real) {
            if (std::error_code ec; !fs::exists(contentDir / file, ec))
                faults.push_back(where + file + ": the file is gone; run audio-index to write the index again");
            continue;  // unreadable here (no audio library): nothing to compare
        }
        const AudioFileInfo indexed = entry.info();
        if (real->length != indexed.length || real->sampleRate != indexed.sampleRate ||
            real->channels != indexed.channels)
            faults.push_back(where + file + ": out of date (the file lasts " + Trace::number(real->length) +
                             " s, the index says " + Trace::number(indexed.length) +
                             " s); run audio-index to write the index again");
    }
    return faults;
}

}  // namespace ll
