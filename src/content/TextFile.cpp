/*
 * Reads the bytes unchanged, line ends included; a file that cannot be opened gives nullopt.
 */
#include "content/TextFile.h"

#include <fstream>
#include <sstream>

namespace ll {

namespace fs = std::filesystem;

std::optional<std::string> readTextFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace ll
