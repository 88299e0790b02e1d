/* The page's own Ogg Vorbis decoder, for browsers whose decodeAudioData refuses Ogg Vorbis (Safari):
 * Debian's stb_vorbis (public domain) compiled into a small standalone WebAssembly module that a
 * worker runs. One call decodes a whole file from memory into one float plane per channel.
 *
 * stb_vorbis trusts the sizes a file's headers give: it allocates, loops and writes by them (and
 * past its arrays for some), and reads zeros where a packet runs out. So before it sees a file,
 * its three headers are read here with stb_vorbis's own readers, in the order it reads them, and
 * the file is refused when a header is cut short or asks for what no encoder writes. stb_vorbis then
 * allocates only from one block of fixed size given to it (LL_VORBIS_SETUP_BYTES and the header's
 * comments), freed whole after the decode whatever happened, and the sound it decodes is capped. */

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_MAX_CHANNELS 2
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#include <stb/stb_vorbis.h>
#pragma clang diagnostic pop

#include <stdint.h>
#include <stdlib.h>

#include "VorbisDecoder.h"

_Static_assert(STB_VORBIS_MAX_CHANNELS == LL_VORBIS_MAX_CHANNELS, "one channel limit");

#ifdef __EMSCRIPTEN__
#define EXPORT(name) __attribute__((export_name(name)))
#else
#define EXPORT(name)
#endif

EXPORT("ll_alloc") void* ll_alloc(int bytes) { return bytes > 0 ? malloc((size_t)bytes) : NULL; }
EXPORT("ll_free") void ll_free(void* p) { free(p); }

/* ---- The headers, read ahead ------------------------------------------------------------------ */

/* What stb_vorbis's setup_malloc takes for `bytes`. */
static int64_t setup_size(int64_t bytes) { return (bytes + 7) & ~(int64_t)7; }

/* Reads a 32-bit little-endian field of a packet; false where the packet ends first. */
static int packet_u32(vorb* f, uint32_t* value) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const int byte = get8_packet(f);
        if (byte == EOP) return 0;
        v |= (uint32_t)byte << (8 * i);
    }
    *value = v;
    return 1;
}

/* Skips `n` bytes of a packet; false where it ends first. */
static int packet_skip(vorb* f, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (get8_packet(f) == EOP) return 0;
    return 1;
}

/* True once a read ran past the end of the packet (stb_vorbis reads zeros from then on) or of the
 * file. */
static int ran_out(const vorb* f) { return f->valid_bits < 0 || f->eof; }

static int packet_header(vorb* f, int type) {
    unsigned char id[6];
    if (get8_packet(f) != type) return 0;
    for (int i = 0; i < 6; ++i) id[i] = (unsigned char)get8_packet(f);
    return vorbis_validate(id);
}

/* What the headers ask of the decoder. */
typedef struct {
    int channels;
    int blocksize[2];
    int64_t comment_bytes; /* the block stb_vorbis takes for the comments */
    int64_t setup_bytes;   /* at most what it takes for the rest of its tables */
    int64_t scratch_bytes; /* at most what it takes for a while as it builds them */
} Needs;

/* The identification header: the whole first page. */
static int read_identification(vorb* f, Needs* needs) {
    if (!start_page(f)) return 0;
    if (!(f->page_flag & PAGEFLAG_first_page) || (f->page_flag & (PAGEFLAG_last_page | PAGEFLAG_continued_packet)))
        return 0;
    if (f->segment_count != 1 || f->segments[0] != 30) return 0;
    unsigned char id[6];
    if (get8(f) != VORBIS_packet_id || !getn(f, id, 6) || !vorbis_validate(id)) return 0;
    if (get32(f) != 0) return 0;
    const int channels = get8(f);
    const uint32_t rate = get32(f);
    for (int i = 0; i < 3; ++i) get32(f); /* the bit rates */
    const int blocksizes = get8(f);
    const int log0 = blocksizes & 15, log1 = blocksizes >> 4;
    const int framing = get8(f);
    needs->channels = channels;
    needs->blocksize[0] = 1 << log0;
    needs->blocksize[1] = 1 << log1;
    return !f->eof && channels >= 1 && channels <= LL_VORBIS_MAX_CHANNELS && rate >= LL_VORBIS_MIN_RATE &&
           rate <= LL_VORBIS_MAX_RATE && log0 >= 6 && log1 <= 13 && log0 <= log1 && (framing & 1);
}

