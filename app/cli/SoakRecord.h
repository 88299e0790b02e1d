#pragma once

#include <optional>
#include <string>

#include "settings/Settings.h"

namespace ll::soak {

// W4 (SoakChecks.cpp), when a world ends: the record it would save (`held`, what the core holds)
// must read back whole and equal. Then `readBack` is what the app would start from next time;
// otherwise the fault, and `readBack` is left as it was.
std::optional<std::string> savedRecordFault(const Settings& held, Settings& readBack);

}  // namespace ll::soak
