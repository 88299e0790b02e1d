#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace ll {

// The most that each kind of file the app reads may hold. A bigger one is refused rather than read.
inline constexpr std::size_t kMaxSceneFileBytes = 16u << 20;
inline constexpr std::size_t kMaxScriptFileBytes = 16u << 20;
inline constexpr std::size_t kMaxIndexFileBytes = 4u << 20;

// Reads a whole file, if it is a regular file (never a FIFO, a device or a folder, which could block
// or never end) of at most `maxBytes`. Otherwise nothing, and `why` says why in a few words
// ("is not a regular file", "is larger than 16 MiB", "cannot be read: ...").
std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& why);

// Opens a regular file for reading by the same rule, never waiting on a FIFO: an open descriptor
// (the caller closes it) and the file's size, or nothing and `why` ("is not a regular file",
// "cannot be read: ..."). For readers that take a descriptor, such as the audio library.
struct RegularFile {
    int fd = -1;
    long long size = 0;
};
std::optional<RegularFile> openRegularFile(const std::filesystem::path& path, std::string& why);

// The first `count` bytes of a regular file (fewer if it is shorter), read the same careful way.
std::optional<std::string> readFileStart(const std::filesystem::path& path, std::size_t count, std::string& why);

// Whether a file's real path (through any link) is inside the content folder.
bool isInsideContentFolder(const std::filesystem::path& contentDir, const std::filesystem::path& path);

// The same for a file of a content folder: its real path (through any link) must also be inside the
// folder, so that a link cannot make the app read, and quote, a file elsewhere.
std::optional<std::string> readContentFile(const std::filesystem::path& contentDir, const std::filesystem::path& path,
                                           std::size_t maxBytes, std::string& why);

// The real path of a content folder (through any link), or nothing with `why` saying why, as
// readContentFile says it.
std::optional<std::filesystem::path> realContentFolder(const std::filesystem::path& contentDir, std::string& why);

// readContentFile with the folder's real path found once for many files. With `firstBytes`, only
// that much of the file's start is read (the whole file is still held to `maxBytes`).
std::optional<std::string> readFileInside(const std::filesystem::path& realContentDir,
                                          const std::filesystem::path& path, std::size_t maxBytes, std::string& why,
                                          std::size_t firstBytes = static_cast<std::size_t>(-1));

}  // namespace ll
