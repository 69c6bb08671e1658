// The engine's archives: the search over arc.zrc … arc9.zrc in the archive
// folders, the index reader with damaged files, the index cache, reading an
// entry's bytes and decoding archived bitmaps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "platform/system/folders.h"
#include "resources/archive.h"
#include "resources/resource_state.h"
#include "tests/archive_bytes.h"
#include "tests/bytes.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// An engine over a fresh game folder with the archives switched on, for
// calling the lookup directly.
struct ArchiveGame {
  TestGame g;
  std::unique_ptr<Engine> e;
  explicit ArchiveGame(int32_t shift = 0) {
    e = std::make_unique<Engine>(EngineOptions{}, MakeHeadlessPlatform(true));
    e->folders.game = PathResolver(g.dir());
    e->folders.tempDir = MakePrivateTempFolder();
    e->resources.archive.on = true;
    e->resources.archive.shift = shift;
  }
  // The archive that holds the name, relative to the game folder; "" when
  // none does.
  std::string FoundIn(const std::string& name) {
    std::optional<ArchiveEntry> entry = ArchiveFind(*e, name);
    if (!entry) return "";
    return entry->archivePath.substr(g.dir().size() + 1);
  }
  std::string Bytes(const ArchiveEntry& entry) {
    std::string out;
    EXPECT_TRUE(ReadArchiveEntryBytes(*e, entry, &out));
    return out;
  }
};

ZrcMember Stored(const std::string& name, const std::string& data = "data") { return {name, 0, data}; }

TEST(ArchiveFind, SearchesTheArchivesInOrder) {
  const ZrcMember x = Stored("x.txt"), y = Stored("y.txt");
  struct Case {
    const char* what;
    std::map<std::string, std::vector<ZrcMember>> archives;
    std::string mainFolder, extraFolder;
    std::string request, expected;
  };
  std::map<std::string, std::vector<ZrcMember>> arcThroughArc9;
  for (int n = 0; n <= 9; ++n) arcThroughArc9[n == 0 ? "arc.zrc" : "arc" + std::to_string(n) + ".zrc"] = {y};
  auto withX = [&](const std::string& where) {
    auto all = arcThroughArc9;
    all[where] = {x};
    return all;
  };
  const std::vector<Case> cases = {
      {"the first archive that holds it wins", {{"arc.zrc", {x}}, {"arc1.zrc", {x}}}, "", "", "x.txt", "arc.zrc"},
      {"later archives are searched", {{"arc.zrc", {y}}, {"arc1.zrc", {x}}}, "", "", "x.txt", "arc1.zrc"},
      {"an archive without entries is passed over", {{"arc.zrc", {}}, {"arc1.zrc", {x}}}, "", "", "x.txt",
       "arc1.zrc"},
      {"the search stops at the first missing number", {{"arc.zrc", {y}}, {"arc2.zrc", {x}}}, "", "", "x.txt", ""},
      {"without arc.zrc nothing is searched", {{"arc1.zrc", {x}}}, "", "", "x.txt", ""},
      {"arc9.zrc is the last", withX("arc9.zrc"), "", "", "x.txt", "arc9.zrc"},
      {"arc10.zrc is never read", withX("arc10.zrc"), "", "", "x.txt", ""},
      {"archive names in any case", {{"ARC.ZRC", {y}}, {"Arc1.Zrc", {x}}}, "", "", "x.txt", "Arc1.Zrc"},
      {"the main folder replaces the game folder", {{"arc.zrc", {x}}, {"Data/Arc.zrc", {y}}}, "data", "", "x.txt",
       ""},
      {"the main folder, resolved in any case", {{"Data/Sub/arc.zrc", {x}}}, "data\\sub", "", "x.txt",
       "Data/Sub/arc.zrc"},
      {"the additional folder after the main one", {{"arc.zrc", {y}}, {"extra/arc.zrc", {x}}}, "", "extra\\", "x.txt",
       "extra/arc.zrc"},
      {"the main folder before the additional one", {{"arc.zrc", {x}}, {"extra/arc.zrc", {x}}}, "", "extra", "x.txt",
       "arc.zrc"},
      {"the additional folder has its own numbers", {{"extra/arc.zrc", {y}}, {"extra/arc1.zrc", {x}}}, "", "extra",
       "x.txt", "extra/arc1.zrc"},
      {"the request is lower-cased and '/' becomes '\\'", {{"arc.zrc", {Stored("cg\\bg01.bmp")}}}, "", "",
       "CG/Bg01.BMP", "arc.zrc"},
      {"stored names are compared as they are", {{"arc.zrc", {Stored("CG\\BG01.BMP")}}}, "", "", "CG\\BG01.BMP", ""},
      // Every byte is lowered, the second byte of a two-byte character too:
      // "ア" (0x83 0x41) is looked up as 0x83 0x61.
      {"trail bytes are lowered as well", {{"arc.zrc", {Stored("\x83\x61.bmp")}}}, "", "", "\x83\x41.BMP", "arc.zrc"},
  };
  for (const Case& c : cases) {
    ArchiveGame a;
    for (const auto& [file, members] : c.archives) a.g.Write(file, Zrc(members));
    a.e->resources.archive.mainFolder = c.mainFolder;
    a.e->resources.archive.extraFolder = c.extraFolder;
    EXPECT_EQ(a.FoundIn(c.request), c.expected) << c.what;
  }
}

