/*
 * Turns the parts of a cue into key text, keeping a small ring of threshold texts so that a
 * repeated number is formatted once while it stays in the ring. The three free functions build the
 * same text through a fresh CueKey.
 */
#include "lesson/CueKey.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "host/FloatText.h"

namespace ll {

CueKey& CueKey::add(Duration duration) {
    if (std::string_view name = durationName(duration); !name.empty()) return add(name);
    // Eleven characters hold the longest 32-bit value with its sign, so the conversion always
    // fits.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int32_t>(duration));
    return add(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

CueKey& CueKey::addSeconds(float seconds) {
    // Bits are compared, not values, so 0.0 and -0.0 stay apart and a NaN matches itself.
    std::uint32_t bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    for (std::size_t i = 0; i < remembered_; ++i)
        if (seconds_[i].bits == bits) return add(std::string_view(seconds_[i].text, seconds_[i].size));
    // With all eight slots in use, a ninth distinct threshold overwrites the oldest.
    SecondsText& slot = seconds_[nextSlot_];
    nextSlot_ = (nextSlot_ + 1) % kRemembered;
    if (remembered_ < kRemembered) ++remembered_;
    char buf[kFloatTextSize];
    const std::string_view text = floatText(seconds, buf);
    slot.bits = bits;
    slot.size = static_cast<std::uint8_t>(text.size());
    std::memcpy(slot.text, text.data(), text.size());
    return add(text);
}

// For example, End, "ZoomOut5050" and "A" give "EndZoomOut5050A".
std::string animationCueKey(Duration duration, std::string_view state, std::string_view objectName) {
    CueKey k;
    return std::string(k.start().add(duration).add(state).add(objectName).view());
}

std::string transitionCueKey(std::string_view transition, std::string_view itemName) {
    CueKey k;
    return std::string(k.start().add(transition).add(itemName).view());
}

std::string audioCueKey(float threshold, std::string_view sourceName, std::string_view itemName) {
    CueKey k;
    return std::string(k.start().addSeconds(threshold).add(sourceName).add(itemName).view());
}

}  // namespace ll
