#include "graphics/image_tag.h"

#include <algorithm>
#include <cstring>

#include "core/dib_image.h"
#include "core/engine.h"
#include "core/strings.h"
#include "debug/show_error.h"
#include "interp/readers.h"
#include "interp/varstore.h"

namespace tavrel {
namespace {

[[noreturn]] void FailTag(Engine& e) { ShowErrorF(e, "タグエラー", "タグの指定がおかしいです。"); }

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A reader over the tag: bytes past its end read as NUL, so no scan can run
// beyond it.
struct TagReader {
  Engine& e;
  std::string_view s;
  size_t p = 0;

  char At(size_t i) const { return i < s.size() ? s[i] : '\0'; }
  char Peek() const { return At(p); }
  bool AtEnd() const { return p >= s.size(); }
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') ++p;
  }

  // Decimal digits (no sign); none gives 0. Held at 32 bits.
  int32_t Digits() {
    int64_t v = 0;
    while (IsDigit(Peek())) {
      v = std::min<int64_t>(v * 10 + (Peek() - '0'), INT32_MAX);
      ++p;
    }
    return static_cast<int32_t>(v);
  }
  // An optional sign, then digits.
  int32_t SignedNumber() {
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') negative = s[p++] == '-';
    int32_t v = Digits();
    return negative ? -v : v;
  }
  // Skips up to the next `stop` byte and steps over it; the end of the tag
  // first is the tag error.
  void SkipPast(char stop) {
    while (!AtEnd() && Peek() != stop) ++p;
    if (AtEnd()) FailTag(e);
    ++p;
  }
  // `#` and six hexadecimal digits at the position, read by the colour
  // reader; returns 0xRRGGBB.
  int32_t Color() {
    char six[7] = {};
    for (int i = 0; i < 6; ++i) six[i] = At(p + 1 + static_cast<size_t>(i));
    int32_t c = ReadColor(e, six);
    p += 7;
    return c;
  }
};

// `<` b B, rgb R,G,B … `>`.
void ParseFilterBlock(TagReader& r, ParsedTag& t) {
  ++r.p;
  for (;;) {
    char c = r.Peek();
    if (c == '>') {
      ++r.p;
      return;
    }
    if (c == ' ' || c == '\t' || c == ',') {
      ++r.p;
      continue;
    }
    if (c == 'b' || c == 'B') {
      ++r.p;
      r.SkipBlanks();
      t.brightnessGiven = true;
      t.brightness = r.Digits();
      continue;
    }
    if (AsciiLower(c) == 'r') {
      if (AsciiLower(r.At(r.p + 1)) != 'g' || AsciiLower(r.At(r.p + 2)) != 'b') FailTag(r.e);
      r.p += 3;
      int32_t channel[3];
      for (int i = 0; i < 3; ++i) {
        if (i > 0) {
          r.SkipBlanks();
          if (r.Peek() != ',') FailTag(r.e);
          ++r.p;
        }
        r.SkipBlanks();
        channel[i] = r.Digits();
      }
      t.colorFilterGiven = true;
      t.filterRed = channel[0];
      t.filterGreen = channel[1];
      t.filterBlue = channel[2];
      continue;
    }
    FailTag(r.e);
  }
}

// `/` cells `,` timing `,` mode.
void ParseCells(TagReader& r, ParsedTag& t) {
  ++r.p;
  t.cellsGiven = true;
  // A cell count below 1 is taken as 1: every cell width divides by it.
  t.cells = std::max(1, r.Digits());
  r.SkipPast(',');
  if (r.Peek() == '<') {
    ++r.p;
    t.interval = kIntervalPerCell;
    t.cellDelays.clear();
    for (int32_t i = 0; i < t.cells; ++i) {
      if (r.AtEnd()) FailTag(r.e);
      t.cellDelays.push_back(r.Digits());
      if (i + 1 < t.cells) {
        ++r.p;  // one separator byte of any kind
      } else if (r.Peek() != '>') {
        FailTag(r.e);
      }
    }
  } else {
    t.interval = r.Digits();
  }
  r.SkipPast(',');
  t.animMode = r.Digits();
  if (t.animMode == kAnimNone) t.interval = kIntervalNever;
}

// `:s` [/W,H,P[,X];] #rrggbb… text.
void ParseTextSprite(TagReader& r, ParsedTag& t) {
  t.textSprite = true;
  t.transMode = kTransAlphaMask;
  TextSpriteTag& sprite = t.text;
  if (r.Peek() == '/') {
    ++r.p;
    sprite.sizeGiven = true;
    sprite.width = r.SignedNumber();
    r.SkipPast(',');
    sprite.height = r.SignedNumber();
    r.SkipPast(',');
    // The 32-bit sum, wrapping rather than overflowing on absurd numbers.
    sprite.pitch = static_cast<int32_t>(static_cast<uint32_t>(sprite.width) + static_cast<uint32_t>(r.SignedNumber()));
    while (!r.AtEnd() && r.Peek() != ',' && r.Peek() != ';') ++r.p;
    if (r.AtEnd()) FailTag(r.e);
    if (r.Peek() == ',') {
      ++r.p;
      sprite.style = r.SignedNumber();
      r.SkipPast(';');
    } else {
      ++r.p;
    }
  }
  while (r.Peek() == '#') {
    int32_t color = r.Color();
    if (static_cast<int>(sprite.colors.size()) < kMaxTextSpriteColors) sprite.colors.push_back(static_cast<uint32_t>(color));
  }
  if (sprite.colors.empty()) ShowErrorF(r.e, "エラー", "画像タグ:sの次は色指定#rrggbbです。");
  if (r.Peek() == '$') {
    ++r.p;
    int32_t n = CheckVar(r.e, r.Digits());
    sprite.text = r.e.vars.str[n];
  } else {
    sprite.text = std::string(r.s.substr(std::min(r.p, r.s.size())));
  }
}

}  // namespace

