/*
 * Finds the table of media functions, either linked into the program or loaded from a shared
 * library beside the binary. Loading is put off until the table is first requested, and its
 * outcome is kept for later calls.
 */
#include <climits>
#include <string>

#include "Media.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <unistd.h>
#endif

// Present when the media library is linked into the program (tests, benchmarks, WebAssembly). Declared
// again to make the reference weak.
// NOLINTNEXTLINE(readability-redundant-declaration)
extern "C" const ll::cli::MediaCommands* llMediaCommands() __attribute__((weak));

namespace ll::cli {

bool wantsMedia(const Flags& flags) {
    for (const char* name : {"--frames", "--frame-every", "--size", "--audio"})
        if (flags.has(name)) return true;
    return false;
}

#if defined(__EMSCRIPTEN__)

// An unresolved weak function has a null address, so the name itself tells whether the library was
// linked in.
const MediaCommands* mediaCommands(std::string& why) {
    if (llMediaCommands) return llMediaCommands();
    why = "this build has no media library";
    return nullptr;
}

#else

namespace {

// The media library's file: beside the running binary.
std::string mediaLibraryPath() {
    char self[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length. On
    // failure the folder becomes ".".
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    const std::size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
    return dir + "/littlelessons-media.so";
}

}  // namespace

const MediaCommands* mediaCommands(std::string& why) {
    if (llMediaCommands) return llMediaCommands();
    static const MediaCommands* loaded = nullptr;
    static std::string failure;
    // Runs until one attempt succeeds or fails; a failure is remembered and not tried again.
    if (!loaded && failure.empty()) {
        const std::string path = mediaLibraryPath();
        // RTLD_NOW makes unresolved symbols fail here, not in the middle of a command. The handle
        // stays open because the returned table points into the library.
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto entry = lib ? reinterpret_cast<const MediaCommands* (*)()>(dlsym(lib, "llMediaCommands")) : nullptr;
        if (entry) loaded = entry();
        if (!loaded) {
            const char* e = dlerror();
            failure = "cannot load the pictures and sound library: " + (e ? std::string(e) : path + " has no entry");
        }
    }
    why = failure;
    return loaded;
}

#endif

}  // namespace ll::cli
