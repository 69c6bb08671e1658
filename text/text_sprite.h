#pragma once
#include "core/dib_image.h"
#include "graphics/image_tag.h"
// Text sprites: pictures of a text, one cell per colour, each the text in
// its colour followed by its mask.
namespace tavrel {

struct Engine;
struct DibImage;
struct TextSpriteTag;

// Draws the sprite into `image` (already reset) and sets its fields.
void BuildTextSprite(Engine& e, DibImage& image, const TextSpriteTag& sprite);

}  // namespace tavrel
