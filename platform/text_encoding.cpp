/*
 * Converts between CP932 and UTF-8 through iconv, and lower-cases or formats Shift-JIS text byte
 * by byte. Both directions share Convert, while pure ASCII input is copied without opening a
 * converter. Utf8ToSjis runs Utf8ToSjisExact and drops its verdict, so both give the same bytes.
 */
#include "platform/text_encoding.h"

#include <cerrno>
#include <iconv.h>

namespace tavrel {
namespace {

// One conversion through iconv. On an invalid or unconvertible sequence the
// replacement is written and one input byte (or one UTF-8 character) is
// skipped, so the conversion always finishes.
bool Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
             bool utf8Input, std::string* out) {
  out->clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without a converter the input is handed back unconverted, with false as the only sign.
    out->assign(in);
    return false;
  }
  bool exact = true;
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[1024];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out->append(buffer, static_cast<size_t>(dst - buffer));
    if (r != static_cast<size_t>(-1)) continue;
    // A full buffer is no error: src and srcLeft have advanced, and the next pass resumes there
    // with the buffer empty again.
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: replace the offending character and go on.
    exact = false;
    out->append(replacement);
    size_t skip = 1;
    if (utf8Input) {
      unsigned char c = static_cast<unsigned char>(*src);
      // The lead byte gives the length: 0xE3 skips 3, so one character yields one '?' instead of
      // three. The clamp below covers a character cut off by the end of the input.
      skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (skip > srcLeft) skip = srcLeft;
    }
    src += skip;
    srcLeft -= skip;
    // Returns the converter to its initial state before it resumes after the skipped bytes.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return exact;
}

}  // namespace

std::string LowerSjis(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (IsSjisLead(b)) {
      ++i;  // the second byte of a double-byte character is no letter
    } else if (b >= 'A' && b <= 'Z') {
      out[i] = static_cast<char>(b - 'A' + 'a');
    }
  }
  return out;
}

int FullWidthNumber(int32_t value, char* out) {
  int n = 0;
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    out[n++] = static_cast<char>(0x81);
    out[n++] = static_cast<char>(0x7C);
    // Negating as unsigned also works for the lowest int32_t, giving 2147483648: ten digits and
    // the sign fill 22 bytes.
    magnitude = 0u - magnitude;
  }
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>(magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // Digits were stored lowest first, so they are written from the back. For -5 the output is 81 7C
  // 82 54.
  while (count > 0) {
    out[n++] = static_cast<char>(0x82);
    out[n++] = static_cast<char>(0x4F + digits[--count]);
  }
  return n;
}

std::string SjisToUtf8(std::string_view sjis) {
  bool ascii = true;
  for (char c : sjis) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(sjis);
  std::string out;
  Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", false, &out);
  return out;
}

bool Utf8ToSjisExact(std::string_view utf8, std::string* out) {
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    out->assign(utf8);
    return true;
  }
  return Convert("CP932", "UTF-8", utf8, "?", true, out);
}

std::string Utf8ToSjis(std::string_view utf8) {
  std::string out;
  Utf8ToSjisExact(utf8, &out);
  return out;
}

}  // namespace tavrel
