#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/SceneFileReader.h"

namespace ll {

// One entry of the audio index: what the loader needs of an audio file, in whole sample frames so
// that the length computed from it is exactly the one read from the file.
struct AudioIndexEntry {
    std::int64_t frames = 0;
    int sampleRate = 0;
    int channels = 0;

    AudioFileInfo info() const { return {static_cast<double>(frames) / sampleRate, sampleRate, channels}; }
    friend bool operator==(const AudioIndexEntry&, const AudioIndexEntry&) = default;
};
using AudioIndex = std::map<std::string, AudioIndexEntry, std::less<>>;

// Where the index lives inside a content folder, and the folder of audio files it covers.
inline constexpr std::string_view kAudioIndexFile = "audio/index.json";
inline constexpr std::string_view kAudioFolder = "audio";

// What an audio file itself says of its frames, rate and channels (with libsndfile where the build
// has it). A file whose length the library cannot tell (an Ogg Vorbis file cut short) is refused, like
// one without frames: its clip would never end.
std::optional<AudioIndexEntry> readAudioIndexEntry(const std::filesystem::path& path, std::string& why);

// The index as JSON text: {"audio/a.ogg": {"length": 1.5, "frames": 66150, "sampleRate": 44100,
// "channels": 1}, ...}, files in order, one per line. `length` is for people; readers use frames.
std::string audioIndexText(const AudioIndex& index);

// Reads an index text; faults are "FILE: PLACE: message" lines in `errors`.
AudioIndex parseAudioIndex(std::string_view text, const std::string& file, std::vector<std::string>& errors);

// The text of a content folder's index. Nothing, with `why` empty, when there is no index; nothing,
// with `why` saying why, when it cannot be read (not a regular file, too large, a link leading out).
std::optional<std::string> readAudioIndexFile(const std::filesystem::path& contentDir, std::string& why);

// The index as the loader's cache of audio file lengths.
AudioFileCache audioCacheFromIndex(const AudioIndex& index);
// The same straight from an index text (as parseAudioIndex reads it, faults and all).
AudioFileCache audioCacheFromIndexText(std::string_view text, const std::string& file,
                                       std::vector<std::string>& errors);

// Compares a content folder's audio index with its audio files, where this build can read them:
// one "audio/index.json: FILE: ..." fault for each entry that no longer matches its file.
std::vector<std::string> staleAudioIndexEntries(const std::filesystem::path& contentDir);

// Every audio file under the content folder's audio folder, content-relative with '/' separators,
// sorted.
std::vector<std::string> listAudioFiles(const std::filesystem::path& contentDir);

}  // namespace ll