/* The comment header: every length it gives is there in the packet. */
static int read_comments(vorb* f, Needs* needs) {
    if (!start_page(f) || !start_packet(f) || !next_segment(f)) return 0;
    if (!packet_header(f, VORBIS_packet_comment)) return 0;
    uint32_t length = 0, count = 0;
    if (!packet_u32(f, &length) || !packet_skip(f, length)) return 0;
    int64_t bytes = setup_size((int64_t)length + 1);
    if (!packet_u32(f, &count) || count > INT32_MAX) return 0;
    bytes += setup_size((int64_t)sizeof(char*) * count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!packet_u32(f, &length) || !packet_skip(f, length)) return 0;
        bytes += setup_size((int64_t)length + 1);
    }
    const int framing = get8_packet(f);
    if (framing == EOP || !(framing & 1)) return 0;
    /* The rest of the packet, as stb_vorbis skips it. */
    skip(f, f->bytes_in_seg);
    f->bytes_in_seg = 0;
    int len;
    do {
        len = next_segment(f);
        skip(f, len);
        f->bytes_in_seg = 0;
    } while (len);
    needs->comment_bytes = bytes;
    return !f->eof;
}

typedef struct {
    int entries;
    int dimensions;
} Book;

static int read_codebook(vorb* f, Book* book, Needs* needs) {
    if (get_bits(f, 8) != 0x42 || get_bits(f, 8) != 0x43 || get_bits(f, 8) != 0x56) return 0;
    const int dimensions = (int)get_bits(f, 16);
    const int entries = (int)get_bits(f, 24);
    const int ordered = (int)get_bits(f, 1);
    const int sparse = ordered ? 0 : (int)get_bits(f, 1);
    if (ran_out(f) || dimensions == 0 || entries == 0) return 0;
    /* Words are at most 30 bits long: stb_vorbis refuses 32, and shifts an int by the length of
     * the words of a small codebook. */
    int used = 0;
    if (ordered) {
        int entry = 0;
        int length = (int)get_bits(f, 5) + 1;
        while (entry < entries) {
            const int n = (int)get_bits(f, ilog(entries - entry));
            if (ran_out(f) || length >= 32 || (length > 30 && n > 0) || entry + n > entries) return 0;
            entry += n;
            ++length;
        }
        used = entries;
    } else {
        for (int j = 0; j < entries; ++j) {
            const int present = sparse ? (int)get_bits(f, 1) : 1;
            if (present && get_bits(f, 5) + 1 > 30) return 0;
            if (ran_out(f)) return 0;
            used += present;
        }
    }
    /* A codebook with no word in it is one stb_vorbis reads out of bounds when it is used. */
    if (used == 0) return 0;
    /* Its lengths, words, sorted words and values, and while it builds them the same again. */
    needs->setup_bytes += setup_size(entries) + setup_size(4ll * entries) + 2 * setup_size(4ll * entries + 4);
    int64_t scratch = setup_size(entries) + 2 * setup_size(4ll * entries);
    const int lookup = (int)get_bits(f, 4);
    if (lookup > 2) return 0;
    if (lookup > 0) {
        get_bits(f, 32);
        get_bits(f, 32);
        const int value_bits = (int)get_bits(f, 4) + 1;
        get_bits(f, 1);
        /* The table of vector values stb_vorbis builds, its size computed in 32 bits; for a table
         * built from a lattice, the side of it, which stb_vorbis finds in floats that overflow an
         * int past a few dozen dimensions. */
        if ((int64_t)entries * dimensions > LL_VORBIS_MAX_CODEBOOK_VALUES) return 0;
        if (lookup == 1 && dimensions > LL_VORBIS_MAX_LATTICE_DIMENSIONS) return 0;
        const int values = lookup == 1 ? lookup1_values(entries, dimensions) : entries * dimensions;
        if (values <= 0) return 0;
        for (int j = 0; j < values; ++j) {
            get_bits(f, value_bits);
            if (ran_out(f)) return 0;
        }
        needs->setup_bytes += setup_size(4ll * entries * dimensions);
        scratch += setup_size(2ll * values);
    }
    if (scratch > needs->scratch_bytes) needs->scratch_bytes = scratch;
    book->entries = entries;
    book->dimensions = dimensions;
    return !ran_out(f);
}

