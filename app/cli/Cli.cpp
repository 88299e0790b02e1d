#include "Cli.h"

#include <ostream>

namespace ll {

int runCli(const std::vector<std::string>&, std::ostream& out, std::ostream&) {
    out << "littlelessons: the simulator is being assembled\n";
    return 0;
}

}  // namespace ll
