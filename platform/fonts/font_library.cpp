#include "platform/fonts/font_library.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>
#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <unordered_map>

#include "core/strings.h"
#include "platform/text_encoding.h"

#if defined(__SANITIZE_ADDRESS__)
#define TAVREL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVREL_LEAK_CHECKED 1
#endif
#endif
#ifdef TAVREL_LEAK_CHECKED
// fontconfig loses a few hundred bytes once per process while it parses its
// configuration files; the leak checker is told to ignore what it allocates.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace tavrel {
namespace {

constexpr double kMaxPixelsPerEm = 4096;
constexpr int32_t kDefaultCellHeight = 16;
constexpr size_t kMaxOpenFonts = 64;
constexpr uint32_t kUnicodeUnknown = 0xFFFFFFFF;  // not converted yet
constexpr uint32_t kUnicodeNone = 0;              // no Unicode form
constexpr uint16_t kGlyphUnknown = 0xFFFF;         // not looked up yet (no face has 65536 glyphs)

// ---- Face names -----------------------------------------------------------

// Lower-cased ASCII with full-width letters and digits as ASCII and no
// blanks (ASCII or ideographic), for comparing Windows face names.
std::string NormalizeFaceName(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // U+FF01 … U+FF5E: EF BC 81 … EF BD 9E; U+3000: E3 80 80.
    if (c == 0xEF && i + 2 < utf8.size()) {
      unsigned char c1 = static_cast<unsigned char>(utf8[i + 1]);
      unsigned char c2 = static_cast<unsigned char>(utf8[i + 2]);
      uint32_t cp = ((c & 0x0Fu) << 12) | ((c1 & 0x3Fu) << 6) | (c2 & 0x3Fu);
      if (cp >= 0xFF01 && cp <= 0xFF5E) {
        char a = static_cast<char>(cp - 0xFEE0);
        a = AsciiLower(a);
        out += a;
        i += 3;
        continue;
      }
    }
    if (c == 0xE3 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
        static_cast<unsigned char>(utf8[i + 2]) == 0x80) {
      i += 3;
      continue;
    }
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    out += AsciiLower(static_cast<char>(c));
    ++i;
  }
  return out;
}

// The Windows Japanese faces and their stand-ins (normalised names).
struct FaceAlias {
  const char* windowsName;
  const char* family;
};
constexpr FaceAlias kFaceAliases[] = {
    {"msゴシック", "IPAGothic"},   {"msgothic", "IPAGothic"},   {"ms明朝", "IPAMincho"},
    {"msmincho", "IPAMincho"},     {"mspゴシック", "IPAPGothic"}, {"mspgothic", "IPAPGothic"},
    {"msp明朝", "IPAPMincho"},     {"mspmincho", "IPAPMincho"},
};

bool CoversJapanese(FcPattern* font) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch) return false;
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
}

FaceChoice ChoiceOf(FcPattern* font) {
  FaceChoice c;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  int index = 0;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return c;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch) c.family = reinterpret_cast<char*>(family);
  c.file = reinterpret_cast<char*>(file);
  c.index = index;
  return c;
}

// fontconfig's best outline font for Japanese, of that family when a family
// is given; empty when it has none.
FaceChoice MatchJapanese(const std::string* family) {
  FaceChoice choice;
  if (!FcInit()) return choice;
  FcPattern* pattern = FcPatternCreate();
  if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family->c_str()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (font == nullptr) return choice;
  bool familyMatches = family == nullptr;
  const std::string wanted = family ? NormalizeFaceName(*family) : std::string();
  FcChar8* name = nullptr;
  for (int i = 0; !familyMatches && FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    familyMatches = NormalizeFaceName(reinterpret_cast<const char*>(name)) == wanted;
  }
  if (familyMatches && CoversJapanese(font)) choice = ChoiceOf(font);
  FcPatternDestroy(font);
  return choice;
}

// ---- Vertical forms ---------------------------------------------------------

// Punctuation, the long vowel mark and other symbols belong to no script of
// their own; in Japanese text they are shaped as kana, whose Japanese
// language system is where Japanese faces keep their vertical forms.
hb_script_t JapaneseScriptOf(uint32_t u) {
  const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), u);
  if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN) {
    return HB_SCRIPT_KATAKANA;
  }
  return script;
}

