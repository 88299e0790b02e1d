#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/FloatText.h"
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
    // The texts of the last few thresholds: a cue polled every frame makes its number's text once.
    struct SecondsText {
        std::uint32_t bits = 0;
        std::uint8_t size = 0;
        char text[kFloatTextSize] = {};
    };
    static constexpr std::size_t kRemembered = 8;

    std::string text_;
    SecondsText seconds_[kRemembered];
    std::size_t remembered_ = 0;
    std::size_t nextSlot_ = 0;
};

// The keys of the cue kinds, as the cue checks record them.
std::string animationCueKey(Duration duration, std::string_view state, std::string_view objectName);
std::string transitionCueKey(std::string_view transition, std::string_view itemName);
std::string audioCueKey(float threshold, std::string_view sourceName, std::string_view itemName);

}  // namespace ll
