// An audio file's length and format, read with libsndfile. The library is loaded when a file is
// first read, not linked: a run whose lengths all come from the audio index never loads it.

#include <string>

#include "content/SceneFileReader.h"

#if LL_HAVE_SNDFILE
#include <dlfcn.h>
#include <sndfile.h>
#endif

namespace ll {

#if LL_HAVE_SNDFILE

namespace {

struct SoundFileLibrary {
    decltype(&sf_open) open = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_strerror) strerror = nullptr;

    SoundFileLibrary() {
        void* lib = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        open = reinterpret_cast<decltype(open)>(dlsym(lib, "sf_open"));
        close = reinterpret_cast<decltype(close)>(dlsym(lib, "sf_close"));
        strerror = reinterpret_cast<decltype(strerror)>(dlsym(lib, "sf_strerror"));
        if (!open || !close || !strerror) open = nullptr;
    }
};

}  // namespace

std::optional<AudioFileInfo> readAudioFileInfo(const std::filesystem::path& path, std::string& why) {
    static const SoundFileLibrary sndfile;
    if (!sndfile.open) {
        why = "libsndfile cannot be loaded, so audio lengths come only from the audio index";
        return std::nullopt;
    }
    SF_INFO sf{};
    SNDFILE* snd = sndfile.open(path.string().c_str(), SFM_READ, &sf);
    if (!snd) {
        why = sndfile.strerror(nullptr);
        return std::nullopt;
    }
    sndfile.close(snd);
    if (sf.samplerate <= 0 || sf.frames <= 0) {
        why = "it holds no sound";
        return std::nullopt;
    }
    return AudioFileInfo{static_cast<float>(static_cast<double>(sf.frames) / sf.samplerate), sf.samplerate, sf.channels};
}

#else

std::optional<AudioFileInfo> readAudioFileInfo(const std::filesystem::path&, std::string& why) {
    why = "this build reads audio lengths only from the audio index";
    return std::nullopt;
}

#endif

}  // namespace ll
