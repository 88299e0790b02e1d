#pragma once

namespace ll {

// How long before a sound's end its `End` cue fires: a song or a number voice half a second before,
// an example sound (a counting sound of the Numbers, a word) a tenth of a second before. The cue is
// seen only by a poll while the sound plays in that last stretch, so the shorter lead is the
// narrowest window that the flows wait for.
inline constexpr float kSongAudioEndLead = 0.5f;
inline constexpr float kExampleAudioEndLead = 0.1f;

// The lowest frame rate that polls inside every cue window: one frame in each tenth of a second.
// Below it a frame can step from before an example sound's end cue to after the sound has ended,
// and the close-up waits for that cue for ever.
inline constexpr int kLowestFrameRate = 10;
static_assert(1.0f / kLowestFrameRate <= kExampleAudioEndLead && kExampleAudioEndLead <= kSongAudioEndLead);

}  // namespace ll