static int read_floor(vorb* f, int books) {
    if (get_bits(f, 16) != 1) return 0; /* stb_vorbis decodes floor type 1 only */
    int classes[31], dimensions[16];
    const int partitions = (int)get_bits(f, 5);
    int max_class = -1;
    for (int j = 0; j < partitions; ++j) {
        classes[j] = (int)get_bits(f, 4);
        if (classes[j] > max_class) max_class = classes[j];
    }
    for (int j = 0; j <= max_class; ++j) {
        dimensions[j] = (int)get_bits(f, 3) + 1;
        const int subclasses = (int)get_bits(f, 2);
        if (subclasses && (int)get_bits(f, 8) >= books) return 0;
        for (int k = 0; k < 1 << subclasses; ++k)
            if ((int)get_bits(f, 8) - 1 >= books) return 0;
    }
    get_bits(f, 2);
    const int range_bits = (int)get_bits(f, 4);
    for (int j = 0; j < partitions; ++j)
        for (int k = 0; k < dimensions[classes[j]]; ++k) get_bits(f, range_bits);
    return !ran_out(f);
}

static int read_residue(vorb* f, const Book* books, int book_count, Needs* needs) {
    if (get_bits(f, 16) > 2) return 0;
    const uint32_t begin = get_bits(f, 24), end = get_bits(f, 24);
    get_bits(f, 24);
    const int classifications = (int)get_bits(f, 6) + 1;
    if (end < begin) return 0;
    const int classbook = (int)get_bits(f, 8);
    if (classbook >= book_count) return 0;
    int cascade[64];
    for (int j = 0; j < classifications; ++j) {
        const int low = (int)get_bits(f, 3);
        const int high = get_bits(f, 1) ? (int)get_bits(f, 5) : 0;
        cascade[j] = high * 8 + low;
    }
    for (int j = 0; j < classifications; ++j)
        for (int k = 0; k < 8; ++k)
            if ((cascade[j] & (1 << k)) && (int)get_bits(f, 8) >= book_count) return 0;
    /* Its books, and the classes of each word of its class book. */
    const Book* c = &books[classbook];
    needs->setup_bytes += setup_size(16ll * classifications) + setup_size((int64_t)sizeof(uint8*) * c->entries) +
                          (int64_t)c->entries * setup_size(c->dimensions);
    return !ran_out(f);
}

static int read_mapping(vorb* f, int channels, int floors, int residues) {
    if (get_bits(f, 16) != 0) return 0;
    const int submaps = get_bits(f, 1) ? (int)get_bits(f, 4) + 1 : 1;
    /* stb_vorbis holds 15 submaps (the format allows 16). */
    if (submaps > 15) return 0;
    if (get_bits(f, 1)) {
        const int steps = (int)get_bits(f, 8) + 1;
        if (steps > channels) return 0;
        for (int k = 0; k < steps; ++k) {
            const int magnitude = (int)get_bits(f, ilog(channels - 1));
            const int angle = (int)get_bits(f, ilog(channels - 1));
            if (magnitude >= channels || angle >= channels || magnitude == angle) return 0;
        }
    }
    if (get_bits(f, 2)) return 0;
    if (submaps > 1)
        for (int j = 0; j < channels; ++j)
            if ((int)get_bits(f, 4) >= submaps) return 0;
    for (int j = 0; j < submaps; ++j) {
        get_bits(f, 8);
        if ((int)get_bits(f, 8) >= floors || (int)get_bits(f, 8) >= residues) return 0;
    }
    return !ran_out(f);
}

/* The setup header: every count and size it gives is there in the packet and within the limits. */
static int read_setup(vorb* f, Needs* needs) {
    if (!start_packet(f) || !packet_header(f, VORBIS_packet_setup)) return 0;
    Book books[256];
    const int book_count = (int)get_bits(f, 8) + 1;
    needs->setup_bytes += setup_size((int64_t)sizeof(Codebook) * book_count);
    for (int i = 0; i < book_count; ++i)
        if (!read_codebook(f, &books[i], needs)) return 0;
    const int transforms = (int)get_bits(f, 6) + 1;
    for (int i = 0; i < transforms; ++i)
        if (get_bits(f, 16) != 0) return 0;
    const int floors = (int)get_bits(f, 6) + 1;
    needs->setup_bytes += setup_size((int64_t)sizeof(Floor) * floors);
    for (int i = 0; i < floors; ++i)
        if (!read_floor(f, book_count)) return 0;
    const int residues = (int)get_bits(f, 6) + 1;
    needs->setup_bytes += setup_size((int64_t)sizeof(Residue) * residues);
    for (int i = 0; i < residues; ++i)
        if (!read_residue(f, books, book_count, needs)) return 0;
    const int mappings = (int)get_bits(f, 6) + 1;
    needs->setup_bytes += setup_size((int64_t)sizeof(Mapping) * mappings) +
                          mappings * setup_size((int64_t)sizeof(MappingChannel) * needs->channels);
    for (int i = 0; i < mappings; ++i)
        if (!read_mapping(f, needs->channels, floors, residues)) return 0;
    const int modes = (int)get_bits(f, 6) + 1;
    for (int i = 0; i < modes; ++i) {
        get_bits(f, 1);
        if (get_bits(f, 16) != 0 || get_bits(f, 16) != 0 || (int)get_bits(f, 8) >= mappings) return 0;
    }
    /* Each channel's buffers, the two block sizes' tables, the decoder itself. */
    const int64_t n = needs->blocksize[1];
    needs->setup_bytes += needs->channels * (setup_size(4 * n) + setup_size(2 * n) + setup_size(2 * (31 * 8 + 2)));
    for (int b = 0; b < 2; ++b) {
        const int64_t m = needs->blocksize[b];
        needs->setup_bytes += 3 * setup_size(2 * m) + setup_size(m) + setup_size(m / 4);
    }
    needs->setup_bytes += setup_size(sizeof(stb_vorbis));
    return !ran_out(f);
}

