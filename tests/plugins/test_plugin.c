/* An exec_dll plug-in for the tests: echoes its arguments into the result
 * string, counts its calls in the result number, and asks for a repaint when
 * the arguments are "repaint". */
#include <string.h>

#include "plugins/tavrel_plugin.h"

static int32_t calls;

int32_t TavrPlugInMain(void* instance, void* window, const char* arguments, int32_t* resultNumber,
                       char* resultString) {
  (void)instance;
  (void)window;
  ++calls;
  *resultNumber = calls;
  strncpy(resultString, arguments, 255);
  resultString[255] = 0;
  return strcmp(arguments, "repaint") == 0 ? 1 : 0;
}
