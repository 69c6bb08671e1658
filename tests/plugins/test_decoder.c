/* A picture decoder plug-in for the tests. Its "format" is a container of
 * the exact answer to give, so that a test can hand the engine any header,
 * honest or lying:
 *
 *   "TPIC"  u32 result  u32 infoLength  info bytes  u32 bitsLength  bits bytes
 *
 * (little-endian). A length of 0xFFFFFFFF hands over a null block. A
 * nonzero result is returned as the call's failure, with both handles set
 * to a bogus address that must not be freed. A call that breaks the
 * convention (nonzero length, flags or data, or a progress callback)
 * returns 2; a file that cannot be read returns 3. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plugins/tavrel_plugin.h"

static const uint32_t kNullBlock = 0xFFFFFFFFu;

static int ReadU32(FILE* f, uint32_t* value) {
  unsigned char b[4];
  if (fread(b, 1, 4, f) != 4) return 0;
  *value = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
  return 1;
}

/* Reads a length and that many bytes into a new block of exactly that size. */
static int ReadBlock(FILE* f, void** block) {
  uint32_t length;
  if (!ReadU32(f, &length)) return 0;
  if (length == kNullBlock) {
    *block = NULL;
    return 1;
  }
  *block = malloc(length ? length : 1);
  if (*block == NULL) return 0;
  if (fread(*block, 1, length, f) != length) {
    free(*block);
    *block = NULL;
    return 0;
  }
  return 1;
}

int32_t GetPicture(const char* file, int32_t length, uint32_t flags, void** info, void** bits, void* progress,
                   int32_t data) {
  if (length != 0 || flags != 0 || progress != NULL || data != 0) return 2;
  FILE* f = fopen(file, "rb");
  if (f == NULL) return 3;
  char magic[4];
  uint32_t result;
  void* infoBlock = NULL;
  void* bitsBlock = NULL;
  if (fread(magic, 1, 4, f) != 4 || memcmp(magic, "TPIC", 4) != 0 || !ReadU32(f, &result) ||
      !ReadBlock(f, &infoBlock) || !ReadBlock(f, &bitsBlock)) {
    free(infoBlock);
    fclose(f);
    return 3;
  }
  fclose(f);
  if (result != 0) {
    free(infoBlock);
    free(bitsBlock);
    *info = (void*)16;
    *bits = (void*)16;
    return (int32_t)result;
  }
  *info = infoBlock;
  *bits = bitsBlock;
  return 0;
}
