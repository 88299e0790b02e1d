#pragma once

#include <ctime>

namespace ll::bench {

// The CPU time this thread has used, in seconds: figures measured turn about in one run compare
// their CPU times, which other work on a busy machine does not inflate as it does wall time.
inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace ll::bench
