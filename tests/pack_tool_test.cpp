// The author tool tavrel-pack: the archive layout and its entries, the
// choice of method per file, the script container, and the command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/image_loader.h"
#include "interp/container_keys.h"
#include "platform/files/file_io.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "platform/system/folders.h"
#include "resources/lzss.h"
#include "resources/resource_lookup.h"
#include "resources/resource_state.h"
#include "resources/spb.h"
#include "tests/bytes.h"
#include "tests/game_runner.h"
#include "tools/pack/script_container.h"
#include "tools/pack/zrc_writer.h"

// These tests check the packing tool at two levels: they call its library functions directly and
// compare the bytes, and they start the built program through RunPack to judge its exit code,
// output and files. ExpectEntryGivesFile turns a packed entry back into its source file and serves
// both levels, fed by PackFile in one test and by ReadArchive in another. Two tests close the loop
// with the engine itself, loading pictures from a packed archive and running a script container.
// Random content comes from generators with fixed seeds, so each run packs the same bytes.
extern char** environ;

namespace tavrel::test {
namespace {

using pack::ZrcEntry;

// exitCode stays -1 when the program could not be started, which no expected code in the tests
// equals.
struct ToolRun {
  int exitCode = -1;
  std::string out, errors;
};

// Runs tavrel-pack with the arguments; its output goes through files in
// `scratch`.
ToolRun RunPack(const std::string& scratch, std::vector<std::string> args) {
  ToolRun run;
  const std::string outPath = scratch + "/.pack-out", errPath = scratch + "/.pack-err";
  // The program path becomes argv[0], which is also the path that is spawned.
  args.insert(args.begin(), TAVREL_PACK_BINARY);
  std::vector<char*> argv;
  // The pointers lead into the strings of `args`, so `args` must not change between here and the
  // spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Files need no reader while the child runs, whereas a full pipe would stall it during waitpid.
  // The child gets them as descriptors 1 and 2.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A run ended by a signal is reported as 128 plus the signal number, as shells do: an abort,
    // signal 6, gives 134, which cannot be taken for the tool's own 0, 1 or 2.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  ReadWholeFile(outPath, &run.out);
  ReadWholeFile(errPath, &run.errors);
  // Removed after reading, so that the scratch folder holds nothing of the runner's own when a
  // test looks into it or starts the tool again.
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return run;
}

// originalSize is passed separately and not taken from `data`, so a test can describe compressed
// data or a huge file with a few bytes.
ZrcEntry Entry(std::string name, uint8_t kind, std::string data, uint64_t originalSize) {
  return ZrcEntry{std::move(name), kind, std::vector<uint8_t>(data.begin(), data.end()), originalSize};
}

TEST(PackTool, ArchiveLayout) {
  // The second entry has 3 stored bytes but an original size of 40, so swapping the two size
  // fields would change the index. Its offset is 5, the length of "hello" before it.
  const std::vector<ZrcEntry> entries = {Entry("a.txt", 0, "hello", 5), Entry("cg\\b.bmp", 2, "\x01\x02\x03", 40)};
  // Header 6 bytes, entries of 5 + 1 + 13 and 8 + 1 + 13 bytes: the data
  // area starts at 47, counted without the leading bytes.
  const std::string index = std::string("\x00\x02", 2) + Be32(47) + std::string("a.txt\0\x00", 7) + Be32(0) + Be32(5) +
                            Be32(5) + std::string("cg\\b.bmp\0\x02", 10) + Be32(5) + Be32(3) + Be32(40);
  // The base field stays 47 for each count of leading bytes; with 2 of them the second entry's
  // data begins at 47 + 5 + 2 = 54.
  for (int leading : {0, 1, 2}) {
    std::string archive, error;
    ASSERT_TRUE(pack::BuildZrc(entries, leading, &archive, &error)) << error;
    EXPECT_EQ(archive, std::string(static_cast<size_t>(leading), '\0') + index + "hello\x01\x02\x03") << leading;
    // base + offset + leading bytes is where an entry's data lies.
    EXPECT_EQ(archive.substr(47 + 5 + static_cast<size_t>(leading), 3), "\x01\x02\x03") << leading;
  }
}

TEST(PackTool, ArchiveLimits) {
  std::vector<ZrcEntry> many;
  // The entry count is a 16-bit field, so 65,535 entries (FF FF) is the most it can express. The
  // one added below would need 65,536.
  for (int i = 0; i < 65535; ++i) many.push_back(Entry(std::to_string(i), 0, "", 0));
  std::string archive, error;
  EXPECT_TRUE(pack::BuildZrc(many, 0, &archive, &error)) << error;
  EXPECT_EQ(archive.substr(0, 2), "\xFF\xFF");
  many.push_back(Entry("more", 0, "", 0));
  EXPECT_FALSE(pack::BuildZrc(many, 0, &archive, &error));
  EXPECT_NE(error.find("65535"), std::string::npos) << error;
  for (const char* name : {"", "a\0b"}) {
    // The length is given explicitly because the plain constructor would stop at the NUL and turn
    // "a\0b" into the valid name "a". Names end with a NUL in the index, so one inside a name
    // would cut it short for a reader.
    EXPECT_FALSE(pack::BuildZrc({Entry(std::string(name, name[0] ? 3 : 0), 0, "x", 1)}, 0, &archive, &error));
  }
  // 2^31 is one more than a signed 32-bit number holds, though it would still fit the four bytes
  // of the field. The size is merely declared; the entry's data is one byte.
  EXPECT_FALSE(pack::BuildZrc({Entry("huge", 2, "x", uint64_t{1} << 31)}, 0, &archive, &error));
}

TEST(PackTool, EntryNames) {
  struct Case {
    std::string path, name;
  };
  const Case cases[] = {
      {"CG/Bg01.BMP", "cg\\bg01.bmp"},
      {"a/b/c.Txt", "a\\b\\c.txt"},
      // UTF-8 on disk becomes Shift-JIS; every byte is lower-cased as the
      // engine lower-cases a request, the second byte of "ア" (0x83 0x41)
      // included.
      {"画像/ア.bmp", "\x89\xe6\x91\x9c\\\x83\x61.bmp"},
      // A name that is not UTF-8 is taken as Shift-JIS already.
      {"\x83\x41.BMP", "\x83\x61.bmp"},
  };
  for (const Case& c : cases) {
    std::string name, error;
    EXPECT_TRUE(pack::ArchiveName(c.path, &name, &error)) << c.path << ": " << error;
    EXPECT_EQ(name, c.name) << c.path;
  }
  std::string name, error;
  // The emoji is valid UTF-8 but has no Shift-JIS form, so it must be refused and not taken as raw
  // Shift-JIS bytes like the last case above.
  EXPECT_FALSE(pack::ArchiveName("emoji\xF0\x9F\x98\x80.txt", &name, &error));
  EXPECT_NE(error.find("Shift-JIS"), std::string::npos) << error;
}

std::string Bmp(int32_t w, int32_t h, int32_t bitCount, std::mt19937& rng) {
  DibSection d;
  d.Create(w, h, bitCount);
  // Just seven values occur, 0 to 180 in steps of 30, which gives varied pixels that still
  // compress, unlike the noise used elsewhere.
  for (uint8_t& b : d.bits) b = static_cast<uint8_t>(rng() % 7 * 30);
  for (size_t i = 0; i < d.palette.size(); ++i) d.palette[i] = static_cast<uint8_t>(i);
  return d.EncodeBmp();
}

// What the engine gets back from an entry: LZSS and stored entries as
// bytes, SPB entries as a picture (compared with the file's picture).
void ExpectEntryGivesFile(const ZrcEntry& e, const std::string& file, const std::string& what) {
  // For an SPB entry too, the size recorded is that of the whole bitmap file, not of the decoded
  // pixels.
  EXPECT_EQ(e.originalSize, file.size()) << what;
  if (e.kind == pack::kEntrySpb) {
    DibSection fromArchive, fromFile;
    // An ASSERT in this helper leaves the helper alone; the calling test goes on with its next
    // entry.
    ASSERT_TRUE(SpbDecode(e.data.data(), e.data.size(), fromArchive)) << what;
    ASSERT_TRUE(fromFile.LoadBmpMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size())) << what;
    EXPECT_EQ(fromArchive.width, fromFile.width) << what;
    EXPECT_EQ(fromArchive.height, fromFile.height) << what;
    // Pixels only: the padding at the end of each row is not carried.
    for (int32_t y = 0; y < fromFile.height && y < fromArchive.height; ++y) {
      // Three bytes per pixel, as SPB is used for 24-bit bitmaps. A row 37 pixels wide has 111
      // bytes of colour, and the BMP format pads it to 112.
      EXPECT_EQ(std::string(fromArchive.Row(y), fromArchive.Row(y) + 3 * fromArchive.width),
                std::string(fromFile.Row(y), fromFile.Row(y) + 3 * fromFile.width))
          << what << ", row " << y;
    }
    return;
  }
  std::string bytes;
  if (e.kind == pack::kEntryLzss) {
    // Each entry is decoded with a new window, so it must not depend on data from an entry before
    // it.
    LzssWindow window;
    std::vector<uint8_t> out;
    LzssDecode(window, e.data.data(), e.data.size(), out);
    bytes.assign(out.begin(), out.end());
  } else {
    bytes.assign(e.data.begin(), e.data.end());
  }
  // Compared as a bool so that a failure prints `what` and not thousands of raw bytes.
  EXPECT_TRUE(bytes == file) << what;
}

TEST(PackTool, MethodPerFile) {
  // The fixed seed matters for the expected methods as well: whether LZSS makes the noise smaller
  // depends on its bytes.
  std::mt19937 rng(1);
  const std::string bmp24 = Bmp(37, 21, 24, rng), bmp8 = Bmp(16, 16, 8, rng);
  std::string noise(3000, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  // The 12-byte line is repeated 250 times to exactly 3,000 bytes, the length of the noise, so the
  // two differ in how well they compress and not in size.
  std::string text;
  while (text.size() < 3000) text += "mov %1,%1+1\n";
  pack::PackOptions none, lzss, spb;
  lzss.lzss = true;
  spb.spbBitmaps = true;
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
    pack::PackOptions options;
    uint8_t kind;
  };
  // Together the rows give the order of choice. A .bmp name leads to LZSS even without --lzss and
  // even when that saves nothing; SPB replaces it when asked for and the content is a complete
  // 24-bit bitmap. A .jpg name is stored whatever its content. For the other names, --lzss must be
  // given and must make the file smaller.
  const Case cases[] = {
      {"a file, by default", "a.txt", text, none, pack::kEntryStored},
      {"a file with --lzss", "a.txt", text, lzss, pack::kEntryLzss},
      {"a file that LZSS would not make smaller", "se.wav", noise, lzss, pack::kEntryStored},
      {"a JPEG picture, read by the engine as stored", "cg\\a.jpg", text, lzss, pack::kEntryStored},
      {"a bitmap, by default", "a.bmp", bmp24, none, pack::kEntryLzss},
      {"a bitmap that LZSS does not make smaller", "n.bmp", noise, none, pack::kEntryLzss},
      {"a 24-bit bitmap with --spb-bitmaps", "a.bmp", bmp24, spb, pack::kEntrySpb},
      {"an 8-bit bitmap with --spb-bitmaps", "p.bmp", bmp8, spb, pack::kEntryLzss},
      {"a 24-bit bitmap cut short, with --spb-bitmaps", "c.bmp", bmp24.substr(0, bmp24.size() - 10), spb,
       pack::kEntryLzss},
      {"not a bitmap at all, with --spb-bitmaps", "x.bmp", text, spb, pack::kEntryLzss},
  };
  for (const Case& c : cases) {
    ZrcEntry e = pack::PackFile(c.name, c.bytes, c.options);
    EXPECT_EQ(e.name, c.name) << c.what;
    EXPECT_EQ(e.kind, c.kind) << c.what;
    ExpectEntryGivesFile(e, c.bytes, c.what);
  }
}

// A reader written from the layout, independent of the writer.
struct ReadEntry {
  uint8_t kind;
  // Still in its packed form; `kind` tells how to decode it.
  std::string stored;
  uint32_t originalSize;
};
std::map<std::string, ReadEntry> ReadArchive(const std::string& a, size_t leading) {
  // Two entries of the same name would fall together here, and the caller would notice by the
  // number of entries.
  std::map<std::string, ReadEntry> entries;
  const size_t count = GetBe16(a, leading);
  // The base does not count the leading bytes, so `leading` is added again wherever a position in
  // the file is needed.
  const uint32_t base = GetBe32(a, leading + 2);
  size_t at = leading + 6;
  for (size_t i = 0; i < count; ++i) {
    std::string name = a.substr(at, a.find('\0', at) - at);
    at += name.size() + 1;
    ReadEntry e{static_cast<uint8_t>(a[at]), "", 0};
    // `at` is on the kind byte here, followed by three 4-byte numbers: offset at +1, stored size
    // at +5 and original size at +9, 13 bytes in all.
    const uint32_t offset = GetBe32(a, at + 1), size = GetBe32(a, at + 5);
    e.originalSize = GetBe32(a, at + 9);
    at += 13;
    e.stored = a.substr(base + offset + leading, size);
    entries[name] = e;
  }
  // The index must end exactly where the data area begins, without a gap or overlap.
  EXPECT_EQ(at, base + leading);
  return entries;
}

TEST(PackTool, ArchiveOfAFolder) {
  std::mt19937 rng(2);
  TestGame g;
  std::string text;
  while (text.size() < 5000) text += "\x82\xa0\x82\xa2 text line\n";
  std::string noise(2000, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  const std::map<std::string, std::string> files = {
      {"CG/BG01.bmp", Bmp(30, 20, 24, rng)},   {"cg/sub/Pal.BMP", Bmp(8, 8, 8, rng)},
      {"se/Click.wav", noise},                {"Readme.txt", text},
      {"photo.JPG", text},                    {"empty.dat", ""},
  };
  for (const auto& [path, bytes] : files) g.Write("in/" + path, bytes);
  g.Write("in/arc.zrc", "an older archive, replaced and not packed");

  // The output lies inside the folder being packed, and it exists already; the count of 6 below
  // shows that it was left out.
  ToolRun r = RunPack(g.dir(), {"archive", "--variant", "zr3", "--lzss", "--spb-bitmaps", "-v", g.Path("in"),
                                g.Path("in/arc.zrc")});
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_NE(r.out.find("6 files"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("spb\t"), std::string::npos) << r.out;

  // The zr3 variant has two leading bytes, hence the 2.
  const std::map<std::string, ReadEntry> entries = ReadArchive(g.Read("in/arc.zrc"), 2);
  // Archive name to source path and expected kind. The source path is needed to find the original
  // bytes, as the archive name has lost its letter case.
  const std::map<std::string, std::pair<std::string, uint8_t>> expected = {
      {"cg\\bg01.bmp", {"CG/BG01.bmp", pack::kEntrySpb}},     {"cg\\sub\\pal.bmp", {"cg/sub/Pal.BMP", pack::kEntryLzss}},
      {"se\\click.wav", {"se/Click.wav", pack::kEntryStored}}, {"readme.txt", {"Readme.txt", pack::kEntryLzss}},
      {"photo.jpg", {"photo.JPG", pack::kEntryStored}},       {"empty.dat", {"empty.dat", pack::kEntryStored}},
  };
  ASSERT_EQ(entries.size(), expected.size());
  for (const auto& [name, source] : expected) {
    auto it = entries.find(name);
    ASSERT_NE(it, entries.end()) << name;
    EXPECT_EQ(it->second.kind, source.second) << name;
    // Put back into the writer's type so that the check used for PackFile applies to entries read
    // from disk as well.
    ZrcEntry e = Entry(name, it->second.kind, it->second.stored, it->second.originalSize);
    ExpectEntryGivesFile(e, files.at(source.first), name);
  }
}

// The engine finds and decodes what the tool packed: an SPB picture, an
// LZSS bitmap, and an LZSS file extracted for other uses.
TEST(PackTool, EngineReadsThePackedArchive) {
  std::mt19937 rng(4);
  // The source files stay out of the game folder, so the engine can get them from the archive
  // alone and not as loose files.
  TestGame source, game;
  const std::string bmp24 = Bmp(45, 13, 24, rng), bmp8 = Bmp(9, 9, 8, rng);
  std::string text;
  while (text.size() < 4000) text += "dwave 0,\"voice\\v001.wav\"\n";
  source.Write("CG/Bg01.bmp", bmp24);
  source.Write("cg/Pal.bmp", bmp8);
  source.Write("Data/Notes.txt", text);
  ToolRun r = RunPack(game.dir(), {"archive", "--variant", "zr2", "--lzss", "--spb-bitmaps", source.dir(),
                                   game.Path("arc.zrc")});
  ASSERT_EQ(r.exitCode, 0) << r.errors;

  EngineOptions options;
  options.headless = true;
  options.virtualTime = true;
  options.errorStream = nullptr;
  Engine e(std::move(options), MakeHeadlessPlatform(true));
  // No game is started here, so the folders and the archive switch are set by hand.
  e.folders.game = PathResolver(game.dir());
  e.folders.tempDir = game.Path("tmp");
  MakeFolders(e.folders.tempDir);
  e.resources.archive.on = true;
  // Must agree with the variant packed above: zr2 has one leading byte.
  e.resources.archive.shift = 1;

  struct Case {
    const char* tag;
    const std::string& file;
  };
  // The requests differ from the disk names in case, and the second also in its separator, so both
  // must be brought to the archive's form, such as "cg\pal.bmp", to be found.
  for (const Case& c : {Case{"cg\\bg01.bmp", bmp24}, Case{"CG/PAL.BMP", bmp8}}) {
    DibImage image;
    LoadImageTag(e, image, std::string(":c;") + c.tag);
    DibSection expected;
    ASSERT_TRUE(expected.LoadBmpMemory(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size()));
    ASSERT_TRUE(image.HasBitmap()) << c.tag;
    // The sizes are asserted before the loops so that both pictures have each pixel compared
    // below.
    ASSERT_EQ(image.dib.width, expected.width) << c.tag;
    ASSERT_EQ(image.dib.height, expected.height) << c.tag;
    for (int32_t y = 0; y < expected.height; ++y) {
      for (int32_t x = 0; x < expected.width; ++x) {
        ASSERT_EQ(image.dib.PixelRgb(x, y), expected.PixelRgb(x, y)) << c.tag << " at " << x << ", " << y;
      }
    }
  }
  // The result is the path of a file holding the extracted data, not the data itself.
  std::optional<std::string> copy = FetchResource(e, "data/notes.TXT");
  ASSERT_TRUE(copy);
  std::string extracted;
  ASSERT_TRUE(ReadWholeFile(*copy, &extracted));
  EXPECT_TRUE(extracted == text);
}

TEST(PackTool, CommandLineErrors) {
  TestGame g;
  // The two names differ in case alone and both become "a.txt" in an archive. The file system must
  // tell them apart for this case to work.
  g.Write("dup/A.txt", "1");
  g.Write("dup/a.txt", "2");
  g.Write("odd/emoji\xF0\x9F\x98\x80.txt", "3");
  g.Write("ok/a.txt", "4");
  g.Write("noscript/readme.txt", "5");
  struct Case {
    std::vector<std::string> args;  // GAME stands for the scratch folder
    int exitCode;
    std::string message;            // part of standard error
  };
  // Exit code 2 stands for a command line that cannot be used, a missing input folder included; 1
  // for a failure in the work itself. An empty message is found in any text, so those rows check
  // just the exit code. The last row needs --key because "script.bin" does not say which key to
  // use.
  const Case cases[] = {
      {{"--help"}, 0, ""},
      {{"--version"}, 0, ""},
      {{}, 2, "subcommand"},
      {{"pack", "GAME/ok", "GAME/x.zrc"}, 2, ""},
      {{"archive", "GAME/none", "GAME/x.zrc"}, 2, ""},
      {{"archive", "GAME/ok"}, 2, "OUTPUT"},
      {{"archive", "--variant", "zr4", "GAME/ok", "GAME/x.zrc"}, 2, "zr4"},
      {{"archive", "GAME/dup", "GAME/x.zrc"}, 1, "get the same name"},
      {{"archive", "GAME/odd", "GAME/x.zrc"}, 1, "Shift-JIS"},
      {{"archive", "GAME/ok", "GAME/no/such/folder/x.zrc"}, 1, "cannot write"},
      {{"script", "GAME/noscript", "GAME/tavrmain.dat"}, 1, "no script files"},
      {{"script", "GAME/ok", "GAME/script.bin"}, 2, "--key"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    std::string shown;
    for (std::string a : c.args) {
      // Replaces the leading word: "GAME/ok" becomes the scratch folder followed by "/ok".
      if (a.rfind("GAME", 0) == 0) a = g.dir() + a.substr(4);
      shown += a + " ";
      args.push_back(a);
    }
    ToolRun r = RunPack(g.dir(), args);
    EXPECT_EQ(r.exitCode, c.exitCode) << shown << "\n" << r.errors;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << shown << "\n" << r.errors;
  }
  // Covers the rows above that name this output: a refused or failed run must not leave an archive
  // behind.
  EXPECT_FALSE(g.Exists("x.zrc"));
}

// A game run from the container runs the very image of its text files.
TEST(PackTool, ScriptContainerRunsTheSameScript) {
  TestGame source;
  // CR LF line ends, a file with a leading zero, 5.txt beside 05.txt, a
  // Ctrl-Z that ends a file, a file without a last newline.
  source.Write("0.txt", Sjis("*define\r\ngame\r\n*start\r\nいち@\r\ngosub *two\r\ngosub *five\r\n"
                             "mov %1,%1+10\r\nend\r\n"));
  source.Write("02.txt", Sjis("*two\nにい@\nmov %1,2\nreturn\n\x1A*never\nmov %1,99\n"));
  source.Write("5.txt", Sjis("*five\nご@\nmov %2,5\nreturn"));
  source.Write("05.txt", Sjis("*five\nmov %2,-1\nreturn\n"));
  EngineOptions options;
  options.autoClickMs = 10;
  GameRun fromText = source.Run(options);
  ASSERT_EQ(fromText.exitCode, 0) << fromText.errors;
  // 02.txt sets %1 to 2 and 0.txt adds 10; the 99 after the Ctrl-Z must not count. %2 is 5 and not
  // -1 because 5.txt is taken over 05.txt, which also makes it 3 script files below and not 4.
  ASSERT_EQ(fromText.engine->vars.num[1], 12);
  ASSERT_EQ(fromText.engine->vars.num[2], 5);

  struct Case {
    std::string output;
    std::vector<std::string> extra;
    uint8_t key;
  };
  // The extension of the output picks the key; "packed.out" has no such extension, so --key names
  // it.
  const Case cases[] = {
      {"tavrmain.dat", {}, kDatContainerKey},
      {"tavrmain.zat", {}, kZatContainerKey},
      {"packed.out", {"--key", "zat"}, kZatContainerKey},
  };
  for (const Case& c : cases) {
    // A new folder that holds the container but none of the text files, so the engine has no other
    // script to run.
    TestGame game;
    std::vector<std::string> args = {"script", source.dir(), game.Path(c.output)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ToolRun r = RunPack(game.dir(), args);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.out.find("3 script files"), std::string::npos) << r.out;
    std::string container = game.Read(c.output);
    // Unscrambled, the container is the image without its last LF.
    std::string image(fromText.engine->script.data(), static_cast<size_t>(fromText.engine->script.length));
    // XOR with the same key undoes the scrambling. The cast to unsigned keeps a byte above 0x7F
    // from being sign-extended first.
    for (char& ch : container) ch = static_cast<char>(static_cast<uint8_t>(ch) ^ c.key);
    EXPECT_TRUE(container + "\n" == image) << c.output;
    // The container under another name is compared byte by byte but not run, since the engine is
    // not pointed to it.
    if (c.output.rfind("tavrmain", 0) != 0) continue;

    GameRun fromContainer = game.Run(options);
    ASSERT_EQ(fromContainer.exitCode, 0) << c.output << "\n" << fromContainer.errors;
    EXPECT_FALSE(fromContainer.engine->script.fromTextFiles) << c.output;
    // Compares the loaded bytes as well as the transcript, so a difference in script parts that
    // never run would show too.
    EXPECT_EQ(fromContainer.engine->script.bytes, fromText.engine->script.bytes) << c.output;
    EXPECT_EQ(fromContainer.transcript, fromText.transcript) << c.output;
    EXPECT_EQ(fromContainer.engine->vars.num[1], 12) << c.output;
  }
}

TEST(PackTool, JoinScriptFilesFindsNamesInAnyCase) {
  TestGame g;
  g.Write("0.TXT", "a");
  g.Write("01.Txt", "b\r\n");
  std::string image, error;
  int files = 0;
  ASSERT_TRUE(pack::JoinScriptFiles(g.dir(), &image, &files, &error)) << error;
  EXPECT_EQ(files, 2);
  // "a" gains an LF; "b\r\n" loses its CR and gains an LF after its own. The other 98 of the 100
  // file numbers give one LF each, and the very last is left off, which makes 97.
  EXPECT_EQ(image, "a\nb\n\n" + std::string(97, '\n'));
}

}  // namespace
}  // namespace tavrel::test
