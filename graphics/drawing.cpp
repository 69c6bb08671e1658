#include "graphics/drawing.h"
#include "app/engine.h"
namespace tavrel {
void ApplyColorFilters(Engine&, const ScreenRect&) {}
void DrawBarsAndNumbers(Engine&, const ScreenRect&) {}
}  // namespace tavrel
