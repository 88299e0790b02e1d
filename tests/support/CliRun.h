#pragma once

// Runs the command line in process and keeps what it printed, for tests of its commands.

#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"

namespace ll {

struct CliRun {
    int code;
    std::string out;
    std::string err;
};

inline CliRun cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runCli(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace ll
