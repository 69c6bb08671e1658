/* A sound-press plug-in for the tests. Its "format" is a wave file behind a
 * four-byte mark:
 *
 *   "TSPR"  the bytes of a wave file
 *
 * expand(source, target) writes the wave to target; a source without the
 * mark gives an empty target. TestExpandCount tells how often expand ran. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static int32_t expandCount = 0;

int32_t expand(const char* source, const char* target) {
  ++expandCount;
  FILE* in = fopen(source, "rb");
  if (in == NULL) return 1;
  FILE* out = fopen(target, "wb");
  if (out == NULL) {
    fclose(in);
    return 1;
  }
  char mark[4];
  if (fread(mark, 1, 4, in) == 4 && memcmp(mark, "TSPR", 4) == 0) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) fwrite(buffer, 1, n, out);
  }
  fclose(in);
  fclose(out);
  return 0;
}

int32_t TestExpandCount(void) { return expandCount; }
