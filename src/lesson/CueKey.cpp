#include "lesson/CueKey.h"

#include <charconv>
#include <cstdint>

#include "host/Trace.h"

namespace ll {

CueKey& CueKey::add(Duration duration) {
    if (std::string_view name = durationName(duration); !name.empty()) return add(name);
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int32_t>(duration));
    return add(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

CueKey& CueKey::addSeconds(float seconds) {
#if defined(__cpp_lib_to_chars)
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, seconds);
    return add(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
#else
    // Libraries without the floating-point to_chars (emscripten's): the same shortest digits,
    // written by hand. A key only has to be the same for the same threshold on one platform.
    return add(Trace::number(seconds));
#endif
}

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
