#include "graphics/compositor.h"
#include "app/engine.h"
namespace tavrel {
void RefreshScene(Engine&) {}
void RefreshScene(Engine&, const ScreenRect&) {}
void DrawImage(DibImage&, DibImage&, const ScreenRect*, int32_t, int32_t, int32_t, int32_t) {}
void DrawImageRotated(DibImage&, DibImage&, int32_t, int32_t, int32_t, int32_t, int32_t) {}
}  // namespace tavrel
