#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ll {

// Length and format of an audio file, read once per file.
struct AudioFileInfo {
    double length = 0.0;  // frames / sampleRate
    int sampleRate = 0;
    int channels = 0;
};

// Lengths and formats of audio files by their content-relative paths: the audio index's, and those
// of files read directly. Names are kept in one text and the entries in one array sorted by name,
// as an index of hundreds of files is read at every start and only a few of them are asked for.
class AudioFileCache {
public:
    std::optional<AudioFileInfo> find(std::string_view file) const;
    // Adds a file that is not there yet (one that is keeps its entry). Files added in order of
    // their paths, as an index holds them, go in at the end.
    void add(std::string_view file, const AudioFileInfo& info);
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::uint32_t at = 0, length = 0;  // the name's place in names_
        AudioFileInfo info;
    };
    std::string_view nameOf(const Entry& e) const { return std::string_view(names_).substr(e.at, e.length); }
    std::vector<Entry>::const_iterator lowerBound(std::string_view file) const;

    std::string names_;
    std::vector<Entry> entries_;
};

}  // namespace ll
