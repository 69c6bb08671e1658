#include "text/text_sprite.h"
namespace tavrel {
void BuildTextSprite(Engine&, DibImage&, const TextSpriteSpec&) {}
}  // namespace tavrel