ParsedTag ParseImageTag(Engine& e, std::string_view tag, int32_t defaultTransMode, uint32_t* lastTick) {
  tag = tag.substr(0, tag.find('\0'));  // a tag is a C string: it ends at its first NUL
  ParsedTag t;
  t.transMode = defaultTransMode;
  TagReader r{e, tag};
  if (r.Peek() == '*') {
    t.layer = true;
    return t;
  }
  if (r.Peek() == '<') ParseFilterBlock(r, t);
  if (r.Peek() != ':') {
    t.fileName = std::string(tag.substr(std::min(r.p, tag.size())));
    return t;
  }
  ++r.p;
  if (lastTick) *lastTick = e.clock().NowMs();
  r.SkipBlanks();
  const char letter = r.Peek();
  ++r.p;
  switch (letter) {
    case 'l': t.transMode = kTransTopLeft; break;
    case 'r': t.transMode = kTransTopRight; break;
    case 'c': t.transMode = kTransCopy; break;
    case 'a': t.transMode = kTransAlphaMask; break;
    case '#': {
      --r.p;
      int32_t c = r.Color();
      t.transMode = kTransKeyColor;
      t.keyColorGiven = true;
      t.keyRed = c >> 16 & 0xFF;
      t.keyGreen = c >> 8 & 0xFF;
      t.keyBlue = c & 0xFF;
      break;
    }
    case '!':
      t.transMode = kTransKeyColor;
      t.keyIndexGiven = true;
      t.keyIndex = r.Digits();
      break;
    case 'm': {
      t.transMode = kTransCopy;
      t.maskComposition = true;
      size_t start = r.p;
      while (!r.AtEnd() && r.Peek() != '/' && r.Peek() != ';') ++r.p;
      t.maskFile = std::string(tag.substr(std::min(start, tag.size()), r.p - std::min(start, r.p)));
      break;
    }
    case 's':
      ParseTextSprite(r, t);
      return t;
    default:
      break;  // any other letter: the default transparency
  }
  while (!r.AtEnd() && r.Peek() != ';') {
    if (r.Peek() == '/') {
      ParseCells(r, t);
    } else {
      ++r.p;
    }
  }
  if (r.Peek() == ';') ++r.p;
  t.fileName = std::string(tag.substr(std::min(r.p, tag.size())));
  return t;
}

}  // namespace tavrel
