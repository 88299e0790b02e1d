/*
 * Measures sound files, writes their lengths and formats as a JSON index and reads that index back
 * with checks, so that a clip's length can be known without opening the sound. One reader walks
 * the index text and hands each good entry to a callback, so the map of entries and the loader's
 * cache are filled under the same rules. A fault in one entry is gathered as a line and does not
 * stop the others, while a file that cannot be read gives an empty result and a reason. The
 * comparison with the sound files reads the index through the same functions, then measures the
 * listed files again.
 */
#include "content/AudioIndex.h"

#include <unistd.h>

#include <algorithm>
#include <functional>

#include "json/JsonValue.h"

#include "content/ContentFile.h"
#include "content/SceneLoader.h"
#include "content/SoundFileLibrary.h"
#include "host/Diagnostics.h"
#include "host/Trace.h"
#include "json/StrictJson.h"

namespace ll {

namespace fs = std::filesystem;

std::optional<AudioIndexEntry> readAudioIndexEntry(const fs::path& path, std::string& why) {
#if LL_HAVE_SNDFILE
    const SoundFileLibrary* sndfile = soundFileLibrary();
    if (!sndfile) {
        why = "libsndfile cannot be loaded";
        return std::nullopt;
    }
    // Opened by the content files' rule first: a FIFO or a device named as a sound would make the
    // library wait for it, or read it without end.
    const std::optional<RegularFile> file = openRegularFile(path, why);
    if (!file) return std::nullopt;
    SF_INFO sf{};
    // SF_FALSE leaves the descriptor with this function, so it is closed below whether or not the
    // library accepted the file. The library's reason is asked for right after the failed open:
    // with no handle to ask about, it tells of the latest failure.
    SNDFILE* snd = sndfile->openFd(file->fd, SFM_READ, &sf, SF_FALSE);
    if (!snd) why = sndfile->strerror(nullptr);
    if (snd) sndfile->close(snd);
    ::close(file->fd);
    if (!snd) return std::nullopt;
    // This count is the library's mark for an unknown length. It is above zero, so the test below
    // would let it through.
    if (sf.frames == SF_COUNT_MAX) {
        why = "its length is unknown (the file is cut short or damaged)";
        return std::nullopt;
    }
    // The rate must be above zero as AudioIndexEntry::info() divides by it.
    if (sf.samplerate <= 0 || sf.frames <= 0 || sf.channels <= 0) {
        why = "it holds no sound";
        return std::nullopt;
    }
    return AudioIndexEntry{static_cast<std::int64_t>(sf.frames), sf.samplerate, sf.channels};
#else
    (void)path;
    why = "this build reads audio lengths only from the audio index";
    return std::nullopt;
#endif
}

std::string audioIndexText(const AudioIndex& index) {
    std::string out = "{";
    // The separator goes before an entry, not after it, so no comma trails the last one. With no
    // entries `first` stays true and the text is `{}` and a newline.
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

namespace {

// A relative path that never climbs: not empty, not from the root, no ".." between its slashes.
// Read from the text itself, as the index has hundreds of names.
bool isPlainRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    // Each part between slashes is compared whole: `a/../b` gives `a`, then `..` from 2 to 4, and
    // is refused, while `a..b/c` passes. With no slash left, the minimum turns npos into the end
    // of the name, so the last part is tested too; `from` then lies past the end and the loop
    // stops.
    for (std::size_t from = 0; from <= name.size();) {
        const std::size_t slash = std::min(name.find('/', from), name.size());
        if (name.substr(from, slash - from) == "..") return false;
        from = slash + 1;
    }
    return true;
}

}  // namespace

namespace {

// Reads an index text, handing each sound entry to `take` in the order of the files.
void readAudioIndex(std::string_view text, const std::string& file, std::vector<std::string>& errors,
                    const std::function<void(std::string_view, const AudioIndexEntry&)>& take) {
    Diagnostics faults(file);
    JsonDocument document;
    const JsonValue& root = document.root();
    if (auto fault = parseStrictJson(text, document)) {
        faults.error(fault->place, fault->message);
    } else if (!root.is_object()) {
        faults.error("/", "the audio index is a JSON object of files");
    } else {
        for (const auto& member : root.items()) {
            const std::string_view name = member.key;
            const JsonValue& v = member.value;
            // Built only when a fault is reported, so a good entry costs no string.
            const auto place = [&] { return "/" + std::string(name); };
            if (!isPlainRelativePath(name)) {
                faults.error(place(), "a file of the index is a path inside the content folder");
                continue;
            }
            // Gives 0 for a value that is missing, of another type or below `least`. As each call
            // below asks for at least 1, a 0 marks a faulty field without a separate flag.
            auto integer = [&](const char* key, std::int64_t least) -> std::int64_t {
                auto it = v.is_object() ? v.find(key) : v.end();
                if (!v.is_object() || it == v.end() || !it->is_number_integer() || it->get<std::int64_t>() < least) {
                    faults.error(place() + "/" + key, "must be a whole number of at least " + std::to_string(least));
                    return 0;
                }
                return it->get<std::int64_t>();
            };
            AudioIndexEntry e;
            // All three are read before the entry is judged, so it can report several faults at
            // once: an entry with only `frames` of 100 reports both of the others and is then left
            // out.
            e.frames = integer("frames", 1);
            e.sampleRate = static_cast<int>(integer("sampleRate", 1));
            e.channels = static_cast<int>(integer("channels", 1));
            if (e.frames > 0 && e.sampleRate > 0 && e.channels > 0) take(name, e);
        }
    }
    for (const std::string& line : faults.lines()) errors.push_back(line);
}

}  // namespace

// The document's keys are in order: each entry goes in at the end of the map.
AudioIndex parseAudioIndex(std::string_view text, const std::string& file, std::vector<std::string>& errors) {
    AudioIndex index;
    readAudioIndex(text, file, errors,
                   [&](std::string_view name, const AudioIndexEntry& e) { index.emplace_hint(index.end(), name, e); });
    return index;
}

AudioFileCache audioCacheFromIndexText(std::string_view text, const std::string& file,
                                       std::vector<std::string>& errors) {
    // No map is built on the way. The division in info() holds because readAudioIndex hands on
    // only entries with a rate above zero.
    AudioFileCache cache;
    readAudioIndex(text, file, errors,
                   [&](std::string_view name, const AudioIndexEntry& e) { cache.add(name, e.info()); });
    return cache;
}

std::optional<std::string> readAudioIndexFile(const fs::path& contentDir, std::string& why) {
    why.clear();
    const fs::path path = contentDir / kAudioIndexFile;
    std::error_code ec;
    // The link itself is looked at, not its target: a link to a missing file goes on to
    // readContentFile, which fails with a reason, instead of passing for a folder without an
    // index.
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return std::nullopt;
    return readContentFile(contentDir, path, kMaxIndexFileBytes, why);
}

AudioFileCache audioCacheFromIndex(const AudioIndex& index) {
    AudioFileCache cache;
    // The map runs in order of names, so each file goes in at the end of the cache's array.
    for (const auto& [file, e] : index) cache.add(file, e.info());
    return cache;
}

std::vector<std::string> listAudioFiles(const fs::path& contentDir) {
    static constexpr std::string_view kExtensions[] = {".ogg", ".oga", ".opus", ".wav", ".flac", ".mp3"};
    std::vector<std::string> files;
    std::error_code ec;
    // An error in opening the folder or in stepping on ends the walk without a report: a content
    // folder with no audio folder gives an empty list, and files found before the error are kept.
    for (fs::recursive_directory_iterator it(contentDir / kAudioFolder, ec), end; !ec && it != end; it.increment(ec)) {
        // A file that cannot be looked at is passed over. The next step sets `ec` anew, so this
        // failure alone does not end the walk.
        if (!it->is_regular_file(ec)) continue;
        const std::string ext = it->path().extension().string();
        if (std::find(std::begin(kExtensions), std::end(kExtensions), ext) == std::end(kExtensions)) continue;
        files.push_back(fs::relative(it->path(), contentDir, ec).generic_string());
    }
    // A folder is walked in no set order; sorting makes the list the same each time.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> staleAudioIndexEntries(const fs::path& contentDir) {
    std::vector<std::string> faults;
    std::string why;
    auto text = readAudioIndexFile(contentDir, why);
    if (!text) return faults;  // ContentScenes reports an index it cannot read
    // The index's own faults are the content folder's (ContentScenes reports them).
    std::vector<std::string> indexFaults;
    const AudioIndex index = parseAudioIndex(*text, std::string(kAudioIndexFile), indexFaults);
    const std::string where = std::string(kAudioIndexFile) + ": ";
    for (const auto& [file, entry] : index) {
        std::string why;
        // Only a path that exists is asked whether it lies inside: isInsideContentFolder says no
        // for a missing file too, which would then be reported as leading outside instead of as
        // gone. A name that passed the index's own check can still be a link, hence the test of
        // the real path.
        if (std::error_code ec;
            fs::exists(contentDir / file, ec) && !isInsideContentFolder(contentDir, contentDir / file)) {
            faults.push_back(where + oneLine(file) + ": leads outside the content folder");
            continue;
        }
        auto real = readAudioFileInfo(contentDir / file, why);
        if (!real) {
            // A file that is gone is a fault in every build, as seeing that needs no audio
            // library. Other failures count only in a build made with the library.
            if (std::error_code ec; !fs::exists(contentDir / file, ec))
                faults.push_back(where + oneLine(file) +
                                 ": the file is gone; run audio-index to write the index again");
#if LL_HAVE_SNDFILE
            else
                faults.push_back(where + oneLine(file) + ": cannot read audio: " + oneLine(why));
#endif
            continue;  // without an audio library there is nothing to compare
        }
        const AudioFileInfo indexed = entry.info();
        if (real->length != indexed.length || real->sampleRate != indexed.sampleRate ||
            real->channels != indexed.channels)
            faults.push_back(where + oneLine(file) + ": out of date (the file lasts " +
                             Trace::number(static_cast<float>(real->length)) + " s, the index says " +
                             Trace::number(static_cast<float>(indexed.length)) +
                             " s); run audio-index to write the index again");
    }
    return faults;
}

}  // namespace ll