/* Reads a file's three headers as stb_vorbis will: whether they are whole and within the limits,
 * and what they ask for. */
static int read_headers(const unsigned char* data, int size, Needs* needs) {
    stb_vorbis reader;
    vorbis_init(&reader, NULL);
    reader.stream = reader.stream_start = (uint8*)data;
    reader.stream_end = (uint8*)data + size;
    reader.stream_len = (uint32)size;
    reader.first_decode = TRUE;
    *needs = (Needs){0};
    return read_identification(&reader, needs) && read_comments(&reader, needs) && read_setup(&reader, needs) &&
           needs->setup_bytes + needs->scratch_bytes <= LL_VORBIS_SETUP_BYTES;
}

/* ---- The decode -------------------------------------------------------------------------------- */

EXPORT("ll_vorbis_release") void ll_vorbis_release(LlVorbisDecoded* d) {
    if (!d) return;
    for (int c = 0; c < LL_VORBIS_MAX_CHANNELS; ++c) free(d->planes[c]);
    free(d);
}

static int grow(LlVorbisDecoded* d, int capacity) {
    for (int c = 0; c < d->channels; ++c) {
        float* plane = realloc(d->planes[c], sizeof(float) * (size_t)capacity);
        if (!plane) return 0;
        d->planes[c] = plane;
    }
    return 1;
}

static LlVorbisDecoded* decode_all(stb_vorbis* v) {
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    LlVorbisDecoded* d = calloc(1, sizeof(LlVorbisDecoded));
    if (!d) return NULL;
    d->channels = info.channels;
    d->sampleRate = (int)info.sample_rate;
    const int most = LL_VORBIS_MAX_SAMPLES / d->channels;
    /* The length the stream gives when it is a likely one; the planes grow if the sound runs
     * longer. */
    const unsigned given = stb_vorbis_stream_length_in_samples(v);
    int capacity = given >= 1 && given <= (1u << 20) ? (int)given : 1 << 16;
    if (!grow(d, capacity)) goto fail;
    for (;;) {
        int channels = 0;
        float** out = NULL;
        const int n = stb_vorbis_get_frame_float(v, &channels, &out);
        if (n <= 0) break;
        if (n > most - d->frames) goto fail;
        if (d->frames + n > capacity) {
            while (capacity < d->frames + n) capacity = capacity > most / 2 ? most : capacity * 2;
            if (!grow(d, capacity)) goto fail;
        }
        for (int c = 0; c < d->channels; ++c)
            for (int i = 0; i < n; ++i) d->planes[c][d->frames + i] = out[c][i];
        d->frames += n;
    }
    return d;
fail:
    ll_vorbis_release(d);
    return NULL;
}

EXPORT("ll_vorbis_decode") LlVorbisDecoded* ll_vorbis_decode(const unsigned char* data, int size) {
    Needs needs;
    if (!data || size <= 0 || !read_headers(data, size, &needs)) return NULL;
    const int64_t arena_bytes = needs.comment_bytes + LL_VORBIS_SETUP_BYTES + LL_VORBIS_PACKET_BYTES;
    if (arena_bytes > INT32_MAX) return NULL;
    stb_vorbis_alloc arena = {malloc((size_t)arena_bytes), (int)arena_bytes};
    if (!arena.alloc_buffer) return NULL;
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(data, size, &error, &arena);
    LlVorbisDecoded* d = NULL;
    /* What stb_vorbis left free of the block is the scratch of every packet. */
    if (v && v->temp_offset - v->setup_offset >= LL_VORBIS_PACKET_BYTES) d = decode_all(v);
    stb_vorbis_close(v);
    free(arena.alloc_buffer);
    return d;
}
