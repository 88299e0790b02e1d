// Feeds arbitrary bytes to the settings reader. It never fails: whatever it reads has its values in
// range, and the record written from it reads back to the same settings with nothing left unused.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/Settings.h"

namespace {

// Aborts on a broken invariant, so the fuzzer keeps the input that led to it. It works in release
// builds too, where assert may be compiled out.
void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

// Checks the values first, then the round trip. There is no early return, because even unreadable
// bytes must give usable settings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const ll::Settings s = ll::parseSettings(text, &problem);
    // A NaN fails both comparisons, so this refuses it as well as numbers outside the range.
    check(s.musicVolume >= 0.0 && s.musicVolume <= 1.0, "the music volume is in 0-1");
    check(s.voiceVolume >= 0.0 && s.voiceVolume <= 1.0, "the voice volume is in 0-1");
    check(!s.children.empty() && s.children.size() <= ll::Settings::kMaxChildren, "one to four children");
    // An index, so strictly below the count: with one child, 0 alone passes.
    check(s.current < s.children.size(), "the child playing is one of them");
    for (const auto& [name, progress] : s.played()) {
        check(!name.empty(), "a lesson has a name");
        check(progress.rounds >= 0, "rounds are a count");
        for (const auto& [item, box] : progress.boxes)
            check(!item.empty() && box >= 0 && box <= ll::Settings::kMaxBox, "a box is 0-3 and has an item");
        check(progress.level >= ll::LessonProgress::kMinLevel && progress.level <= ll::LessonProgress::kMaxLevel,
              "a level is 1-3");
        check(progress.goodRounds == 0 || progress.goodRounds == 1, "a run of good rounds is 0 or 1");
    }
    const std::string written = ll::writeSettings(s);
    std::string again;
    // Compares the values after text, settings, text, settings; the problem text must stay empty,
    // or part of the record was not used.
    check(ll::parseSettings(written, &again) == s, "the written record reads back the same");
    check(again.empty(), "a written record is used whole");
    check(ll::readSettingsRecord(written).kind == ll::RecordKind::Usable, "a written record may be written over");
    // Compares the text byte for byte, which also catches a difference that equality of the
    // settings would not see, such as the order or form of what is written.
    check(ll::writeSettings(ll::parseSettings(written)) == written, "writing is stable");
    return 0;
}
