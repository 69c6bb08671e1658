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

/*
 * Archive unpackers (registered with arc "archive|plug-in") follow the
 * published archive plug-in convention.
 *
 * GetFileInfo(archive, 0, name, 0x80, &info): looks the file up in the
 * archive (0x80: ignoring case); 0 and a non-zero info.position is success.
 * GetFile(archive, info.position, folder, 0, NULL, 0): writes the file into
 * the folder under its base name; 0 is success.
 */
#pragma pack(push, 1)
typedef struct TavrFileInfo {
  unsigned char method[8];
  uint32_t position;
  uint32_t compressedSize;
  uint32_t fileSize;
  int32_t timestamp;
  char path[200];
  char fileName[200];
  uint32_t crc;
} TavrFileInfo;
#pragma pack(pop)

typedef int32_t (*TavrGetFileInfoFunc)(const char* archive, int32_t length, const char* name, uint32_t flags,
                                       TavrFileInfo* info);
typedef int32_t (*TavrGetFileFunc)(const char* archive, int32_t position, const char* folder, uint32_t flags,
                                   void* progress, int32_t data);

/*
 * Picture decoders (registered with spi "plug-in|extension") follow the
 * published image plug-in convention.
 *
 * GetPicture(file, 0, 0, &info, &bits, NULL, 0): decodes the picture file;
 * 0 is success. `info` then holds a BITMAPINFO (the 40-byte header and the
 * palette) and `bits` the pixel rows, bottom-up, each padded to 4 bytes.
 * Both blocks are allocated by the plug-in with malloc; the engine copies
 * them and releases them with free.
 */
typedef int32_t (*TavrGetPictureFunc)(const char* file, int32_t length, uint32_t flags, void** info, void** bits,
                                      void* progress, int32_t data);

/*
 * Effect plug-ins (effect type 99, mask string "library/parameters") export
 * Effect, which animates a picture change and returns when it is done.
 *   window         the main window (opaque; null when there is no window)
 *   screenSurface  the picture on the screen now, the old one (opaque: the
 *                  engine's DibSection)
 *   sceneSurface   the new picture (opaque: the engine's DibSection)
 *   screenBits     the pixel memory of screenSurface
 *   sceneBits      the pixel memory of sceneSurface; both are 24-bit
 *                  (blue, green, red), rows bottom-up, each row padded to a
 *                  multiple of 4 bytes, the size of the game screen
 *   rect           {left, top, right, bottom}, inclusive, within the screen
 *   parameters     the text after the first '/', Shift-JIS, NUL-terminated
 *                  (empty when there is none)
 *   duration       milliseconds, already adjusted for the effect speed and
 *                  skipping
 * The result is not used. Afterwards the engine copies the rectangle of the
 * new picture onto the screen and shows it.
 */
typedef int32_t (*TavrEffectFunc)(void* window, void* screenSurface, void* sceneSurface, uint8_t* screenBits,
                                  uint8_t* sceneBits, const int32_t* rect, const char* parameters,
                                  int32_t duration);

#ifdef __cplusplus
}
#endif

#endif
