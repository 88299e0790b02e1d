#pragma once

namespace ll {

// How long before a sound's end its `End` cue fires: a song or a number voice half a second before,
// an example sound (a counting sound of the Numbers, a word) a tenth of a second before. The cue is
// seen only by a poll while the sound plays in that last stretch, so the shorter lead is the
// narrowest window that the flows wait for.
inline constexpr float kSongAudioEndLead = 0.5f;
inline constexpr float kExampleAudioEndLead = 0.1f;
// The narrowest cue window in seconds. An animation cue's window (a state held past the point that
// a flow polls) must be at least this wide too: then every accepted frame rate polls inside it.
inline constexpr double kNarrowestCueWindow = 0.1;

// How far the cue comparison can be off: the clip's length, the threshold and the source's time
// are each rounded to single precision (half a unit in the last place each), so a window can look
// that much narrower than it is. This bound holds for clips shorter than about an hour, far longer
// than any sound a flow waits for (the music loops and has no end cue).
inline constexpr double kCueRounding = 0.001;

// The lowest frame rate that polls inside every cue window: the first whose step is strictly
// shorter than the narrowest window less its rounding. At a step as long as the window itself
// (10 frames a second) rounding makes some sound lengths fall between two polls, and the close-up
// waits for that cue for ever.
constexpr int lowestFrameRateFor(double window) {
    int fps = 1;
    while (1.0 / fps >= window - kCueRounding) ++fps;
    return fps;
}
inline constexpr int kLowestFrameRate = lowestFrameRateFor(kNarrowestCueWindow);
static_assert(kLowestFrameRate == 11 && kExampleAudioEndLead <= kSongAudioEndLead);

}  // namespace ll
