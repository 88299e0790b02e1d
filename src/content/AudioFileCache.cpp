/*
 * Finds and inserts entries by binary search, comparing names through each entry's offset into the
 * shared text, so only the entries need to stay sorted.
 */
#include "content/AudioFileCache.h"

#include <algorithm>

namespace ll {

std::vector<AudioFileCache::Entry>::const_iterator AudioFileCache::lowerBound(std::string_view file) const {
    return std::lower_bound(entries_.begin(), entries_.end(), file,
                            [&](const Entry& e, std::string_view name) { return nameOf(e) < name; });
}

std::optional<AudioFileInfo> AudioFileCache::find(std::string_view file) const {
    const auto it = lowerBound(file);
    if (it == entries_.end() || nameOf(*it) != file) return std::nullopt;
    return it->info;
}

void AudioFileCache::add(std::string_view file, const AudioFileInfo& info) {
    // The offset is taken before the name is appended: after "a.wav" alone, "b.wav" gets 5. Each
    // path below that stores the entry must append the name too.
    const Entry entry{static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(file.size()), info};
    if (entries_.empty() || nameOf(entries_.back()) < file) {
        names_ += file;
        entries_.push_back(entry);
        return;
    }
    const auto it = lowerBound(file);
    if (it != entries_.end() && nameOf(*it) == file) return;
    names_ += file;
    entries_.insert(it, entry);
}

}  // namespace ll
