// Feeds arbitrary bytes to the web app's own Ogg Vorbis decoder (app/web/vorbis, built here from the
// same source and defines as vorbis.wasm). It never crashes, leaks or runs long, and what it gives
// back is within its limits: channels, rate, every sample of every plane there (the sanitizer
// checks each read).

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "VorbisDecoder.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    LlVorbisDecoded* d = ll_vorbis_decode(data, static_cast<int>(size));
    if (!d) return 0;
    check(d->channels >= 1 && d->channels <= LL_VORBIS_MAX_CHANNELS, "one or two channels");
    check(d->sampleRate >= LL_VORBIS_MIN_RATE && d->sampleRate <= LL_VORBIS_MAX_RATE, "a rate in range");
    check(d->frames >= 0 && static_cast<std::int64_t>(d->frames) * d->channels <= LL_VORBIS_MAX_SAMPLES,
          "no more sound than the limit");
    float sum = 0;
    for (int c = 0; c < d->channels; ++c) {
        check(d->planes[c] != nullptr, "a plane for each channel");
        for (int i = 0; i < d->frames; ++i) sum += d->planes[c][i];
    }
    volatile float kept = sum;
    (void)kept;
    ll_vorbis_release(d);
    return 0;
}
