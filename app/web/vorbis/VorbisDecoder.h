/* The page's own Ogg Vorbis decoder (VorbisDecoder.c): what it exports to the decoding worker, and
 * the limits past which it refuses a file as damaged. */
#ifndef LL_VORBIS_DECODER_H
#define LL_VORBIS_DECODER_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
    LL_VORBIS_MAX_CHANNELS = 2,
    /* Sample rates: from the lowest a browser's audio buffer takes to the highest of sound files
     * in use. */
    LL_VORBIS_MIN_RATE = 3000,
    LL_VORBIS_MAX_RATE = 192000,
    /* Sound decoded, over all channels: 16 M samples, 64 MiB of floats (12 minutes of mono at
     * 22,050 Hz). */
    LL_VORBIS_MAX_SAMPLES = 1 << 24,
    /* A codebook's table of vector values (entries x dimensions); libvorbis's largest has 52,488. */
    LL_VORBIS_MAX_CODEBOOK_VALUES = 1 << 20,
    /* A codebook whose values form a lattice: its dimensions (libvorbis's have at most 8). */
    LL_VORBIS_MAX_LATTICE_DIMENSIONS = 16,
    /* The decoder's tables (codebooks, floors, residues, windows), as counted from the setup
     * header before decoding: libvorbis's files count at most about 520 KiB (and take 220). A
     * file that asks for more is refused. */
    LL_VORBIS_SETUP_BYTES = 2 << 20,
    /* Kept free beside the tables for the scratch of one packet (at most about 140 KiB). */
    LL_VORBIS_PACKET_BYTES = 256 << 10,
};

/* What a decode gives the worker: read from the module's memory as 32-bit words. */
typedef struct {
    int channels;
    int sampleRate;
    int frames;
    float* planes[LL_VORBIS_MAX_CHANNELS];
} LlVorbisDecoded;

void* ll_alloc(int bytes);
void ll_free(void* p);
/* Decodes `size` bytes of an Ogg Vorbis file; null when it is not one, is damaged or asks for more
 * than the limits above. Release what it gives with ll_vorbis_release. */
LlVorbisDecoded* ll_vorbis_decode(const unsigned char* data, int size);
void ll_vorbis_release(LlVorbisDecoded* d);

#ifdef __cplusplus
}
#endif

#endif
