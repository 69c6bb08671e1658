/*
 * Turns an image tag into pixels and drawing settings in a DibImage. LoadImageTag runs
 * LoadTagOnce, which resets the image, copies the parsed settings into it, finds and decodes the
 * file, then adds the mask and applies the filters. The flags in e.imageLoad decide whether a
 * missing file is fatal, skipped or replaced by a dummy. An image left without a bitmap is the
 * signal between the steps: in jpegmode it makes LoadImageTag try again under a JPEG name.
 */
#include "graphics/image_loader.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/bmp_file.h"
#include "graphics/decoder_plugins.h"
#include "graphics/image_tag.h"
#include "persist/persist.h"
#include "platform/files/file_io.h"
#include "platform/image/jpeg_decoder.h"
#include "platform/text_encoding.h"
#include "resources/archive.h"
#include "resources/resource_lookup.h"
#include "resources/spb.h"
#include "text/text_sprite.h"

namespace tavrel {
namespace {

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// The text after the last '.', lower-cased.
std::string ExtensionOf(std::string_view name) {
  size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string() : LowerAscii(name.substr(dot + 1));
}

bool Silenced(const Engine& e) { return e.imageLoad.jpegMode || e.imageLoad.noLoadError; }

// The small black picture that stands in for a missing optional picture;
// the load goes on with it.
bool MakeDummy(DibImage& image) {
  // Having a bitmap, the dummy passes the empty-image check in LoadTagOnce and stops the jpegmode
  // retry; at 24 bits it also gets through ApplyFilters without the full-colour error.
  image.dib.Create(2, 2, 24);
  return true;
}

[[noreturn]] void FailNotInArchive(Engine& e, const std::string& name) {
  ShowErrorF(e, "エラー", "ZRCアーカイブからファイル%sがみつかりません", name.c_str());
}
[[noreturn]] void FailCannotOpen(Engine& e, const std::string& name) {
  ShowErrorF(e, "ロードエラー", "ファイル%sを開けません。", name.c_str());
}
[[noreturn]] void FailJpeg(Engine& e) { ShowErrorF(e, "エラー", "JPEGがロード出来ません。OLEが使えません"); }

bool ReadFileBytes(const std::string& path, std::string* out) { return ReadWholeFile(path, out); }

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Decodes the file at `path` by the extension of the requested name.
void DecodeByExtension(Engine& e, DibImage& image, const std::string& path, const std::string& name) {
  const std::string ext = ExtensionOf(name);
  if (ext == "jpg" || ext == "jpeg") {
    std::string bytes;
    if (!ReadFileBytes(path, &bytes) || !DecodeJpeg(Bytes(bytes), bytes.size(), image.dib)) FailJpeg(e);
    return;
  }
  if (ext == "spb") {
    std::string bytes;
    // A failed read is not reported here. The image stays empty, and LoadTagOnce raises the error
    // unless jpegmode is on.
    if (ReadFileBytes(path, &bytes)) SpbDecode(Bytes(bytes), bytes.size(), image.dib);
    return;
  }
  if (ext == "bmp") {
    LoadBmpFile(image.dib, path);
    return;
  }
  // The first registration for the extension wins. Both sides are already lower-cased, so
  // "x.spi|png" serves "A.PNG". The built-in extensions returned above, so a plug-in registered
  // for one of them is not consulted.
  for (const std::string& registration : e.imageLoad.decoderPlugIns) {
    size_t bar = registration.find('|');
    if (bar == std::string::npos || registration.substr(bar + 1) != ext) continue;
    DecodeWithPlugIn(e, std::string_view(registration).substr(0, bar), path, image.dib);
    return;
  }
  if (!Silenced(e)) FailCannotOpen(e, name);
}

// A JPEG inside an archive: decoded from memory, or, once that has failed,
// through a temporary copy for the rest of the run.
void DecodeArchivedJpeg(Engine& e, DibImage& image, const ArchiveEntry& entry) {
  std::string bytes;
  if (!ReadArchiveEntryBytes(e, entry, &bytes)) FailJpeg(e);
  if (!e.imageLoad.archivedJpegViaFile) {
    if (DecodeJpeg(Bytes(bytes), bytes.size(), image.dib)) return;
    // Set before the temporary file is tried and not cleared here, so later archived JPEGs skip
    // the decoding from memory.
    e.imageLoad.archivedJpegViaFile = true;
  }
  std::string copy = e.folders.tempDir + "/dm.jpg";
  std::string fromFile;
  bool ok = WriteFileAtomically(copy, bytes) && ReadFileBytes(copy, &fromFile) &&
            DecodeJpeg(Bytes(fromFile), fromFile.size(), image.dib);
  // The copy is removed before the result is looked at, because FailJpeg does not return.
  unlink(copy.c_str());
  if (!ok) FailJpeg(e);
}

// Finds the file and decodes it into the image: on disk, in the archives,
// then through the resource lookup. False when a missing file was skipped
// silently (jpegmode, noloaderror): the load ends there, the image empty.
bool LocateAndDecode(Engine& e, DibImage& image, const std::string& name) {
  if (std::optional<std::string> path = e.folders.game.Find(name); path && IsRegularFile(*path)) {
    DecodeByExtension(e, image, *path, name);
    return true;
  }
  if (e.resources.archive.on) {
    // The last three bytes are compared, not the extension: "a.jpeg" gives "peg" and goes on to
    // FetchResource. With the archive on, names ending in jpg or bmp end in their branch, found or
    // not.
    const std::string ext3 = LowerAscii(name.size() >= 3 ? std::string_view(name).substr(name.size() - 3) : name);
    if (ext3 == "jpg") {
      if (std::optional<ArchiveEntry> entry = ArchiveFind(e, name)) {
        DecodeArchivedJpeg(e, image, *entry);
        return true;
      }
      if (Silenced(e)) return false;
      if (e.imageLoad.dummyMode) return MakeDummy(image);
      FailNotInArchive(e, name);
    }
    if (ext3 == "bmp") {
      if (std::optional<ArchiveEntry> entry = ArchiveFind(e, name)) {
        DecodeArchivedBitmap(e, *entry, image.dib);
        return true;
      }
      // Dummy mode is asked before silencing, the reverse of the JPEG branch. With both on, a
      // missing bitmap becomes the black picture, while a missing JPEG leaves the image empty.
      if (e.imageLoad.dummyMode) return MakeDummy(image);
      if (Silenced(e)) return false;
      FailNotInArchive(e, name);
    }
  }
  if (std::optional<std::string> copy = FetchResource(e, name)) {
    DecodeByExtension(e, image, *copy, name);
    // The fetched file is a temporary copy that belongs to this function once it is decoded.
    unlink(copy->c_str());
    return true;
  }
  if (e.imageLoad.dummyMode) return MakeDummy(image);
  if (Silenced(e)) return false;
  FailCannotOpen(e, name);
}

// `:m`: the picture with its separate mask file, side by side.
void ComposeMask(Engine& e, DibImage& image, const std::string& maskFile) {
  if (image.cells > 1) {
    ShowErrorF(e, "エラー", "画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。");
  }
  if (!image.HasBitmap()) return;
  DibImage mask;
  // The mask goes through the whole loader as a tag of its own, so it is logged, silenced or
  // replaced by a dummy like other pictures.
  LoadImageTag(e, mask, maskFile);
  const DibSection& pic = image.dib;
  DibSection both;
  if (!both.Create(pic.width * 2, pic.height, 24)) return;
  for (int32_t y = 0; y < pic.height; ++y) {
    uint8_t* row = both.Row(y);
    for (int32_t x = 0; x < pic.width; ++x) {
      uint32_t c = pic.PixelRgb(x, y);
      row[x * 3] = c & 0xFF;
      row[x * 3 + 1] = c >> 8 & 0xFF;
      row[x * 3 + 2] = c >> 16 & 0xFF;
      if (mask.HasBitmap() && x < mask.dib.width && y < mask.dib.height) {
        uint32_t m = mask.dib.PixelRgb(x, y);
        // The mask fills the right half: for a picture 100 wide, mask pixel 10 lands in column
        // 110, at byte 330 of the row.
        uint8_t* q = row + static_cast<size_t>(pic.width + x) * 3;
        q[0] = m & 0xFF;
        q[1] = m >> 8 & 0xFF;
        q[2] = m >> 16 & 0xFF;
      }
    }
  }
  // `pic` refers to image.dib, so it must not be used as the old picture after this move.
  image.dib = std::move(both);
  image.transMode = kTransAlphaMask;
  // Without a tag the image cannot match the shortcut in LoadTagOnce, so naming the same tag again
  // composes it afresh.
  image.tag.clear();
}

// Brightness, then the colour filter, on the first cell's columns.
void ApplyFilters(Engine& e, DibImage& image, const ParsedTag& t) {
  if (!image.HasBitmap() || (!t.brightnessGiven && !t.colorFilterGiven)) return;
  DibSection& d = image.dib;
  if (t.colorFilterGiven && d.BitCount() != 24) ShowErrorF(e, "エラー", "フルカラー画像以外ではフィルタはかけられません");
  // Brightness alone on a picture of another depth is skipped without an error; only the colour
  // filter insists on 24 bits.
  if (d.BitCount() != 24) return;
  const int32_t columns = std::min(image.CellWidth(), d.width);
  auto scale = [](uint8_t v, int32_t factor) {
    // 255 leaves a channel unchanged and larger factors brighten it: 200 with 128 gives 100, with
    // 510 it gives 400, held at 255. The product is 64-bit because a tag may give factors up to
    // INT32_MAX.
    return static_cast<uint8_t>(std::min<int64_t>(255, static_cast<int64_t>(v) * factor / 255));
  };
  for (int32_t y = 0; y < d.height; ++y) {
    uint8_t* p = d.Row(y);
    for (int32_t x = 0; x < columns; ++x, p += 3) {
      // The order matters because each step clamps: 200 at brightness 510 and filter 128 gives
      // 255, then 128; the other way round it would give 200.
      if (t.brightnessGiven) {
        for (int c = 0; c < 3; ++c) p[c] = scale(p[c], t.brightness);
      }
      if (t.colorFilterGiven) {
        p[0] = scale(p[0], t.filterBlue);
        p[1] = scale(p[1], t.filterGreen);
        p[2] = scale(p[2], t.filterRed);
      }
    }
  }
}

void LoadTagOnce(Engine& e, DibImage& image, std::string_view tag) {
  if (!image.tag.empty() && image.tag == tag) {
    image.cell = 0;
    return;
  }
  image.Reset();
  // Recorded before the search, so under noloaderror a missing file is not looked for again while
  // the image keeps this tag.
  image.tag.assign(tag);
  image.transMode = e.imageLoad.defaultTransMode;
  ParsedTag t = ParseImageTag(e, tag, e.imageLoad.defaultTransMode, &image.lastTick);
  image.transMode = t.transMode;
  if (t.keyColorGiven) {
    image.keyRed = t.keyRed;
    image.keyGreen = t.keyGreen;
    image.keyBlue = t.keyBlue;
  }
  if (t.keyIndexGiven) image.keyIndex = t.keyIndex;
  if (t.layer) {
    // The single pixel gives the layer sprite a bitmap, so the jpegmode retry leaves it alone.
    image.dib.Create(1, 1, 24);
    image.transMode = kTransTopLeft;
    return;
  }
  if (t.textSprite) {
    BuildTextSprite(e, image, t.text);
    return;
  }
  // The cell settings must be in place before decoding ends: ComposeMask refuses several cells,
  // and ApplyFilters takes its columns from the cell width.
  image.cells = t.cells;
  image.interval = t.interval;
  image.cellDelays = t.cellDelays;
  image.animMode = t.animMode;
  if (e.persist.fileLogOn) LogAdd(e.persist.fileLog, t.fileName);
  if (!LocateAndDecode(e, image, t.fileName)) return;
  if (t.maskComposition) ComposeMask(e, image, t.maskFile);
  // Reached only when a source was found or a dummy made, so noloaderror does not cover a file
  // that yields no bitmap. In jpegmode the empty image is left for the retry.
  if (!e.imageLoad.jpegMode && !image.HasBitmap()) ShowErrorF(e, "エラー", "ロード失敗!");
  ApplyFilters(e, image, t);
}

// The tag with the letters of its file name's extension changed b→j, m→p,
// p→g, each letter once, so that "bmp" becomes "jpg". Capitals stay.
std::string JpegModeTag(std::string_view tag) {
  std::string out(tag);
  size_t dot = out.find_last_of('.');
  if (dot == std::string::npos) return out;
  for (size_t i = dot + 1; i < out.size(); ++i) {
    switch (out[i]) {
      case 'b': out[i] = 'j'; break;
      case 'm': out[i] = 'p'; break;
      case 'p': out[i] = 'g'; break;
      default: break;
    }
  }
  return out;
}

}  // namespace

void LoadImageTag(Engine& e, DibImage& image, std::string_view tag) {
  tag = tag.substr(0, tag.find('\0'));  // a tag is a C string: it ends at its first NUL
  LoadTagOnce(e, image, tag);
  if (!e.imageLoad.jpegMode || image.HasBitmap()) return;
  std::string retry = JpegModeTag(tag);
  // Only the letters after the last dot differ, so the tag's header is kept. If nothing changed,
  // as with "a.BMP", LoadTagOnce sees the same tag and returns, and the error below follows.
  LoadTagOnce(e, image, retry);
  if (!image.HasBitmap()) ShowError(e, Utf8ToSjis("ロードエラー(JPEGMODE)"), retry);
}

void LoadOptionalImageTag(Engine& e, DibImage& image, std::string_view tag) {
  // Restoring the old value rather than false keeps an outer dummy mode on. Mask files loaded on
  // the way are optional too.
  bool was = e.imageLoad.dummyMode;
  e.imageLoad.dummyMode = true;
  LoadImageTag(e, image, tag);
  e.imageLoad.dummyMode = was;
}

void LoadDefaultPicture(Engine& e, DibImage& image, std::string_view tag) {
  const bool logging = e.persist.fileLogOn;
  // Switched off around the whole load, so that the mask file and the jpegmode retry stay out of
  // the log as well.
  e.persist.fileLogOn = false;
  LoadOptionalImageTag(e, image, tag);
  e.persist.fileLogOn = logging;
}

}  // namespace tavrel
