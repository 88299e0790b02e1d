#include "SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "content/ContentFile.h"
#include "host/Diagnostics.h"

namespace ll::cli {

namespace fs = std::filesystem;

namespace {

// Links are followed this many times at most (as the kernel does), then the last one is the place.
constexpr int kMaxLinks = 40;
constexpr int kMaxKeptAside = 100;

std::string named(const fs::path& file) { return oneLine(file.string()); }
std::string lastError() { return std::strerror(errno); }

// Where the record is: the target of the link that `file` is (through any chain of links), the
// file itself otherwise. A link to nothing yet names where the record will be.
fs::path recordPlace(const fs::path& file) {
    fs::path place = file;
    std::error_code ec;
    for (int i = 0; i < kMaxLinks && fs::is_symlink(place, ec); ++i) {
        const fs::path target = fs::read_symlink(place, ec);
        if (ec) break;
        place = target.is_absolute() ? target : place.parent_path() / target;
    }
    return place;
}

// What is at the place now: its kind for this app, and its text when it could be read.
struct Found {
    bool exists = false;
    SettingsRecord record;
    std::optional<std::string> text;
    mode_t mode = 0600;
};

Found lookAt(const fs::path& place) {
    Found found;
    struct stat st {};
    if (::lstat(place.c_str(), &st) != 0) {
        found.exists = errno != ENOENT;
        if (found.exists) {
            found.record.problem = "cannot be read: " + lastError();
            found.record.kind = RecordKind::Unusable;
        }
        return found;
    }
    found.exists = true;
    found.mode = st.st_mode & 0777;
    std::string why;
    found.text = readRegularFile(place, Settings::kMaxRecordBytes, why);
    if (!found.text) {
        found.record.kind = RecordKind::Unusable;
        found.record.problem = why;
        return found;
    }
    found.record = readSettingsRecord(*found.text);  // an empty file is no record: nothing to lose
    return found;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A copy of the file under a new name: as a second link when the file system allows it (the
// record unchanged to the byte, even one that cannot be read), else its text written out. Never
// over a file that is there. The name it took, or nothing.
std::optional<fs::path> keepAside(const fs::path& place, const Found& found, std::string& why) {
    for (int n = 1; n <= kMaxKeptAside; ++n) {
        fs::path aside = place;
        aside += n == 1 ? ".bad" : ".bad." + std::to_string(n);
        if (::link(place.c_str(), aside.c_str()) == 0) return aside;
        if (errno == EEXIST) continue;
        if (!found.text) {
            why = "cannot keep it aside as " + named(aside) + ": " + lastError();
            return std::nullopt;
        }
        const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, found.mode | 0600);
        if (fd < 0 && errno == EEXIST) continue;
        const bool ok = fd >= 0 && writeAll(fd, *found.text) && ::fsync(fd) == 0;
        if (!ok) why = "cannot keep it aside as " + named(aside) + ": " + lastError();
        if (fd >= 0) ::close(fd);
        if (ok) return aside;
        ::unlink(aside.c_str());
        return std::nullopt;
    }
    why = "cannot keep it aside: " + std::to_string(kMaxKeptAside) + " copies are there already";
    return std::nullopt;
}

// The folder's entry of a renamed file is on the disk only once the folder is flushed too.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Settings loadSettingsFile(const fs::path& file, bool saving, std::ostream& err) {
    const Found found = lookAt(recordPlace(file));
    if (!found.exists) return {};
    const SettingsRecord& r = found.record;
    switch (r.kind) {
        case RecordKind::None:
            err << named(file) << ": the settings file is empty: the run starts from the defaults\n";
            break;
        case RecordKind::Usable:
            if (!r.problem.empty()) err << named(file) << ": settings partly unused (" << r.problem << ")\n";
            break;
        case RecordKind::Newer:
            err << named(file)
                << ": a newer version of the app wrote these settings: what this one knows of them is used"
                << (saving ? ", and they are not written over" : "") << " (" << r.problem << ")\n";
            break;
        case RecordKind::Unusable:
            err << named(file) << ": the settings cannot be used (" << (r.problem.empty() ? "an empty file" : r.problem)
                << "): the run starts from the defaults"
                << (saving ? ", and the record is kept aside before saving" : "") << "\n";
            break;
    }
    return r.settings;
}

bool saveSettingsFile(const fs::path& file, const Settings& settings, std::ostream& err) {
    const fs::path place = recordPlace(file);
    const fs::path folder = place.parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);

    const Found found = lookAt(place);
    if (found.exists && found.record.kind == RecordKind::Newer) {
        err << named(file) << ": settings not saved: a newer version of the app wrote the record there, and this "
            << "one never writes over it\n";
        return false;
    }
    if (found.exists && found.record.kind == RecordKind::Unusable) {
        std::string why;
        const std::optional<fs::path> aside = keepAside(place, found, why);
        if (!aside) {
            err << named(file) << ": settings not saved: the record there cannot be used and " << why << "\n";
            return false;
        }
        err << named(file) << ": the record that could not be used is kept as " << named(*aside) << "\n";
    }

    // A name of its own (O_EXCL, so never a file or a link that is there), in the record's folder
    // so that the rename stays on one file system.
    std::string name = (folder.empty() ? fs::path(".") : folder) / ("." + place.filename().string() + ".XXXXXX");
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        err << named(file) << ": cannot write the settings (" << lastError() << ")\n";
        return false;
    }
    const std::string text = writeSettings(settings);
    // The permissions of the record it replaces, but always readable and writable by its owner (a
    // record that was unreadable is kept aside with its own).
    bool ok = writeAll(fd, text) && ::fchmod(fd, (found.exists ? found.mode : 0) | 0600) == 0 && ::fsync(fd) == 0;
    std::string why = ok ? "" : lastError();
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = lastError();
    }
    if (ok && ::rename(name.c_str(), place.c_str()) != 0) {
        ok = false;
        why = lastError();
    }
    if (!ok) {
        ::unlink(name.c_str());
        err << named(file) << ": cannot write the settings (" << why << ")\n";
        return false;
    }
    syncFolder(folder);
    return true;
}

}  // namespace ll::cli