// True when the face's substitutions include the feature.
bool HasSubstitutionFeature(hb_face_t* face, hb_tag_t feature) {
  hb_tag_t tags[32];
  unsigned start = 0, count = 0;
  do {
    count = std::size(tags);
    hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, start, &count, tags);
    if (std::find(tags, tags + count, feature) != tags + count) return true;
    start += count;
  } while (count == std::size(tags));
  return false;
}

}  // namespace

FaceChoice ChooseFace(std::string_view faceSjis) {
  if (!faceSjis.empty() && faceSjis[0] == '@') faceSjis.remove_prefix(1);
  std::string utf8 = SjisToUtf8(faceSjis);
  std::string normalized = NormalizeFaceName(utf8);
  std::string family = utf8;
  for (const FaceAlias& alias : kFaceAliases) {
    if (normalized == alias.windowsName) family = alias.family;
  }
  FaceChoice c;
  if (!family.empty()) c = MatchJapanese(&family);
  if (c.file.empty()) {
    static const std::string fallback = "IPAGothic";
    c = MatchJapanese(&fallback);
  }
  if (c.file.empty()) c = MatchJapanese(nullptr);
  return c;
}

std::vector<std::string> ListJapaneseFixedPitchFaces() {
  std::set<std::string> names;
  if (!FcInit()) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_LANG, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
    int spacing = FC_PROPORTIONAL;
    FcChar8* family = nullptr;
    FcPatternGetInteger(fonts->fonts[i], FC_SPACING, 0, &spacing);
    // Dual-width fonts (half-width and full-width characters) are the
    // fixed-pitch Japanese faces.
    if (spacing < FC_DUAL) continue;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
    names.insert(reinterpret_cast<char*>(family));
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return {names.begin(), names.end()};
}

