/* An archive unpacker plug-in for the tests. Its archives are text files,
 * one member a line: "name=content". GetFileInfo finds a member by name
 * (ignoring ASCII case when flag 0x80 is given) and answers with its line
 * number as the position; GetFile writes that member's content into the
 * folder under the base name the line gives.
 *
 * Every call is appended to the file "<archive>.log" so that the tests can
 * check what the engine passed. A member named "no-position" is found with
 * position 0, and for one named "getfile-fails" GetFile reports a failure
 * without writing anything. */
#include <stdio.h>
#include <string.h>

#include "plugins/tavrel_plugin.h"

static int32_t calls;

static void Log(const char* archive, const char* text) {
  char path[1024];
  FILE* f;
  snprintf(path, sizeof path, "%s.log", archive);
  f = fopen(path, "a");
  if (!f) return;
  fprintf(f, "%s\n", text);
  fclose(f);
}

static int SameName(const char* a, size_t aLength, const char* b, int ignoreCase) {
  size_t i;
  if (strlen(b) != aLength) return 0;
  for (i = 0; i < aLength; ++i) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (ignoreCase) {
      if (x >= 'A' && x <= 'Z') x += 32;
      if (y >= 'A' && y <= 'Z') y += 32;
    }
    if (x != y) return 0;
  }
  return 1;
}

/* The line with that number (from 1) or, for number 0, the first line whose
 * name matches; its number, or 0 when there is none. */
static int32_t FindLine(const char* archive, int32_t number, const char* name, int ignoreCase, char* line,
                        size_t size) {
  FILE* f = fopen(archive, "r");
  int32_t n = 0;
  if (!f) return 0;
  while (fgets(line, (int)size, f)) {
    char* equals = strchr(line, '=');
    ++n;
    line[strcspn(line, "\n")] = 0;
    if (!equals) continue;
    if (number == n || (number == 0 && SameName(line, (size_t)(equals - line), name, ignoreCase))) {
      fclose(f);
      return n;
    }
  }
  fclose(f);
  return 0;
}

int32_t GetFileInfo(const char* archive, int32_t length, const char* name, uint32_t flags, TavrFileInfo* info) {
  char line[1024], text[1200];
  int32_t n;
  ++calls;
  snprintf(text, sizeof text, "GetFileInfo call=%d length=%d flags=0x%x name=%s", calls, length, flags, name);
  Log(archive, text);
  n = FindLine(archive, 0, name, (flags & 0x80) != 0, line, sizeof line);
  if (n == 0) return 1;
  memcpy(info->method, "TESTARC", 8);
  info->position = strncmp(line, "no-position=", 12) == 0 ? 0 : (uint32_t)n;
  return 0;
}

int32_t GetFile(const char* archive, int32_t position, const char* folder, uint32_t flags, void* progress,
                int32_t data) {
  char line[1024], text[1200], path[2048];
  char *equals, *base;
  FILE* out;
  ++calls;
  snprintf(text, sizeof text, "GetFile call=%d position=%d flags=0x%x progress=%s data=%d", calls, position, flags,
           progress ? "set" : "null", data);
  Log(archive, text);
  if (FindLine(archive, position, "", 0, line, sizeof line) == 0) return 1;
  equals = strchr(line, '=');
  *equals = 0;
  if (strcmp(line, "getfile-fails") == 0) return 1;
  base = line;
  for (char* p = line; *p; ++p) {
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  snprintf(path, sizeof path, "%s/%s", folder, base);
  out = fopen(path, "wb");
  if (!out) return 1;
  fputs(equals + 1, out);
  fclose(out);
  return 0;
}