TEST(ArchiveFind, NothingWhenTheArchivesAreOff) {
  ArchiveGame a;
  a.g.Write("arc.zrc", Zrc({Stored("x.txt")}));
  a.e->resources.archive.on = false;
  EXPECT_FALSE(ArchiveFind(*a.e, "x.txt"));
}

TEST(ArchiveFind, GivesTheEntryWithTheVariantShift) {
  for (int shift : {0, 1, 2}) {
    ArchiveGame a(shift);
    std::vector<ZrcMember> members = {{"one.bin", 2, "packed", 40}, {"two.bin", 0, "second"}, {"two.bin", 0, "dup"}};
    std::string file = Zrc(members, shift);
    a.g.Write("arc.zrc", file);
    std::optional<ArchiveEntry> entry = ArchiveFind(*a.e, "two.bin");
    ASSERT_TRUE(entry) << shift;
    EXPECT_EQ(entry->kind, kStored);
    // The data area starts after the index; "two.bin" follows "packed".
    EXPECT_EQ(entry->offset, shift + ZrcIndex(members).size() + 6) << shift;
    EXPECT_EQ(entry->compressedSize, 6u);
    EXPECT_EQ(a.Bytes(*entry), "second") << "the first of two equal names wins";
    entry = ArchiveFind(*a.e, "one.bin");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->kind, kLzss);
    EXPECT_EQ(entry->compressedSize, 6u);
    EXPECT_EQ(entry->originalSize, 40u);
    EXPECT_EQ(a.Bytes(*entry), "packed");
  }
}

// Where the offset field of the entry `name` is.
size_t OffsetField(const std::string& file, const std::string& name) {
  return file.find(name + std::string(1, '\0')) + name.size() + 2;
}

// A damaged arc.zrc loses what cannot be read; what it cannot give is
// looked for in arc1.zrc, which holds every name.
TEST(ArchiveFind, DamagedIndexesLoseOnlyWhatCannotBeRead) {
  const std::vector<ZrcMember> good = {Stored("a.txt", "AAAA"), Stored("b.txt", "BBBB")};
  const std::string whole = Zrc(good);
  struct Case {
    const char* what;
    std::string file;
    std::string aFrom, bFrom;  // the archive that answers for a.txt and b.txt
    std::string aBytes = "AAAA";
  };
  // Two entries, the second cut off after its kind; the first one's data
  // are the first bytes of its own name, so that they lie inside the file.
  std::string cutInside;
  PutBe16(cutInside, 2);
  PutBe32(cutInside, 0);
  cutInside += std::string("a.txt\0\0", 7);
  PutBe32(cutInside, 6);
  PutBe32(cutInside, 4);
  PutBe32(cutInside, 4);
  cutInside += std::string("b.txt\0\0", 7);
  std::string overCount = whole;
  SetBe(overCount, 0, 60000, 2);
  std::string offsetBeyond = whole;
  SetBe(offsetBeyond, OffsetField(whole, "b.txt"), static_cast<uint32_t>(whole.size()), 4);
  std::string sizeBeyond = whole;
  SetBe(sizeBeyond, OffsetField(whole, "b.txt") + 4, 5, 4);
  std::string baseBeyond = whole;
  SetBe(baseBeyond, 2, 0xFFFFFFF0u, 4);
  std::string longName = Zrc({Stored(std::string(kMaxArchiveNameBytes + 1, 'n')), good[0], good[1]});
  const std::vector<Case> cases = {
      {"an empty file", "", "arc1.zrc", "arc1.zrc"},
      {"a header cut short", whole.substr(0, 5), "arc1.zrc", "arc1.zrc"},
      {"the index cut inside the second entry", cutInside, "arc.zrc", "arc1.zrc", "a.tx"},
      {"a count larger than the entries", overCount, "arc.zrc", "arc.zrc"},
      {"a name without its terminating zero", std::string("\x00\x01\x00\x00\x00\x06a.txt", 11), "arc1.zrc",
       "arc1.zrc"},
      {"data beyond the end of the file", offsetBeyond, "arc.zrc", "arc1.zrc"},
      {"a size beyond the end of the file", sizeBeyond, "arc.zrc", "arc1.zrc"},
      {"a data area beyond the end of the file", baseBeyond, "arc1.zrc", "arc1.zrc"},
      {"an overlong name is stepped over", longName, "arc.zrc", "arc.zrc"},
  };
  for (const Case& c : cases) {
    ArchiveGame a;
    a.g.Write("arc.zrc", c.file);
    a.g.Write("arc1.zrc", Zrc(good));
    EXPECT_EQ(a.FoundIn("a.txt"), c.aFrom) << c.what;
    EXPECT_EQ(a.FoundIn("b.txt"), c.bFrom) << c.what;
    if (std::optional<ArchiveEntry> entry = ArchiveFind(*a.e, "a.txt")) {
      EXPECT_EQ(a.Bytes(*entry), c.aFrom == "arc.zrc" ? c.aBytes : "AAAA") << c.what;
    }
  }
}

