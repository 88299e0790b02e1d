#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ll {

// The cue keys that have fired since the list was last cleared. Only three things happen to it:
// the membership test (exact text equality), appending, and clearing all of it. Cleared keys keep
// their storage, so a cue that fires again after a clear appends without allocating.
class KeyList {
public:
    bool contains(std::string_view key) const {
        for (std::size_t i = 0; i < size_; ++i)
            if (keys_[i] == key) return true;
        return false;
    }
    void add(std::string_view key) {
        if (size_ < keys_.size())
            keys_[size_].assign(key);
        else
            keys_.emplace_back(key);
        ++size_;
    }
    void clear() { size_ = 0; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view operator[](std::size_t i) const { return keys_[i]; }

private:
    std::vector<std::string> keys_;
    std::size_t size_ = 0;
};

}  // namespace ll
