/* An effect plug-in for the tests: counts its calls and remembers the
 * arguments of the last one, which the tests read back through
 * TestLastEffect. */
#include <string.h>

#include "plugins/tavrel_plugin.h"

typedef struct TestEffectCall {
  int32_t calls;
  void* window;
  void* screenSurface;
  void* sceneSurface;
  uint8_t* screenBits;
  uint8_t* sceneBits;
  int32_t rect[4];
  char parameters[256];
  int32_t duration;
} TestEffectCall;

static TestEffectCall last;

int32_t Effect(void* window, void* screenSurface, void* sceneSurface, uint8_t* screenBits, uint8_t* sceneBits,
               const int32_t* rect, const char* parameters, int32_t duration) {
  ++last.calls;
  last.window = window;
  last.screenSurface = screenSurface;
  last.sceneSurface = sceneSurface;
  last.screenBits = screenBits;
  last.sceneBits = sceneBits;
  memcpy(last.rect, rect, sizeof last.rect);
  strncpy(last.parameters, parameters, sizeof last.parameters - 1);
  last.parameters[sizeof last.parameters - 1] = 0;
  last.duration = duration;
  return 0;
}

const TestEffectCall* TestLastEffect(void) { return &last; }