std::string FreeTypeVersion() {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return "FreeType";
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(lib, &major, &minor, &patch);
  FT_Done_FreeType(lib);
  return "FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// ---- The library ------------------------------------------------------------

struct FontLibrary::Impl {
  struct Face {
    std::string file;
    int32_t index = 0;
    FT_Face ft = nullptr;
    int32_t unitsPerEm = 0;
    int32_t cellAscent = 0, cellDescent = 0;  // winAscent, winDescent (font units)
    int32_t averageWidth = 0;                 // font units
    int32_t emTop = 0;                        // top of the em square above the baseline (font units)
    // Vertical forms, set up by the first vertical font of the face: the
    // face for HarfBuzz, and per Shift-JIS character the glyph it stands
    // upright with, looked up once.
    hb_font_t* shaper = nullptr;
    // The face has 'vrt2' but no 'vert': 'vrt2' is asked for, as HarfBuzz
    // applies only 'vert' by itself in vertical text.
    bool vrt2Only = false;
    std::vector<uint16_t> uprightGlyph;
  };
  struct Font {
    std::string name;  // the face name asked for, without '@'
    int32_t height = 0, width = 0, weight = 0;
    bool vertical = false;
    int face = -1;
    FT_Size size = nullptr;     // x, y pixels per em of the font
    FT_Size upright = nullptr;  // vertical fonts: the axes swapped, for upright characters
    double xPpem = 0, yPpem = 0;
    FT_Pos boldStrength = 0;  // 26.6 pixels; 0 when not bold
    FontMetrics metrics;
  };

  FT_Library lib = nullptr;
  iconv_t toUnicode = reinterpret_cast<iconv_t>(-1);
  std::vector<uint32_t> unicode = std::vector<uint32_t>(65536, kUnicodeUnknown);
  std::vector<Face> faces;
  std::unordered_map<std::string, int> faceByName;  // Shift-JIS name -> face, −1: none
  std::vector<Font> fonts;
  std::vector<uint8_t> pixels;  // the last rendered character
  hb_buffer_t* shaping = hb_buffer_create();  // one character at a time
  const hb_language_t japanese = hb_language_from_string("ja", -1);

  Impl() {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    toUnicode = iconv_open("UTF-32LE", "CP932");
  }
  ~Impl() {
    CloseFonts();
    hb_buffer_destroy(shaping);
    for (Face& f : faces) {
      hb_font_destroy(f.shaper);  // before its FreeType face, which it holds a reference to
      if (f.ft) FT_Done_Face(f.ft);
    }
    if (lib) FT_Done_FreeType(lib);
    if (toUnicode != reinterpret_cast<iconv_t>(-1)) iconv_close(toUnicode);
  }

  void CloseFonts() {
    for (Font& f : fonts) {
      if (f.size) FT_Done_Size(f.size);
      if (f.upright) FT_Done_Size(f.upright);
    }
    fonts.clear();
  }

  uint32_t Unicode(uint16_t code) {
    uint32_t& u = unicode[code];
    if (u != kUnicodeUnknown) return u;
    u = kUnicodeNone;
    if (code < 0x80) {
      u = code;
    } else if (toUnicode != reinterpret_cast<iconv_t>(-1)) {
      char in[2];
      size_t inLeft = 0;
      if (code > 0xFF) {
        in[0] = static_cast<char>(code >> 8);
        in[1] = static_cast<char>(code & 0xFF);
        inLeft = 2;
      } else {
        in[0] = static_cast<char>(code);
        inLeft = 1;
      }
      uint8_t out[8];
      char* src = in;
      char* dst = reinterpret_cast<char*>(out);
      size_t outLeft = sizeof out;
      iconv(toUnicode, nullptr, nullptr, nullptr, nullptr);
      if (iconv(toUnicode, &src, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1) && inLeft == 0 &&
          outLeft == 4) {
        u = static_cast<uint32_t>(out[0]) | static_cast<uint32_t>(out[1]) << 8 | static_cast<uint32_t>(out[2]) << 16 |
            static_cast<uint32_t>(out[3]) << 24;
      }
    }
    return u;
  }

  int FaceFor(const std::string& name) {
    auto found = faceByName.find(name);
    if (found != faceByName.end()) return found->second;
    int result = -1;
    FaceChoice choice = ChooseFace(name);
    if (!choice.file.empty() && lib != nullptr) {
      for (size_t i = 0; i < faces.size() && result < 0; ++i) {
        if (faces[i].file == choice.file && faces[i].index == choice.index) result = static_cast<int>(i);
      }
      if (result < 0) result = LoadFace(choice);
    }
    faceByName.emplace(name, result);
    return result;
  }

  int LoadFace(const FaceChoice& choice) {
    Face f;
    if (FT_New_Face(lib, choice.file.c_str(), choice.index, &f.ft) != 0) return -1;
    FT_Select_Charmap(f.ft, FT_ENCODING_UNICODE);
    f.file = choice.file;
    f.index = choice.index;
    f.unitsPerEm = f.ft->units_per_EM > 0 ? f.ft->units_per_EM : 1000;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      f.cellAscent = os2->usWinAscent;
      f.cellDescent = os2->usWinDescent;
    } else if (f.ft->ascender - f.ft->descender > 0) {
      f.cellAscent = f.ft->ascender;
      f.cellDescent = -f.ft->descender;
    } else {
      f.cellAscent = f.unitsPerEm * 4 / 5;
      f.cellDescent = f.unitsPerEm - f.cellAscent;
    }
    bool japanese = FT_Get_Char_Index(f.ft, 0x3042) != 0;  // あ
    f.averageWidth = f.unitsPerEm / 2;
    if (!japanese && os2 && os2->xAvgCharWidth > 0) f.averageWidth = os2->xAvgCharWidth;
    // The em square as vertical text sees it: the typographic ascender when
    // ascender and descender span exactly one em, else the em centred on the
    // cell.
    if (os2 && os2->sTypoAscender - os2->sTypoDescender == f.unitsPerEm) {
      f.emTop = os2->sTypoAscender;
    } else {
      f.emTop = f.cellAscent - (f.cellAscent + f.cellDescent - f.unitsPerEm) / 2;
    }
    faces.push_back(std::move(f));
    return static_cast<int>(faces.size() - 1);
  }

  static void PrepareVerticalForms(Face& face) {
    // HarfBuzz reads the face's tables through FreeType and maps characters
    // with its own cmap reader.
    hb_face_t* tables = hb_ft_face_create_referenced(face.ft);
    face.shaper = hb_font_create(tables);
    face.vrt2Only = !HasSubstitutionFeature(tables, HB_TAG('v', 'e', 'r', 't')) &&
                    HasSubstitutionFeature(tables, HB_TAG('v', 'r', 't', '2'));
    hb_face_destroy(tables);
    face.uprightGlyph.assign(65536, kGlyphUnknown);
  }

  // The glyph of a full-width character in vertical text: the one the
  // face's vertical substitution gives for it in a Japanese line running
  // down, else its own glyph.
  uint16_t UprightGlyph(Face& face, uint16_t code, uint32_t u, FT_UInt glyph) {
    uint16_t& cached = face.uprightGlyph[code];
    if (cached == kGlyphUnknown) cached = static_cast<uint16_t>(VerticalSubstitute(face, u, glyph));
    return cached;
  }

  FT_UInt VerticalSubstitute(const Face& face, uint32_t u, FT_UInt glyph) {
    if (u == kUnicodeNone || glyph == 0) return glyph;
    hb_buffer_clear_contents(shaping);
    hb_buffer_add_utf32(shaping, &u, 1, 0, 1);
    hb_buffer_set_direction(shaping, HB_DIRECTION_TTB);
    hb_buffer_set_script(shaping, JapaneseScriptOf(u));
    hb_buffer_set_language(shaping, japanese);
    static const hb_feature_t vrt2{HB_TAG('v', 'r', 't', '2'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    hb_shape(face.shaper, shaping, face.vrt2Only ? &vrt2 : nullptr, face.vrt2Only ? 1 : 0);
    unsigned count = 0;
    const hb_glyph_info_t* shaped = hb_buffer_get_glyph_infos(shaping, &count);
    hb_codepoint_t nominal = 0;
    // Only a substitution of one glyph by another counts: a character the
    // vertical forms leave alone keeps the glyph FreeType's cmap gives it.
    if (count != 1 || !hb_font_get_nominal_glyph(face.shaper, u, &nominal) || shaped[0].codepoint == nominal ||
        shaped[0].codepoint >= static_cast<hb_codepoint_t>(face.ft->num_glyphs)) {
      return glyph;
    }
    return shaped[0].codepoint;
  }

  static bool SetSize(FT_Face face, FT_Size size, double xPpem, double yPpem) {
    auto fixed = [](double ppem) { return std::max<FT_F26Dot6>(1, static_cast<FT_F26Dot6>(std::lround(ppem * 64))); };
    return FT_Activate_Size(size) == 0 && FT_Set_Char_Size(face, fixed(xPpem), fixed(yPpem), 72, 72) == 0;
  }

  int Open(const FontRequest& request) {
    std::string_view name = request.face;
    if (!name.empty() && name[0] == '@') name.remove_prefix(1);
    for (size_t i = 0; i < fonts.size(); ++i) {
      const Font& f = fonts[i];
      if (f.height == request.height && f.width == request.width && f.weight == request.weight &&
          f.vertical == request.vertical && f.name == name) {
        return static_cast<int>(i);
      }
    }
    int faceIndex = FaceFor(std::string(name));
    if (faceIndex < 0) return -1;
    Face& face = faces[static_cast<size_t>(faceIndex)];
    Font f;
    f.name.assign(name);
    f.height = request.height;
    f.width = request.width;
    f.weight = request.weight;
    f.vertical = request.vertical;
    f.face = faceIndex;
    const double em = face.unitsPerEm;
    const double cell = face.cellAscent + face.cellDescent;
    if (request.height > 0) {
      f.yPpem = request.height * em / cell;
    } else if (request.height < 0) {
      f.yPpem = -static_cast<double>(request.height);
    } else {
      f.yPpem = kDefaultCellHeight * em / cell;
    }
    f.xPpem = request.width != 0 ? std::abs(static_cast<double>(request.width)) * em / face.averageWidth : f.yPpem;
    if (f.xPpem > kMaxPixelsPerEm || f.yPpem > kMaxPixelsPerEm) return -1;
    f.metrics.ascent = static_cast<int32_t>(std::lround(face.cellAscent * f.yPpem / em));
    if (request.height > 0) {
      f.metrics.height = request.height;
      f.metrics.descent = request.height - f.metrics.ascent;
    } else {
      f.metrics.descent = static_cast<int32_t>(std::lround(face.cellDescent * f.yPpem / em));
      f.metrics.height = f.metrics.ascent + f.metrics.descent;
    }
    if (request.weight >= 600) f.boldStrength = std::max<FT_Pos>(64, std::lround(f.yPpem * 64 / 24));
    if (fonts.size() >= kMaxOpenFonts) CloseFonts();
    if (FT_New_Size(face.ft, &f.size) != 0) return -1;
    bool ok = SetSize(face.ft, f.size, f.xPpem, f.yPpem);
    if (ok && request.vertical) {
      ok = FT_New_Size(face.ft, &f.upright) == 0 && SetSize(face.ft, f.upright, f.yPpem, f.xPpem);
      if (face.shaper == nullptr) PrepareVerticalForms(face);
    }
    if (!ok) {
      if (f.size) FT_Done_Size(f.size);
      if (f.upright) FT_Done_Size(f.upright);
      return -1;
    }
    fonts.push_back(std::move(f));
    return static_cast<int>(fonts.size() - 1);
  }

  // Thickens the outline along one axis by the font's bold strength, its
  // left (or top) edge kept where it was.
  static void Embolden(FT_Outline* outline, FT_Pos strength, bool alongY) {
    if (strength == 0) return;
    FT_BBox before, after;
    FT_Outline_Get_CBox(outline, &before);
    FT_Outline_EmboldenXY(outline, alongY ? 0 : strength, alongY ? strength : 0);
    FT_Outline_Get_CBox(outline, &after);
    FT_Outline_Translate(outline, before.xMin - after.xMin, before.yMax - after.yMax);
  }

  bool Render(int fontIndex, uint16_t code, bool antialiased, GlyphBitmap* out) {
    *out = GlyphBitmap{};
    if (fontIndex < 0 || static_cast<size_t>(fontIndex) >= fonts.size()) return false;
    const Font& font = fonts[static_cast<size_t>(fontIndex)];
    Face& face = faces[static_cast<size_t>(font.face)];
    FT_Face ft = face.ft;
    const uint32_t u = Unicode(code);
    FT_UInt glyph = u == kUnicodeNone ? 0 : FT_Get_Char_Index(ft, u);
    const bool upright = font.vertical && code > 0xFF;
    if (upright) glyph = UprightGlyph(face, code, u, glyph);
    const FT_Int32 loadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    FT_Fixed advanceUnits = 0;
    FT_Get_Advance(ft, glyph, FT_LOAD_NO_SCALE, &advanceUnits);
    const double em = face.unitsPerEm;
    out->advance = static_cast<int32_t>(std::lround(advanceUnits * font.xPpem / em)) +
                   static_cast<int32_t>((font.boldStrength + 32) >> 6);
    if (FT_Activate_Size(upright ? font.upright : font.size) != 0) return false;
    if (FT_Load_Glyph(ft, glyph, loadFlags) != 0) return false;
    FT_GlyphSlot slot = ft->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    Embolden(&slot->outline, font.boldStrength, upright);
    if (font.vertical && !upright) {
      // Lying on its side: rotated 90° clockwise with the text.
      FT_Matrix clockwise{0, 0x10000, -0x10000, 0};
      FT_Outline_Transform(&slot->outline, &clockwise);
    }
    if (FT_Render_Glyph(slot, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return false;
    const FT_Bitmap& b = slot->bitmap;
    const int32_t w = static_cast<int32_t>(b.width);
    const int32_t h = static_cast<int32_t>(b.rows);
    pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* src = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
      uint8_t* dst = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
      if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (int32_t x = 0; x < w; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
        std::memcpy(dst, src, static_cast<size_t>(w));
      } else {
        std::memset(dst, 0, static_cast<size_t>(w));
      }
    }
    out->pixels = pixels.data();
    out->width = w;
    out->height = h;
    out->pitch = w;
    if (upright) {
      // The em square across the rotated cell (x) and down the advance (y).
      const int32_t emLeft = static_cast<int32_t>(std::lround((font.metrics.height - font.yPpem) / 2));
      const int32_t emTop = static_cast<int32_t>(std::lround(face.emTop * font.xPpem / em));
      out->left = -font.metrics.height + emLeft + slot->bitmap_left;
      out->top = emTop - slot->bitmap_top;
    } else if (font.vertical) {
      out->left = -font.metrics.ascent + slot->bitmap_left;
      out->top = -slot->bitmap_top;
    } else {
      out->left = slot->bitmap_left;
      out->top = font.metrics.ascent - slot->bitmap_top;
    }
    return true;
  }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}
FontLibrary::~FontLibrary() = default;

int FontLibrary::Open(const FontRequest& request) { return impl_->Open(request); }

const FontMetrics& FontLibrary::Metrics(int font) const {
  static const FontMetrics none;
  if (font < 0 || static_cast<size_t>(font) >= impl_->fonts.size()) return none;
  return impl_->fonts[static_cast<size_t>(font)].metrics;
}

bool FontLibrary::Render(int font, uint16_t code, bool antialiased, GlyphBitmap* out) {
  return impl_->Render(font, code, antialiased, out);
}

}  // namespace tavrel
