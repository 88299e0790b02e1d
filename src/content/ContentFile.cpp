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

std::string sizeText(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<std::string> readRegularFile(const fs::path& path, std::size_t maxBytes, std::string& why) {
    // Opening without blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "is not a regular file";
        return std::nullopt;
    }
    const std::string tooLarge = "is larger than " + sizeText(maxBytes);
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = tooLarge;
        return std::nullopt;
    }
    // The file may grow while it is read: read at most one byte more than allowed to tell.
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    for (;;) {
        if (have == text.size()) {
            if (text.size() > maxBytes) break;
            text.resize(std::min(maxBytes + 1, std::max<std::size_t>(text.size() * 2, 4096)));
        }
        const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("cannot be read: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have > maxBytes) {
        why = tooLarge;
        return std::nullopt;
    }
    text.resize(have);
    return text;
}

std::optional<std::string> readContentFile(const fs::path& contentDir, const fs::path& path, std::size_t maxBytes,
                                           std::string& why) {
    std::error_code ec;
    const fs::path base = fs::canonical(contentDir, ec);
    if (ec) {
        why = "cannot be read: the content folder " + ec.message();
        return std::nullopt;
    }
    const fs::path real = fs::canonical(path, ec);
    if (ec) {
        why = "cannot be read: " + ec.message();
        return std::nullopt;
    }
    if (std::mismatch(base.begin(), base.end(), real.begin(), real.end()).first != base.end()) {
        why = "leads outside the content folder";
        return std::nullopt;
    }
    return readRegularFile(real, maxBytes, why);
}

}  // namespace ll
