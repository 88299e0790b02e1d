#pragma once

#include <filesystem>
#include <iosfwd>

#include "settings/Settings.h"

namespace ll::cli {

// The settings record the simulator reads (--settings) and writes back (--save-settings). A record
// that a symbolic link names lives at the link's target; the link stays.

// Reads the record; a missing one is the defaults without a word. Anything it could not use is said
// on `err`, and never stops the run. `saving`: the run will write the record back (the message
// then says what becomes of a record it cannot use).
Settings loadSettingsFile(const std::filesystem::path& file, bool saving, std::ostream& err);

// Writes the record whole, so that nothing reading it, and no second save at once, ever sees half
// of one: into a file of a name of its own beside the record, flushed to the disk, then renamed
// over it. What is there first is looked at again: a record this app cannot use is first kept
// beside it as FILE.bad (FILE.bad.2, ... when that name is taken), and a newer app's record is
// never written over (false). False, with the reason on `err`, when nothing was written.
bool saveSettingsFile(const std::filesystem::path& file, const Settings& settings, std::ostream& err);

}  // namespace ll::cli
