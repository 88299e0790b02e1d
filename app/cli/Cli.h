#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ll {

// Runs `littlelessons ARGS...`; returns the exit code (0 normal end, 1 content fault, 2 bad usage).
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ll
