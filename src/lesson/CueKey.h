#pragma once

#include <string>
#include <string_view>

#include "lesson/Duration.h"

namespace ll {

// Builds a cue key in a buffer that is reused from poll to poll, so testing a key that is already
// recorded costs no allocation. A key joins its parts with no separator.
class CueKey {
public:
    CueKey() { text_.reserve(128); }

    CueKey& start() {
        text_.clear();
        return *this;
    }
    CueKey& add(std::string_view part) {
        text_.append(part);
        return *this;
    }
    // The member's name, or its decimal value when it names no member.
    CueKey& add(Duration duration);
    // A threshold in seconds: the shortest decimal text that reads back as the same float.
    CueKey& addSeconds(float seconds);

    std::string_view view() const { return text_; }

private:
    std::string text_;
};

// The keys of the cue kinds, as the cue checks record them.
std::string animationCueKey(Duration duration, std::string_view state, std::string_view objectName);
std::string transitionCueKey(std::string_view transition, std::string_view itemName);
std::string audioCueKey(float threshold, std::string_view sourceName, std::string_view itemName);

}  // namespace ll
