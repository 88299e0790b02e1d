/*
 * Opens and reads files under strict limits: a regular file, a greatest size where one is given
 * and, for content, a real path inside the content folder. Reads go through openRegularFile, whose
 * descriptor is put in an OpenFile that closes it on return, and then through one loop that fills
 * a buffer. A failed read gives an empty result with the reason in `why`.
 */
#include "content/ContentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ll {

namespace fs = std::filesystem;

namespace {

// Uses the largest unit that divides the size evenly, so nothing is rounded: 16777216 gives `16
// MiB`, 1572864 gives `1536 KiB` and 1500 gives `1500 bytes`.
std::string sizeText(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// Closes its descriptor on every way out of a function. It must not be copied, as both copies
// would close the same descriptor.
struct OpenFile {
    int fd = -1;
    off_t size = 0;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

bool openRegular(const fs::path& path, OpenFile& file, std::string& why) {
    const std::optional<RegularFile> opened = openRegularFile(path, why);
    if (!opened) return false;
    // From here `file` owns the descriptor that openRegularFile left to its caller.
    file.fd = opened->fd;
    file.size = static_cast<off_t>(opened->size);
    return true;
}

// Reads into `text` from its start until it is full or the file ends; the bytes read.
std::optional<std::size_t> readInto(int fd, std::string& text, std::size_t have, std::string& why) {
    // One read may bring fewer bytes than asked for, so reading goes on until the buffer is full
    // or a read gives 0. A result below the buffer's size therefore means that the file ended.
    while (have < text.size()) {
        const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("cannot be read: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    return have;
}

}  // namespace

std::optional<RegularFile> openRegularFile(const fs::path& path, std::string& why) {
    // Opening without blocking: opening a FIFO for reading would otherwise wait for a writer. The
    // test is of the file opened, so a file swapped for another meanwhile is not read unchecked.
    OpenFile file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    // When the open fails, fstat is not called, so `errno` still holds the open's own error.
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "is not a regular file";
        return std::nullopt;
    }
    // The descriptor is copied out before `file` lets go of it; otherwise the destructor would
    // close it on return and the caller would get a closed one.
    const RegularFile opened{file.fd, static_cast<long long>(st.st_size)};
    file.fd = -1;  // handed over
    return opened;
}

std::optional<std::string> readFileStart(const fs::path& path, std::size_t count, std::string& why) {
    OpenFile file;
    if (!openRegular(path, file, why)) return std::nullopt;
    std::string text(count, '\0');
    const std::optional<std::size_t> have = readInto(file.fd, text, 0, why);
    if (!have) return std::nullopt;
    text.resize(*have);
    return text;
}

std::optional<std::string> readRegularFile(const fs::path& path, std::size_t maxBytes, std::string& why) {
    OpenFile file;
    if (!openRegular(path, file, why)) return std::nullopt;
    const off_t size = file.size;
    const int fd = file.fd;
    const std::string tooLarge = "is larger than " + sizeText(maxBytes);
    if (static_cast<unsigned long long>(size) > maxBytes) {
        why = tooLarge;
        return std::nullopt;
    }
    // The file may grow while it is read: read on, up to one byte more than allowed, to tell.
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t have = 0;
    for (;;) {
        const std::optional<std::size_t> got = readInto(fd, text, have, why);
        if (!got) return std::nullopt;
        const bool full = *got == text.size();
        have = *got;
        if (!full || text.size() > maxBytes) break;
        // A full buffer cannot tell whether more follows, so it grows and is read again. A file of
        // 10 bytes fills its buffer of 10, which becomes 4096; the next read gives 0 and the loop
        // ends with 10. A file that reports size 0 is read the same way. Growth stops at
        // `maxBytes` + 1, enough to show that the file is too large.
        text.resize(std::min(maxBytes + 1, std::max<std::size_t>(text.size() * 2, 4096)));
    }
    if (have > maxBytes) {
        why = tooLarge;
        return std::nullopt;
    }
    text.resize(have);
    return text;
}

bool isInsideContentFolder(const fs::path& contentDir, const fs::path& path) {
    std::error_code ec, ec2;
    const fs::path base = fs::canonical(contentDir, ec);
    const fs::path real = fs::canonical(path, ec2);
    // Paths are compared part by part, not as text: `/a/content2/x` is not inside `/a/content`,
    // though the text begins alike. A path that cannot be resolved, such as a missing file, counts
    // as outside.
    return !ec && !ec2 && std::mismatch(base.begin(), base.end(), real.begin(), real.end()).first == base.end();
}

std::optional<fs::path> realContentFolder(const fs::path& contentDir, std::string& why) {
    std::error_code ec;
    fs::path base = fs::canonical(contentDir, ec);
    if (ec) {
        why = "cannot be read: the content folder " + ec.message();
        return std::nullopt;
    }
    return base;
}

std::optional<std::string> readFileInside(const fs::path& realContentDir, const fs::path& path, std::size_t maxBytes,
                                          std::string& why, std::size_t firstBytes) {
    // `realContentDir` must already be resolved, as only `path` is resolved here and the two are
    // compared part by part.
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    if (ec) {
        why = "cannot be read: " + ec.message();
        return std::nullopt;
    }
    if (std::mismatch(realContentDir.begin(), realContentDir.end(), real.begin(), real.end()).first !=
        realContentDir.end()) {
        why = "leads outside the content folder";
        return std::nullopt;
    }
    // The default `firstBytes` is the largest size there is, so a call without it reads the whole
    // file here. The resolved path is opened, the same one that was just tested.
    if (firstBytes >= maxBytes) return readRegularFile(real, maxBytes, why);
    OpenFile file;
    if (!openRegular(real, file, why)) return std::nullopt;
    if (static_cast<unsigned long long>(file.size) > maxBytes) {
        why = "is larger than " + sizeText(maxBytes);
        return std::nullopt;
    }
    // The buffer is no larger than the file: with `firstBytes` of 4096, a file of 900 bytes gets
    // 900. It is cut again below in case the file has shrunk since it was opened.
    std::string text(std::min(firstBytes, static_cast<std::size_t>(file.size)), '\0');
    const std::optional<std::size_t> have = readInto(file.fd, text, 0, why);
    if (!have) return std::nullopt;
    text.resize(*have);
    return text;
}

std::optional<std::string> readContentFile(const fs::path& contentDir, const fs::path& path, std::size_t maxBytes,
                                           std::string& why) {
    const std::optional<fs::path> base = realContentFolder(contentDir, why);
    if (!base) return std::nullopt;
    return readFileInside(*base, path, maxBytes, why);
}

}  // namespace ll