TEST(ArchiveFind, RereadsAnArchiveThatChanged) {
  ArchiveGame a;
  a.g.Write("arc.zrc", Zrc({Stored("old.txt")}));
  EXPECT_EQ(a.FoundIn("old.txt"), "arc.zrc");
  // A new size.
  a.g.Write("arc.zrc", Zrc({Stored("newer.txt", "12345")}));
  EXPECT_EQ(a.FoundIn("old.txt"), "");
  EXPECT_EQ(a.FoundIn("newer.txt"), "arc.zrc");
  // The same size with another time.
  a.g.Write("arc.zrc", Zrc({Stored("other.txt", "54321")}));
  struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, a.g.Path("arc.zrc").c_str(), times, 0), 0);
  EXPECT_EQ(a.FoundIn("newer.txt"), "");
  EXPECT_EQ(a.FoundIn("other.txt"), "arc.zrc");
}

TEST(ArchiveFind, FindsEveryEntryOfALargeArchive) {
  constexpr int kEntries = 20000;
  std::vector<ZrcMember> members;
  for (int i = 0; i < kEntries; ++i) {
    members.push_back(Stored("cg\\pic" + std::to_string(i) + ".bmp", std::to_string(i * 7)));
  }
  ArchiveGame a;
  a.g.Write("arc.zrc", Zrc({Stored("first.txt")}));
  a.g.Write("arc1.zrc", Zrc(members));
  for (int i = 0; i < kEntries; i += 499) {
    std::optional<ArchiveEntry> entry = ArchiveFind(*a.e, "CG/PIC" + std::to_string(i) + ".BMP");
    ASSERT_TRUE(entry) << i;
    EXPECT_EQ(a.Bytes(*entry), std::to_string(i * 7)) << i;
  }
  EXPECT_TRUE(ArchiveFind(*a.e, "cg\\pic19999.bmp"));
  EXPECT_FALSE(ArchiveFind(*a.e, "cg\\pic20000.bmp"));
}

TEST(ArchiveEntryBytes, FailWhenTheArchiveShrankAfterTheLookup) {
  ArchiveGame a;
  std::string file = Zrc({Stored("x.txt", "0123456789")});
  a.g.Write("arc.zrc", file);
  std::optional<ArchiveEntry> entry = ArchiveFind(*a.e, "x.txt");
  ASSERT_TRUE(entry);
  a.g.Write("arc.zrc", file.substr(0, file.size() - 3));
  std::string bytes;
  EXPECT_FALSE(ReadArchiveEntryBytes(*a.e, *entry, &bytes));
  std::remove(a.g.Path("arc.zrc").c_str());
  EXPECT_FALSE(ReadArchiveEntryBytes(*a.e, *entry, &bytes));
}

// A 3 × 2 picture with a distinct colour at every pixel.
const std::vector<uint32_t> kPixels = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x01FF7F};

std::string BitmapFile() {
  DibSection d;
  d.Create(3, 2, 24);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      uint32_t c = kPixels[static_cast<size_t>(y * 3 + x)];
      uint8_t* p = d.Row(y) + x * 3;
      p[0] = c & 0xFF;
      p[1] = c >> 8 & 0xFF;
      p[2] = c >> 16 & 0xFF;
    }
  }
  return d.EncodeBmp();
}

std::vector<uint32_t> PixelsOf(const DibSection& d) {
  std::vector<uint32_t> out;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) out.push_back(d.PixelRgb(x, y));
  }
  return out;
}

TEST(ArchivedBitmap, DecodesSpbAndLzssEntries) {
  const std::string bmp = BitmapFile();
  // The bitmap file is read from a buffer of the original size plus 20
  // bytes: a smaller original size cuts off the top row (stored last).
  const int64_t withoutTopRow = static_cast<int64_t>(bmp.size()) - 20 - 12;
  std::vector<uint32_t> bottomOnly = kPixels;
  for (int x = 0; x < 3; ++x) bottomOnly[static_cast<size_t>(x)] = 0;
  struct Case {
    const char* what;
    ZrcMember member;
    std::vector<uint32_t> expected;
  };
  const std::vector<Case> cases = {
      {"SPB", {"p.bmp", kSpb, SpbRaw(3, 2, kPixels)}, kPixels},
      {"LZSS bitmap", {"p.bmp", kLzss, LzssLiterals(bmp)}, kPixels},
      {"LZSS bitmap with trailing bytes", {"p.bmp", kLzss, LzssLiterals(bmp + "junk")}, kPixels},
      {"LZSS bitmap longer than its original size", {"p.bmp", kLzss, LzssLiterals(bmp), withoutTopRow}, bottomOnly},
  };
  for (const Case& c : cases) {
    ArchiveGame a;
    a.g.Write("arc.zrc", Zrc({Stored("before.bin", "xyz"), c.member}));
    std::optional<ArchiveEntry> entry = ArchiveFind(*a.e, "p.bmp");
    ASSERT_TRUE(entry) << c.what;
    DibSection d;
    ASSERT_TRUE(DecodeArchivedBitmap(*a.e, *entry, d)) << c.what;
    EXPECT_EQ(d.width, 3) << c.what;
    EXPECT_EQ(d.height, 2) << c.what;
    EXPECT_EQ(PixelsOf(d), c.expected) << c.what;
  }
}

TEST(ArchivedBitmap, StoredAndUnknownKindsGiveNoPicture) {
  ArchiveGame a;
  a.g.Write("arc.zrc", Zrc({{"stored.bmp", kStored, BitmapFile()}, {"odd.bmp", 7, BitmapFile()}}));
  DibSection d;
  try {
    DecodeArchivedBitmap(*a.e, *ArchiveFind(*a.e, "stored.bmp"), d);
    ADD_FAILURE() << "a stored bitmap was decoded";
  } catch (const FatalError& f) {
    EXPECT_EQ(f.caption, Sjis("エラー"));
    EXPECT_EQ(f.text.substr(0, f.text.find('\n')), Sjis("BMPが圧縮されていません"));
  }
  EXPECT_FALSE(DecodeArchivedBitmap(*a.e, *ArchiveFind(*a.e, "odd.bmp"), d));
  EXPECT_FALSE(d.exists);
}

// The commands set the search up; fileexist sees the archives only while
// they are switched on; the picture loader reads archived bitmaps.
TEST(ArchiveCommands, SetUpTheSearchThatFileexistAndPicturesUse) {
  TestGame g;
  g.Write("Data/arc.zrc", Zrc({Stored("main.txt")}));
  g.Write("more/arc.zrc", Zrc({Stored("extra.txt"), {"pic.bmp", kLzss, LzssLiterals(BitmapFile())}}));
  g.Write("arc.zrc", Zrc({Stored("top.txt")}));
  g.Write("loose.txt", "x");
  g.Script(Game("zrcdir \"data\\\"\naddzrcdir \"more\\\"",
                "fileexist %0, \"main.txt\"\nfileexist %1, \"EXTRA.TXT\"\nfileexist %2, \"top.txt\"\n"
                "fileexist %3, \"loose.txt\"\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const int32_t* v = r.engine->vars.num;
  EXPECT_EQ(v[0], 0) << "archives are off without zrc";
  EXPECT_EQ(v[3], 1);

  g.Script(Game("zr3\nzr2\nzrc\nzrcdir \"data\\\"\naddzrcdir \"more\\\"",
                "fileexist %0, \"main.txt\"\nfileexist %1, \"EXTRA.TXT\"\nfileexist %2, \"top.txt\"\n"
                "fileexist %3, \"loose.txt\"\nfileexist %4, \"none.txt\"\ngrptest \"pic.bmp\"\nend"));
  r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  v = r.engine->vars.num;
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 1);
  EXPECT_EQ(v[2], 0) << "the main folder replaces the game folder";
  EXPECT_EQ(v[3], 1);
  EXPECT_EQ(v[4], 0);
  EXPECT_EQ(r.engine->resources.archive.shift, 0) << "zrc after zr2 and zr3";
}

TEST(ArchiveCommands, AStoredBitmapStopsThePictureLoader) {
  TestGame g;
  g.Write("arc.zrc", Zrc({{"pic.bmp", kStored, BitmapFile()}}));
  g.Script(Game("zrc", "grptest \"pic.bmp\"\nend"));
  ExpectFatal(g.Run(), "エラー", "BMPが圧縮されていません");
}

}  // namespace
}  // namespace tavrel::test
