/*
 * Loads libsndfile at run time on the first call and gives every later call the same answer, so a
 * failed load is not tried again.
 */
#include "content/SoundFileLibrary.h"

#if LL_HAVE_SNDFILE
#include <dlfcn.h>

namespace ll {

const SoundFileLibrary* soundFileLibrary() {
    static const SoundFileLibrary* const loaded = [] {
        static SoundFileLibrary lib;
        void* handle = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return static_cast<const SoundFileLibrary*>(nullptr);
        lib.openFd = reinterpret_cast<decltype(lib.openFd)>(dlsym(handle, "sf_open_fd"));
        lib.close = reinterpret_cast<decltype(lib.close)>(dlsym(handle, "sf_close"));
        lib.strerror = reinterpret_cast<decltype(lib.strerror)>(dlsym(handle, "sf_strerror"));
        // One missing function counts as no library, so a non-null result has all three set.
        return lib.openFd && lib.close && lib.strerror ? static_cast<const SoundFileLibrary*>(&lib) : nullptr;
    }();
    return loaded;
}

}  // namespace ll
#endif
