#pragma once

#include <filesystem>
#include <string>

namespace ll {

// The largest picture the app takes, each side in pixels: a PNG says its size in its first bytes,
// and a small file can decode to gigabytes.
inline constexpr int kMaxPictureSide = 4096;

// What is wrong with a PNG file by its header (not a PNG, a size of 0 or beyond the limit), or
// empty. Reads only the header.
std::string pngHeaderFault(const std::filesystem::path& file);

// What is wrong with a picture file: its header, then, where this build can decode pictures, the
// whole of it. Empty when it is sound.
std::string pictureFault(const std::filesystem::path& file);

}  // namespace ll
