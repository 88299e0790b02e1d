#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/World.h"

namespace ll {

// One scripted input: delivered in the first frame whose time is at least `time`.
struct ScriptEvent {
    double time = 0.0;
    int line = 0;
    InputEvent input;  // its origin is "FILE:LINE"
};

// A parsed script: its inputs in time order, or the faults of its lines ("FILE:LINE: what is wrong").
struct Script {
    std::vector<ScriptEvent> events;
    std::vector<std::string> errors;
};

// The latest time a script may name, in seconds (one day of simulated time).
inline constexpr double kMaxScriptSeconds = 86400.0;

// Parses a script:
//   at SECONDS tap TARGET      TARGET is the rest of the line: an object path or a unique name
//   at SECONDS tap-at X Y      a tap at a design-space point
//   at SECONDS hold TARGET S   a press on TARGET held S seconds (it taps, then stays down)
//   at SECONDS move X Y        the finger of a held press slides to a design-space point: off the
//                              button it pressed, the press lifts
//   at SECONDS drag X1 Y1 X2 Y2 ... S
//                              a finger down at the first point, moved through the others at an
//                              even speed over S seconds, lifted at the last (tracing)
//   at SECONDS back            the back key
// A '#' at the start of a line or after a blank starts a comment; blank lines are ignored. Times are
// non-negative decimal seconds, at most kMaxScriptSeconds, and never earlier than the line before.
// Every faulty line is reported; `fileLabel` names the script in the messages.
Script parseScript(std::string_view text, std::string_view fileLabel);

}  // namespace ll
