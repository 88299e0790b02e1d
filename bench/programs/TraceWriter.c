/* A program that only writes a trace: it reads the file IN whole, then writes its lines to OUT one
   by one through a buffered stream, as the simulator writes its trace. The whole-process benchmark
   compares the simulator with it: the least a process that writes that trace can cost. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: trace-writer IN OUT\n", stderr);
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    if (!in) return 1;
    size_t size = 0, room = 1 << 16;
    char* text = malloc(room);
    for (size_t got; text && (got = fread(text + size, 1, room - size, in)) > 0;) {
        size += got;
        if (size == room) text = realloc(text, room *= 2);
    }
    fclose(in);
    if (!text) return 1;
    FILE* out = fopen(argv[2], "wb");
    if (!out) return 1;
    for (const char* line = text; line < text + size;) {
        const char* end = memchr(line, '\n', (size_t)(text + size - line));
        const size_t length = end ? (size_t)(end - line) : (size_t)(text + size - line);
        fwrite(line, 1, length, out);
        fputc('\n', out);
        line += length + 1;
    }
    free(text);
    return fclose(out) == 0 ? 0 : 1;
}
