#pragma once
// Fonts: faces found by name through fontconfig, loaded with FreeType once
// and kept, and single characters rendered into 8-bit coverage pictures,
// placed by the metrics that the scripts' text layouts were made for.
//
// Face names arrive as the scripts give them (Shift-JIS Windows names):
//   "ＭＳ ゴシック", "MS Gothic"   -> IPAGothic
//   "ＭＳ 明朝", "MS Mincho"       -> IPAMincho
//   "ＭＳ Ｐゴシック", "MS PGothic" -> IPAPGothic
//   "ＭＳ Ｐ明朝", "MS PMincho"    -> IPAPMincho
// (full-width letters and the ideographic space count as their ASCII forms,
// letter case is ignored); any other name is the fontconfig font of that
// family when one that covers Japanese exists, else IPAGothic; without
// IPAGothic, fontconfig's preferred Japanese font.
//
// Sizes follow the font request a script's size means:
//   height > 0  the cell height: ascent + descent, where the face's ascent
//               and descent are its OS/2 winAscent and winDescent, so
//               y pixels per em = height × unitsPerEm / (winAscent + winDescent);
//   height < 0  the em height: y pixels per em = −height;
//   height = 0  the default cell height of 16 pixels;
//   width ≠ 0   the average character width |width|: a face that covers
//               Japanese counts half its em as the average width (a
//               half-width character), so x pixels per em = 2 × |width| and a
//               full-width character is 2 × |width| wide; other faces use
//               their OS/2 xAvgCharWidth;
//   width = 0   x pixels per em = y pixels per em.
// The text output at (x, y) puts the top of the cell at y and the baseline
// at y + ascent, ascent = round(winAscent × y pixels per em / unitsPerEm);
// the pen starts at x and moves by each character's advance rounded to
// whole pixels.
//
// Weight 600 and above: the regular face is thickened along the line by
// FreeType's synthetic-bold strength (a 24th of the em height, at least one
// pixel), its left edge (top edge for upright characters in vertical text)
// kept, the advance widened by as much: a bold face simulated for fonts
// that have none, which keeps bold text in the cells a script laid it out
// for. Faces are always taken in their regular style.
//
// Vertical fonts (the "@" face with the text rotated 90° clockwise, lines
// running down the screen): the pen stands at the right edge of the cell,
// the top of the rotated cell, and moves down. Full-width characters stand
// upright, replaced by their vertical forms (so 、。 sit at the top right
// and brackets, long vowel marks and dashes turn): the glyph that HarfBuzz
// gives the character in a Japanese line running down, through the face's
// 'vert' substitution ('vrt2' for a face that has only that), looked up once
// per character and face. The em square fills the advance (y) and is
// centred across the cell height (x), each axis at the scale the rotated
// font gives it. Single-byte characters lie on their side, rotated with the
// text.
//
// Glyphs are rendered from outlines without hinting and without embedded
// bitmaps, so the same face gives the same pixels at any size.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// A font as the engine asks for one.
struct FontRequest {
  std::string_view face;  // Shift-JIS face name; a leading '@' is ignored
  int32_t height = 0;     // see above
  int32_t width = 0;
  int32_t weight = 400;
  bool vertical = false;
};

// The cell of an open font, in pixels.
struct FontMetrics {
  int32_t ascent = 0;   // cell top to baseline
  int32_t descent = 0;  // baseline to cell bottom
  int32_t height = 0;   // ascent + descent
};

// One rendered character. Pixel (0, 0) lies at (pen x + left, pen y + top),
// where for horizontal fonts the pen stands on the top of the cell; rows are
// top first, coverage 0 … 255 (only 0 and 255 when monochrome). The pixels
// stay valid until the next Render.
struct GlyphBitmap {
  const uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t advance = 0;  // pen movement: along x, or along y for vertical fonts
};

// The face that serves a name.
struct FaceChoice {
  std::string file;    // the font file; empty when no font is installed
  int32_t index = 0;   // face index within the file
  std::string family;  // its family name (UTF-8)
};

// Finds the face for a Shift-JIS face name by the rules above.
FaceChoice ChooseFace(std::string_view faceSjis);

// The installed fixed-pitch fonts that cover Japanese: family names in
// UTF-8, sorted, each once.
std::vector<std::string> ListJapaneseFixedPitchFaces();

// "FreeType x.y.z": the rasteriser's version, on which exact glyph pixels
// depend.
std::string FreeTypeVersion();

// Open faces and fonts. Not thread-safe; one per engine.
class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // A font for the request, found among the open ones or opened now: its
  // number, or −1 when no face is installed or the size is beyond what is
  // drawn (an em of more than 4096 pixels). Numbers stay valid until the
  // next Open.
  int Open(const FontRequest& request);
  const FontMetrics& Metrics(int font) const;
  // Renders a Shift-JIS character: a single byte, or lead << 8 | trail.
  // A character the face lacks is drawn as the face's missing-glyph picture.
  // False when nothing could be rendered (out then holds only the advance).
  bool Render(int font, uint16_t code, bool antialiased, GlyphBitmap* out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrel
