// Resource lookup: extraction from the engine's archives into TempDir, the
// built-in reader of plain archives, unpacker plug-ins in registration
// order, and readfile, which reads what the lookup extracted.
#include <gtest/gtest.h>
#include <memory>

#include "core/engine.h"
#include "debug/show_error.h"
#include "platform/files/file_io.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "platform/system/folders.h"
#include "platform/text_encoding.h"
#include "resources/resource_lookup.h"
#include "tests/archive_bytes.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

struct LookupGame {
  TestGame g;
  std::unique_ptr<Engine> e;
  LookupGame() {
    e = std::make_unique<Engine>(EngineOptions{}, MakeHeadlessPlatform(true));
    e->folders.game = PathResolver(g.dir());
    e->folders.tempDir = MakePrivateTempFolder();
    e->resources.archive.on = true;
  }
  const std::string& temp() const { return e->folders.tempDir; }
  // The content of the fetched copy, or "(none)" when nothing was found.
  std::string Fetch(const std::string& name) {
    std::optional<std::string> path = FetchResource(*e, name);
    if (!path) return "(none)";
    std::string content;
    EXPECT_TRUE(ReadWholeFile(*path, &content)) << *path;
    return content;
  }
  // The fatal error that fetching the name raises, as caption and message.
  std::string FetchError(const std::string& name) {
    try {
      FetchResource(*e, name);
    } catch (const FatalError& f) {
      return SjisToUtf8(f.caption) + ": " + SjisToUtf8(f.text.substr(0, f.text.find('\n')));
    }
    return "(no error)";
  }
};

void CopyUnpacker(TestGame& g, const std::string& name = "testunpacker.so") {
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(TAVREL_TEST_UNPACKER, &bytes));
  g.Write(name, bytes);
}

TEST(FetchResource, ExtractsArchiveEntriesIntoTempDirByKind) {
  LookupGame l;
  l.g.Write("arc.zrc", Zrc({{"bgm\\title.mid", 0, "MThd-stored"},
                            {"voice\\a01.wav", 2, LzssLiterals("RIFF-packed")},
                            {"odd.dat", 9, "ignored"}}));
  std::optional<std::string> path = FetchResource(*l.e, "BGM/Title.MID");
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, l.temp() + "/Title.MID") << "the base name of the request";
  EXPECT_EQ(l.Fetch("bgm\\title.mid"), "MThd-stored");
  EXPECT_EQ(l.Fetch("voice/a01.wav"), "RIFF-packed");
  EXPECT_EQ(l.Fetch("odd.dat"), "") << "an unknown kind leaves the copy empty";
  EXPECT_EQ(l.Fetch("missing.dat"), "(none)");
  l.e->resources.archive.on = false;
  EXPECT_EQ(l.Fetch("bgm\\title.mid"), "(none)");
}

TEST(FetchResource, StoredCopyIsTheOriginalSizeUpToTheFileEnd) {
  LookupGame l;
  std::string file = Zrc({{"a.txt", 0, "abc", 5}, {"b.txt", 0, "defgh", 99}});
  l.g.Write("arc.zrc", file);
  // A stored copy takes the original size, which may run into the next
  // entry's data and stops where the file ends.
  EXPECT_EQ(l.Fetch("a.txt"), "abcde");
  EXPECT_EQ(l.Fetch("b.txt"), "defgh");
}

TEST(FetchResource, SameBaseNameOverwritesTheCopy) {
  LookupGame l;
  l.g.Write("arc.zrc", Zrc({{"a\\pic.txt", 0, "first"}}));
  l.g.Write("extra/arc.zrc", Zrc({{"b\\pic.txt", 0, "second one"}}));
  l.e->resources.archive.extraFolder = "extra";
  std::optional<std::string> first = FetchResource(*l.e, "a\\pic.txt");
  std::optional<std::string> second = FetchResource(*l.e, "b\\pic.txt");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(l.Fetch("b\\pic.txt"), "second one");
}

TEST(FetchResource, EntriesThatCannotBeExtractedAreFatal) {
  LookupGame l;
  l.g.Write("arc.zrc", Zrc({{"cg\\face.spb", 1, "spb"},
                            {"dir\\", 0, "x"},
                            {"..", 0, "x"},
                            {"a\\\x83\\", 0, "x"},
                            {"x.txt", 0, "x"}}));
  const std::string expectFace = "エラー: cg/face.spbが開けませんでした。";
  EXPECT_EQ(l.FetchError("cg/face.spb"), expectFace) << "SPB pictures only decode as pictures";
  // Names whose base name is no file of TempDir.
  EXPECT_EQ(l.FetchError("dir\\"), "エラー: dir\\が開けませんでした。");
  EXPECT_EQ(l.FetchError(".."), "エラー: ..が開けませんでした。");
  // 0x83 before '/' reads as a two-byte character, which would hide the
  // '/' inside the base name.
  const std::string hidden = l.FetchError("a\\\x83/");
  EXPECT_EQ(hidden.rfind("エラー: a\\", 0), 0u) << hidden;
  EXPECT_TRUE(hidden.ends_with("が開けませんでした。")) << hidden;
  std::string temp = l.e->folders.tempDir;
  l.e->folders.tempDir = l.g.dir() + "/no such folder";
  EXPECT_EQ(l.FetchError("x.txt"), "エラー: x.txtが開けませんでした。") << "the copy cannot be created";
  l.e->folders.tempDir = temp;
}

TEST(FetchResource, BuiltInReaderReadsPlainArchives) {
  LookupGame l;
  l.e->resources.archive.on = false;
  l.g.Write("Data/Pack.DAT", PlainArchive({{"Sound\\SE01.wav", "wave one"}, {"text.txt", "plain text"}}));
  std::string cut = PlainArchive({{"cut.txt", "gone"}, {"second.txt", "x"}});
  l.g.Write("cut.dat", cut.substr(0, 20));
  l.g.Write("later.dat", PlainArchive({{"cut.txt", "from the later archive"}}));
  // A real plug-in of that name beside the game is never loaded: its log
  // would show a call.
  CopyUnpacker(l.g, "tavrunarc.so");
  l.g.Write("unp.txt", "text.txt=not this one\n");
  l.e->resources.unpackers = {"cut.dat|plugins\\tavrunarc.dll", "unp.txt|tavrunarc.dll",
                              "data\\pack.dat|tavrunarc.dll", "later.dat|tavrunarc.dll"};
  EXPECT_EQ(l.Fetch("sound/se01.WAV"), "wave one") << "names in any case";
  EXPECT_EQ(l.Fetch("text.txt"), "plain text");
  EXPECT_EQ(l.Fetch("cut.txt"), "from the later archive") << "a cut index is no match";
  EXPECT_EQ(l.Fetch("nothing.txt"), "(none)");
  EXPECT_FALSE(l.g.Exists("unp.txt.log"));
}

TEST(FetchResource, UnpackerPlugInsInRegistrationOrder) {
  LookupGame l;
  CopyUnpacker(l.g);
  std::string exec;
  ASSERT_TRUE(ReadWholeFile(TAVREL_TEST_PLUGIN, &exec));
  l.g.Write("noexports.so", exec);
  l.g.Write("A.txt", "no-position=x\ngetfile-fails=x\n");
  l.g.Write("b.txt", "Sub\\Member.TXT=from b\nno-position=b\ngetfile-fails=b\n");
  l.g.Write("arc.zrc", Zrc({{"in-zrc.txt", 0, "from the engine's archive"}, {"old\\member.txt", 0, "stale"}}));
  l.g.Write("c.pak", PlainArchive({{"in-zrc.txt", "plain"}}));
  l.e->resources.unpackers = {"missing.txt|testunpacker.dll", "a.txt|noexports.dll", "a.txt|testunpacker.dll",
                              "c.pak|tavrunarc.dll", "b.txt|testunpacker.dll"};
  // An earlier copy of the same base name in another letter case is not
  // taken for the plug-in's.
  EXPECT_EQ(l.Fetch("Old/member.TXT"), "stale");
  EXPECT_EQ(l.Fetch("Sub/member.TXT"), "from b") << "the file as the plug-in names it";
  EXPECT_EQ(l.Fetch("in-zrc.txt"), "from the engine's archive") << "the engine's archives come first";
  EXPECT_EQ(l.Fetch("no-position"), "(none)") << "found with position 0 is not found";
  EXPECT_EQ(l.Fetch("getfile-fails"), "(none)");
  // What the plug-in was given: the length 0, the name with '\' in the case
  // asked for, 0x80 for a match in any case; then the position found, no
  // flags and no progress callback.
  // Call 1, 5 and 8 went to the registration whose archive is missing; the
  // plug-in without the two exports was never called.
  EXPECT_EQ(l.g.Read("A.txt.log"),
            "GetFileInfo call=2 length=0 flags=0x80 name=Sub\\member.TXT\n"
            "GetFileInfo call=6 length=0 flags=0x80 name=no-position\n"
            "GetFileInfo call=9 length=0 flags=0x80 name=getfile-fails\n"
            "GetFile call=10 position=2 flags=0x0 progress=null data=0\n");
  EXPECT_EQ(l.g.Read("b.txt.log"),
            "GetFileInfo call=3 length=0 flags=0x80 name=Sub\\member.TXT\n"
            "GetFile call=4 position=1 flags=0x0 progress=null data=0\n"
            "GetFileInfo call=7 length=0 flags=0x80 name=no-position\n"
            "GetFileInfo call=11 length=0 flags=0x80 name=getfile-fails\n"
            "GetFile call=12 position=3 flags=0x0 progress=null data=0\n");
}

// readfile reads the file on disk, else the extracted copy; fileexist sees
// the engine's archives but not the unpackers.
TEST(ReadFile, ReadsFromDiskThenThroughTheLookup) {
  TestGame g;
  CopyUnpacker(g);
  g.Write("story.txt", "on disk");
  g.Write("arc.zrc", Zrc({{"story.txt", 0, "archived"}, {"notes\\day1.txt", 2, LzssLiterals(std::string("day one\0rest", 12))}}));
  g.Write("pack.lst", "extra\\ending.txt=the end\n");
  g.Script(Game("zrc\narc \"Pack.lst|TestUnpacker.dll\"",
                "mov $0, \"old\"\nreadfile $0, \"story.txt\"\nreadfile $1, \"notes/day1.txt\"\n"
                "readfile $2, \"extra/ending.txt\"\nmov $3, \"unchanged\"\nreadfile $3, \"none.txt\"\n"
                "fileexist %0, \"notes/day1.txt\"\nfileexist %1, \"extra/ending.txt\"\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const std::string* s = r.engine->vars.str;
  EXPECT_EQ(s[0], "on disk") << "a loose file wins over the archive";
  EXPECT_EQ(s[1], "day one") << "a NUL ends the string";
  EXPECT_EQ(s[2], "the end");
  EXPECT_EQ(s[3], "unchanged");
  EXPECT_EQ(r.engine->vars.num[0], 1);
  EXPECT_EQ(r.engine->vars.num[1], 0);
}

TEST(ArcCommand, RefusesTheFiftyFirstRegistration) {
  std::string define;
  for (int i = 0; i < 49; ++i) define += "arc \"a" + std::to_string(i) + ".dat|x.dll\"\n";
  define += "arc \"Data\\A49.DAT|Plug\\X.DLL\"\n";
  GameRun r = RunGameToEnd(define + "arc \"Last.DAT|X.DLL\"", "");
  ExpectFatal(r, "エラー", "SPI設定が多すぎます。");
  r = RunGameToEnd(define, "");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->resources.unpackers.back(), "data\\a49.dat|plug\\x.dll") << "stored lower-cased";
}

}  // namespace
}  // namespace tavrel::test
