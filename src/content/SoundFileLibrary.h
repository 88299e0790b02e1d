#pragma once

#if LL_HAVE_SNDFILE
#include <sndfile.h>

namespace ll {

// libsndfile, loaded when an audio file is first read rather than linked: a run whose lengths all
// come from the audio index never loads it.
struct SoundFileLibrary {
    decltype(&sf_open_fd) openFd = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_strerror) strerror = nullptr;
};

// The library, or null when it cannot be loaded.
const SoundFileLibrary* soundFileLibrary();

}  // namespace ll
#endif
