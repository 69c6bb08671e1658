// LoadImageTag with bitmap files: reuse of an unchanged tag, the reset of the
// image, the file log, missing and unloadable files with their silencing
// settings and dummy mode, mask composition, colour filters, and the
// loading commands.
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/image_loader.h"
#include "persist/persist.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "platform/system/folders.h"
#include "platform/text_encoding.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// A game folder and an engine that loads pictures from it.
struct Loader {
  TestGame g;
  std::unique_ptr<Engine> e;

  Loader() {
    EngineOptions options;
    options.headless = true;
    options.virtualTime = true;
    options.errorStream = nullptr;
    e = std::make_unique<Engine>(std::move(options), MakeHeadlessPlatform(true));
    e->folders.game = PathResolver(g.dir());
    e->folders.tempDir = g.Path("tmp");
    MakeFolders(e->folders.tempDir);
  }

  // Loads the tag; "" when it loaded, else the fatal error as
  // "caption|message" in UTF-8.
  std::string Load(DibImage& image, const std::string& utf8Tag, bool optional = false) {
    try {
      if (optional) {
        LoadOptionalImageTag(*e, image, Utf8ToSjis(utf8Tag));
      } else {
        LoadImageTag(*e, image, Utf8ToSjis(utf8Tag));
      }
      return "";
    } catch (const FatalError& error) {
      return SjisToUtf8(error.caption) + "|" + SjisToUtf8(error.text.substr(0, error.text.find('\n')));
    }
  }

  // Writes a 24-bit bitmap whose pixel (x, y) (y = 0 at the top) is
  // color(x, y) as 0xRRGGBB.
  void Bmp24(const std::string& name, int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& color) {
    DibSection d;
    ASSERT_TRUE(d.Create(w, h, 24));
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        uint32_t c = color(x, y);
        uint8_t* p = d.Row(y) + static_cast<size_t>(x) * 3;
        p[0] = c & 0xFF;
        p[1] = c >> 8 & 0xFF;
        p[2] = c >> 16 & 0xFF;
      }
    }
    g.Write(name, d.EncodeBmp());
  }
  void Solid(const std::string& name, uint32_t color, int32_t w = 2, int32_t h = 2) {
    Bmp24(name, w, h, [color](int32_t, int32_t) { return color; });
  }
  // An 8-bit bitmap: palette entry 0 black, 1 white; pixel (x, y) = index(x, y).
  void Bmp8(const std::string& name, int32_t w, int32_t h, const std::function<uint8_t(int32_t, int32_t)>& index) {
    DibSection d;
    ASSERT_TRUE(d.Create(w, h, 8));
    d.palette[4] = d.palette[5] = d.palette[6] = 0xFF;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) d.Row(y)[x] = index(x, y);
    }
    g.Write(name, d.EncodeBmp());
  }
};

TEST(ImageLoader, AnUnchangedTagIsReusedAndOnlyRewound) {
  Loader l;
  l.Solid("a.bmp", 0xFF0000);
  DibImage image;
  ASSERT_EQ(l.Load(image, ":c/2,100,0;a.bmp"), "");
  EXPECT_EQ(image.tag, ":c/2,100,0;a.bmp");
  EXPECT_EQ(image.dib.PixelRgb(0, 0), 0xFF0000u);
  image.cell = 1;
  image.cellStep = -1;
  // The file changes on disk; the same tag is not read again.
  l.Solid("a.bmp", 0x0000FF);
  ASSERT_EQ(l.Load(image, ":c/2,100,0;a.bmp"), "");
  EXPECT_EQ(image.dib.PixelRgb(0, 0), 0xFF0000u);
  EXPECT_EQ(image.cell, 0);
  EXPECT_EQ(image.cellStep, -1);
  // Another tag for the same file loads it.
  ASSERT_EQ(l.Load(image, "a.bmp"), "");
  EXPECT_EQ(image.dib.PixelRgb(0, 0), 0x0000FFu);
  // Drawing into the picture breaks the match.
  l.Solid("a.bmp", 0x00FF00);
  image.FillRect(0, 0, 1, 1, 0);
  ASSERT_EQ(l.Load(image, "a.bmp"), "");
  EXPECT_EQ(image.dib.PixelRgb(1, 1), 0x00FF00u);
}

TEST(ImageLoader, TheImageIsResetAndTakesTheTagsFields) {
  Loader l;
  l.Solid("a.bmp", 0x123456, 6, 1);
  DibImage image;
  image.alpha = 9;
  image.premultiplied = true;
  image.cellStep = -1;
  image.keyRed = 1, image.keyGreen = 2, image.keyBlue = 3, image.keyIndex = 4;
  image.cellDelays = {5, 6};
  image.interval = kIntervalPerCell;
  l.e->imageLoad.defaultTransMode = kTransCopy;
  ASSERT_EQ(l.Load(image, "a.bmp"), "");
  EXPECT_EQ(image.transMode, kTransCopy);
  EXPECT_EQ(image.alpha, -1);
  EXPECT_FALSE(image.premultiplied);
  EXPECT_EQ(image.cellStep, 1);
  EXPECT_EQ(image.cells, 1);
  EXPECT_EQ(image.interval, 0);
  EXPECT_TRUE(image.cellDelays.empty());
  EXPECT_EQ(image.lastTick, 0u);  // no header, no time stamp
  EXPECT_EQ(image.keyRed, 1);     // the transparent colour stays
  EXPECT_EQ(image.keyIndex, 4);

  l.e->clock().SleepMs(500);
  ASSERT_EQ(l.Load(image, ":a/3,<10,20,30>,1;a.bmp"), "");
  EXPECT_EQ(image.transMode, kTransAlphaMask);
  EXPECT_EQ(image.cells, 3);
  EXPECT_EQ(image.interval, kIntervalPerCell);
  EXPECT_EQ(image.cellDelays, (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(image.animMode, kAnimOnce);
  EXPECT_EQ(image.lastTick, l.e->clock().NowMs());
  EXPECT_EQ(image.CellWidth(), 1);

  ASSERT_EQ(l.Load(image, ":#a0b0c0;a.bmp"), "");
  EXPECT_EQ(image.transMode, kTransKeyColor);
  EXPECT_EQ(image.keyRed, 0xA0);
  EXPECT_EQ(image.keyGreen, 0xB0);
  EXPECT_EQ(image.keyBlue, 0xC0);
  EXPECT_EQ(image.keyIndex, 4);
  ASSERT_EQ(l.Load(image, ":!7;a.bmp"), "");
  EXPECT_EQ(image.keyIndex, 7);
  EXPECT_EQ(image.keyRed, 0xA0);

  // A layer: 1 × 1 black, no file needed, the tag kept.
  ASSERT_EQ(l.Load(image, "*7"), "");
  EXPECT_EQ(image.dib.width, 1);
  EXPECT_EQ(image.dib.height, 1);
  EXPECT_EQ(image.dib.BitCount(), 24);
  EXPECT_EQ(image.dib.PixelRgb(0, 0), 0u);
  EXPECT_EQ(image.transMode, kTransTopLeft);
  EXPECT_EQ(image.tag, "*7");
}

TEST(ImageLoader, LoadedFilesGoToTheFileLogWhileItIsOn) {
  Loader l;
  l.Solid("cg/ev01.bmp", 0);
  l.Solid("m.bmp", 0);
  DibImage image;
  ASSERT_EQ(l.Load(image, ":c;cg/ev01.bmp"), "");
  EXPECT_FALSE(LogContains(l.e->persist.fileLog, "cg/ev01.bmp"));
  l.e->persist.fileLogOn = true;
  ASSERT_EQ(l.Load(image, ":c;cg/ev01.bmp"), "");  // reused: not offered again, and not needed
  EXPECT_FALSE(LogContains(l.e->persist.fileLog, "cg/ev01.bmp"));
  ASSERT_EQ(l.Load(image, "<b9>:mm.bmp;cg/ev01.bmp"), "");
  EXPECT_TRUE(LogContains(l.e->persist.fileLog, "CG\\EV01.BMP"));
  EXPECT_TRUE(LogContains(l.e->persist.fileLog, "m.bmp"));
  // A missing file is offered before it is looked for.
  l.e->imageLoad.noLoadError = true;
  ASSERT_EQ(l.Load(image, "gone.bmp"), "");
  EXPECT_TRUE(LogContains(l.e->persist.fileLog, "gone.bmp"));
}

TEST(ImageLoader, MissingFilesBySetting) {
  // "dummy": the 2 × 2 black stand-in; "empty": silently nothing; else the
  // error.
  struct Case {
    std::string tag;
    bool archives, noLoadError, jpegMode, dummy;
    std::string expected;
  };
  const std::string cannotOpen = "ロードエラー|ファイルx.bmpを開けません。";
  const std::string notInArchive = "エラー|ZRCアーカイブからファイル%sがみつかりません";
  auto archiveMessage = [&](const std::string& name) {
    std::string m = notInArchive;
    return m.replace(m.find("%s"), 2, name);
  };
  const Case cases[] = {
      {"x.bmp", false, false, false, false, cannotOpen},
      {":c;cg\\x.png", false, false, false, false, "ロードエラー|ファイルcg\\x.pngを開けません。"},
      {"x.bmp", false, true, false, false, "empty"},
      // The load stops there: not even a mask's cell check runs.
      {":mm.bmp/2,0,0;x.bmp", false, true, false, false, "empty"},
      {"x.bmp", false, false, false, true, "dummy"},
      {"x.bmp", false, true, false, true, "dummy"},
      // jpegmode tries the JPEG name; still missing, that name is reported.
      {"x.bmp", false, false, true, false, "ロードエラー(JPEGMODE)|x.jpg"},
      {":c/2,0,0;cg.bmp\\x.bmp", false, false, true, false, "ロードエラー(JPEGMODE)|:c/2,0,0;cg.bmp\\x.jpg"},
      // Only the small letters change.
      {"X.BMP", false, false, true, false, "ロードエラー(JPEGMODE)|X.BMP"},
      {"x.bmp", false, false, true, true, "dummy"},
      // With the archives on, bitmaps and JPEGs are looked up there;
      // bitmaps check dummy mode first, JPEGs the silencing settings.
      {"x.bmp", true, false, false, false, archiveMessage("x.bmp")},
      {"x.jpg", true, false, false, false, archiveMessage("x.jpg")},
      {"X.JPG", true, false, false, false, archiveMessage("X.JPG")},
      {"x.png", true, false, false, false, "ロードエラー|ファイルx.pngを開けません。"},
      {"x.bmp", true, true, false, false, "empty"},
      {"x.jpg", true, true, false, false, "empty"},
      {"x.bmp", true, true, false, true, "dummy"},
      {"x.jpg", true, true, false, true, "empty"},
      {"x.jpg", true, false, false, true, "dummy"},
      {"x.png", true, true, false, true, "dummy"},
  };
  for (const Case& c : cases) {
    std::string what = c.tag + (c.archives ? " zrc" : "") + (c.noLoadError ? " noloaderror" : "") +
                       (c.jpegMode ? " jpegmode" : "") + (c.dummy ? " dummy" : "");
    Loader l;
    l.e->resources.archive.on = c.archives;
    l.e->imageLoad.noLoadError = c.noLoadError;
    l.e->imageLoad.jpegMode = c.jpegMode;
    DibImage image;
    std::string result = l.Load(image, c.tag, c.dummy);
    EXPECT_FALSE(l.e->imageLoad.dummyMode) << what;
    if (c.expected == "dummy" || c.expected == "empty") {
      ASSERT_EQ(result, "") << what;
      if (c.expected == "empty") {
        EXPECT_FALSE(image.HasBitmap()) << what;
        continue;
      }
      ASSERT_TRUE(image.HasBitmap()) << what;
      EXPECT_EQ(image.dib.width, 2) << what;
      EXPECT_EQ(image.dib.height, 2) << what;
      EXPECT_EQ(image.dib.BitCount(), 24) << what;
      EXPECT_EQ(std::string(image.dib.bits.begin(), image.dib.bits.end()), std::string(16, '\0')) << what;
    } else {
      EXPECT_EQ(result, c.expected) << what;
    }
  }
}

TEST(ImageLoader, DummyModeKeepsTheTagsFields) {
  Loader l;
  DibImage cursor;
  ASSERT_EQ(l.Load(cursor, ":l/3,160,2;cursor0.bmp", true), "");
  EXPECT_EQ(cursor.tag, ":l/3,160,2;cursor0.bmp");
  EXPECT_EQ(cursor.cells, 3);
  EXPECT_EQ(cursor.interval, 160);
  EXPECT_EQ(cursor.animMode, kAnimBackAndForth);
  EXPECT_EQ(cursor.transMode, kTransTopLeft);
  EXPECT_EQ(cursor.dib.width, 2);
  // Dummy mode is only on for that load.
  DibImage other;
  EXPECT_EQ(l.Load(other, "cursor0.bmp"), "ロードエラー|ファイルcursor0.bmpを開けません。");
}

TEST(ImageLoader, FilesThatNothingDecodes) {
  struct Case {
    std::string tag;
    bool noLoadError, jpegMode;
    std::string expected;
  } cases[] = {
      {"junk.bmp", false, false, "エラー|ロード失敗!"},
      {"junk.bmp", true, false, "エラー|ロード失敗!"},
      {"junk.bmp", false, true, "ロードエラー(JPEGMODE)|junk.jpg"},
      // An extension without a decoder: reported, or under noloaderror left
      // to the failed load.
      {"a.xyz", false, false, "ロードエラー|ファイルa.xyzを開けません。"},
      {"a.xyz", true, false, "エラー|ロード失敗!"},
      {"a.xyz", false, true, "ロードエラー(JPEGMODE)|a.xyz"},
      {"pic.dat", false, false, "ロードエラー|ファイルpic.datを開けません。"},
      // The JPEG retry reads the JPEG file.
      {"b.bmp", false, true, "エラー|JPEGがロード出来ません。OLEが使えません"},
  };
  for (const Case& c : cases) {
    Loader l;
    l.g.Write("junk.bmp", "BM and nothing that makes a picture");
    l.g.Write("a.xyz", "whatever");
    l.g.Write("b.jpg", "no JPEG either");
    l.Solid("pic.dat", 0x112233);
    l.e->imageLoad.decoderPlugIns = {"dec.dll|png"};
    l.e->imageLoad.noLoadError = c.noLoadError;
    l.e->imageLoad.jpegMode = c.jpegMode;
    DibImage image;
    EXPECT_EQ(l.Load(image, c.tag), c.expected) << c.tag << (c.noLoadError ? " noloaderror" : "")
                                                << (c.jpegMode ? " jpegmode" : "");
  }
  // The extension is compared without regard to case.
  Loader l;
  l.Solid("UP.BMP", 0x445566);
  DibImage image;
  ASSERT_EQ(l.Load(image, "up.Bmp"), "");
  EXPECT_EQ(image.dib.PixelRgb(0, 0), 0x445566u);
}

TEST(ImageLoader, MaskCompositionPutsTheMaskBesideThePicture) {
  Loader l;
  l.Bmp24("pic.bmp", 2, 2, [](int32_t x, int32_t y) { return static_cast<uint32_t>(0x100000 * (1 + x + 2 * y)); });
  l.Bmp8("mask.bmp", 2, 2, [](int32_t x, int32_t y) { return static_cast<uint8_t>(x == y); });
  l.Solid("small.bmp", 0xFFFFFF, 1, 1);
  DibImage image;
  ASSERT_EQ(l.Load(image, ":mmask.bmp;pic.bmp"), "");
  ASSERT_EQ(image.dib.width, 4);
  ASSERT_EQ(image.dib.height, 2);
  EXPECT_EQ(image.dib.BitCount(), 24);
  EXPECT_EQ(image.transMode, kTransAlphaMask);
  EXPECT_TRUE(image.tag.empty());
  EXPECT_EQ(image.CellWidth(), 2);
  const uint32_t expected[2][4] = {{0x100000, 0x200000, 0xFFFFFF, 0}, {0x300000, 0x400000, 0, 0xFFFFFF}};
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(image.dib.PixelRgb(x, y), expected[y][x]) << x << "," << y;
  }
  // The tag is not kept, so the same tag loads the files afresh.
  l.Solid("pic.bmp", 0x0000FF);
  ASSERT_EQ(l.Load(image, ":mmask.bmp;pic.bmp"), "");
  EXPECT_EQ(image.dib.PixelRgb(0, 0), 0x0000FFu);
  // A smaller mask leaves the rest of its half black.
  ASSERT_EQ(l.Load(image, ":msmall.bmp;pic.bmp"), "");
  EXPECT_EQ(image.dib.PixelRgb(2, 0), 0xFFFFFFu);
  EXPECT_EQ(image.dib.PixelRgb(3, 0), 0u);
  EXPECT_EQ(image.dib.PixelRgb(2, 1), 0u);
  // Filters change the picture half only.
  ASSERT_EQ(l.Load(image, "<b0>:mmask.bmp;pic.bmp"), "");
  EXPECT_EQ(image.dib.PixelRgb(1, 0), 0u);
  EXPECT_EQ(image.dib.PixelRgb(2, 0), 0xFFFFFFu);

  EXPECT_EQ(l.Load(image, ":mmask.bmp/2,0,0;pic.bmp"),
            "エラー|画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。");
  EXPECT_EQ(l.Load(image, ":mnomask.bmp;pic.bmp"), "ロードエラー|ファイルnomask.bmpを開けません。");
}

TEST(ImageLoader, FiltersScaleTheFirstCellsColumns) {
  // Two rows of four pixels; two cells of two columns.
  const uint32_t row[4] = {0xC86432, 0x0A141E, 0xFFFFFF, 0x808080};
  struct Case {
    std::string filter;
    uint32_t first, second;  // the filtered pixels of each row
  } cases[] = {
      {"<b255>", 0xC86432, 0x0A141E},
      {"<b0>", 0, 0},
      {"<b128>", 0x643219, 0x050A0F},
      {"<b510>", 0xFFC864, 0x14283C},
      // Red, green, blue factors; brightness runs first.
      {"<rgb255,128,0>", 0xC83200, 0x0A0A00},
      {"<b300,rgb510,510,510>", 0xFFEA74, 0x162E46},
      {"<rgb510,510,510,b300>", 0xFFEA74, 0x162E46},
  };
  for (const Case& c : cases) {
    Loader l;
    l.Bmp24("p.bmp", 4, 2, [&](int32_t x, int32_t) { return row[x]; });
    DibImage image;
    ASSERT_EQ(l.Load(image, c.filter + ":c/2,0,0;p.bmp"), "") << c.filter;
    for (int32_t y = 0; y < 2; ++y) {
      EXPECT_EQ(image.dib.PixelRgb(0, y), c.first) << c.filter;
      EXPECT_EQ(image.dib.PixelRgb(1, y), c.second) << c.filter;
      EXPECT_EQ(image.dib.PixelRgb(2, y), row[2]) << c.filter;
      EXPECT_EQ(image.dib.PixelRgb(3, y), row[3]) << c.filter;
    }
  }
  // An alpha picture: the colour half of the first cell only.
  Loader l;
  l.Solid("p.bmp", 0xFFFFFF, 4, 1);
  DibImage image;
  ASSERT_EQ(l.Load(image, "<b0>:a;p.bmp"), "");
  EXPECT_EQ(image.dib.PixelRgb(1, 0), 0u);
  EXPECT_EQ(image.dib.PixelRgb(2, 0), 0xFFFFFFu);

  // Palette pictures take no colour filter; brightness leaves them alone.
  l.Bmp8("p8.bmp", 2, 1, [](int32_t x, int32_t) { return static_cast<uint8_t>(x); });
  EXPECT_EQ(l.Load(image, "<rgb1,2,3>p8.bmp"), "エラー|フルカラー画像以外ではフィルタはかけられません");
  ASSERT_EQ(l.Load(image, "<b10>p8.bmp"), "");
  EXPECT_EQ(image.dib.PixelRgb(1, 0), 0xFFFFFFu);
}

TEST(ImageLoader, TheLoadingCommands) {
  struct Case {
    std::string define;
    int32_t transMode;
    bool jpegMode, noLoadError;
  } cases[] = {
      {"", kTransTopLeft, false, false},
      {"transmode \"copy\"", kTransCopy, false, false},
      {"transmode \"alpha\"", kTransAlphaMask, false, false},
      {"transmode \"copy\"\ntransmode \"leftup\"", kTransTopLeft, false, false},
      {"transmode \"alpha\"\ntransmode \"Copy\"", kTransAlphaMask, false, false},
      {"jpegmode", kTransTopLeft, true, false},
      {"noloaderror", kTransTopLeft, false, true},
  };
  for (const Case& c : cases) {
    GameRun r = RunGameToEnd(c.define, "");
    ASSERT_EQ(r.exitCode, 0) << c.define << r.errors;
    EXPECT_EQ(r.engine->imageLoad.defaultTransMode, c.transMode) << c.define;
    EXPECT_EQ(r.engine->imageLoad.jpegMode, c.jpegMode) << c.define;
    EXPECT_EQ(r.engine->imageLoad.noLoadError, c.noLoadError) << c.define;
  }

  // spi: lower-cased (not the second byte of a two-byte character), at
  // most 50.
  GameRun r = RunGameToEnd("spi \"Dec\\アイ.DLL|PNG\"", "");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  ASSERT_EQ(r.engine->imageLoad.decoderPlugIns.size(), 1u);
  EXPECT_EQ(r.engine->imageLoad.decoderPlugIns[0], Sjis("dec\\アイ.dll|png"));
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "spi \"d" + std::to_string(i) + ".dll|x" + std::to_string(i) + "\"\n";
  r = RunGameToEnd(fifty, "");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->imageLoad.decoderPlugIns.size(), 50u);
  ExpectFatal(RunGameToEnd(fifty + "spi \"last.dll|y\"", ""), "エラー", "SPI設定が多すぎます。");
}

}  // namespace
}  // namespace tavrel::test
