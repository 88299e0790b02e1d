/* The page's own Ogg Vorbis decoder, for browsers whose decodeAudioData refuses Ogg Vorbis (Safari):
 * Debian's stb_vorbis (public domain) compiled into a small standalone WebAssembly module that a
 * worker runs. One call decodes a whole file from memory into one float plane per channel. */

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_MAX_CHANNELS 2
#include <stb/stb_vorbis.h>

#include <stdlib.h>

#define EXPORT(name) __attribute__((export_name(name)))

/* What a decode gives the worker: read from the module's memory as 32-bit words. */
typedef struct {
    int channels;
    int sampleRate;
    int frames;
    float* planes[STB_VORBIS_MAX_CHANNELS];
} Decoded;

EXPORT("ll_alloc") void* ll_alloc(int bytes) { return malloc((size_t)bytes); }
EXPORT("ll_free") void ll_free(void* p) { free(p); }

/* Decodes `size` bytes of an Ogg Vorbis file; null when it is not one or cannot be read. */
EXPORT("ll_vorbis_decode") Decoded* ll_vorbis_decode(const unsigned char* data, int size) {
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(data, size, &error, NULL);
    if (!v) return NULL;
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    Decoded* d = calloc(1, sizeof(Decoded));
    if (!d || info.channels < 1 || info.channels > STB_VORBIS_MAX_CHANNELS) {
        free(d);
        stb_vorbis_close(v);
        return NULL;
    }
    d->channels = info.channels;
    d->sampleRate = (int)info.sample_rate;
    /* The stream's own length when it gives one; the planes grow if the audio runs longer. */
    int capacity = (int)stb_vorbis_stream_length_in_samples(v);
    if (capacity <= 0) capacity = 1 << 16;
    for (int c = 0; c < d->channels; ++c) d->planes[c] = malloc(sizeof(float) * (size_t)capacity);
    for (;;) {
        int channels = 0;
        float** out = NULL;
        const int n = stb_vorbis_get_frame_float(v, &channels, &out);
        if (n <= 0) break;
        if (d->frames + n > capacity) {
            while (d->frames + n > capacity) capacity *= 2;
            for (int c = 0; c < d->channels; ++c) d->planes[c] = realloc(d->planes[c], sizeof(float) * (size_t)capacity);
        }
        for (int c = 0; c < d->channels; ++c)
            for (int i = 0; i < n; ++i) d->planes[c][d->frames + i] = out[c][i];
        d->frames += n;
    }
    stb_vorbis_close(v);
    return d;
}

EXPORT("ll_vorbis_release") void ll_vorbis_release(Decoded* d) {
    if (!d) return;
    for (int c = 0; c < d->channels; ++c) free(d->planes[c]);
    free(d);
}
