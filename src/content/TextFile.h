#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ll {

// Reads a whole file, or returns nullopt.
std::optional<std::string> readTextFile(const std::filesystem::path& path);

}  // namespace ll
