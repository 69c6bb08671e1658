/*
 * The interface between Tavrel and plug-in libraries: native shared
 * libraries that a game loads by name. Plug-ins are plain C; every call uses
 * the C calling convention.
 */
#ifndef TAVREL_PLUGIN_H
#define TAVREL_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * exec_dll "library/arguments" calls the library's TavrPlugInMain.
 *   instance      the engine's module handle (opaque; may be null)
 *   window        the main window (opaque; null when there is no window)
 *   arguments     the text after the first '/', Shift-JIS, NUL-terminated
 *   resultNumber  the number that getret reads into a numeric variable
 *   resultString  256 bytes that getret reads into a string variable,
 *                 NUL-terminated
 * A result of 1 asks the engine to repaint the whole screen.
 */
typedef int32_t (*TavrPlugInMainFunc)(void* instance, void* window, const char* arguments,
                                      int32_t* resultNumber, char* resultString);

#ifdef __cplusplus
}
#endif

#endif
