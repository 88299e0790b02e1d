#include "content/TextFile.h"

#include <fstream>

namespace ll {

namespace fs = std::filesystem;

std::optional<std::string> readTextFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Read in one piece into a string of the file's size: a scene file is hundreds of kilobytes,
    // which a copy through a string stream would move twice more.
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        in.seekg(0, std::ios::beg);
        in.read(text.data(), size);
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    // A file whose size could not be told (a pipe) is read to its end as it comes.
    if (size <= 0 || !in) {
        in.clear();
        char buffer[4096];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
            text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

}  // namespace ll
