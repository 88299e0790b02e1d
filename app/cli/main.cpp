#include <iostream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "Cli.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // A run is short and its heap small: memory freed is kept for the next allocation rather than
    // handed back to the system and faulted in again, and large blocks (a scene file's text) come
    // from the heap too instead of a mapping of their own.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 1 << 20);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    return ll::runCli(args, std::cout, std::cerr);
}
