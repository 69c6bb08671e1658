#pragma once
// LoadImageTag: the one entry through which every picture is loaded, from
// disk, an archive, a decoder plug-in or a text.
#include <string_view>

#include "core/dib_image.h"

namespace tavrel {

struct Engine;
struct DibImage;

// Loads the picture the tag names into the image. Loading the tag the image
// holds already only rewinds its animation. Errors are fatal, except where
// jpegmode, noloaderror or the dummy mode silence them.
void LoadImageTag(Engine& e, DibImage& image, std::string_view tag);

// The same in dummy mode, for the engine's optional default pictures: a
// missing file gives a small black picture.
void LoadOptionalImageTag(Engine& e, DibImage& image, std::string_view tag);
// The engine's own default pictures (click cursors, lookback buttons): as
// LoadOptionalImageTag, and kept out of the file log, since they are no
// picture the game showed.
void LoadDefaultPicture(Engine& e, DibImage& image, std::string_view tag);

}  // namespace tavrel
