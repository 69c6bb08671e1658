// Data that outlive a play-through: gloval.sav, kidoku.dat, the label and
// file logs, and the way they are written.
#include <algorithm>
#include <dirent.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>

#include "interp/container_keys.h"
#include "persist/persist.h"
#include "persist/persist_state.h"
#include "platform/files/file_io.h"
#include "tests/bytes.h"
#include "tests/game_runner.h"
#include "tests/write_faults.h"

namespace tavrel::test {
namespace {

std::string Record(int32_t number, const std::string& sjis) {
  return Le32(static_cast<uint32_t>(number)) + sjis + '\0';
}

// A log file as the engine writes it: the count, then each entry quoted
// with its bytes scrambled.
std::string LogFile(const std::vector<std::string>& entries, size_t count = static_cast<size_t>(-1)) {
  std::string out = std::to_string(count == static_cast<size_t>(-1) ? entries.size() : count) + "\n";
  for (const std::string& entry : entries) {
    out += '"';
    for (char c : entry) out += static_cast<char>(static_cast<uint8_t>(c) ^ kLogFileKey);
    out += '"';
  }
  return out;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      std::string n = entry->d_name;
      if (n != "." && n != ".." && n[0] != '.') names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

TEST(GlobalVariables, FileLayout) {
  struct Case {
    std::string firstLine;
    std::string start;
    std::string expected;
  };
  Case cases[] = {
      // From the border to 4,095: each number little-endian, then the string
      // and a NUL.
      {";value4093", "mov %4093,-2 : mov $4093,\"あa\" : mov %4095,258 : mov $4094,\"z\" : mov %4092,9",
       Record(-2, Sjis("あa")) + Record(0, "z") + Record(258, "")},
      {";mode320,value4095", "mov %4095,1", Record(1, "")},
      // A border past the last variable: nothing is global.
      {";value5000", "mov %4095,1", ""},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(c.firstLine + "\n" + Game("globalon", c.start + "\nend"));
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    ASSERT_TRUE(g.Exists("gloval.sav")) << c.firstLine;
    EXPECT_EQ(g.Read("gloval.sav"), c.expected) << c.firstLine;
  }

  // The default border: 3,896 records, locals not among them.
  TestGame g;
  g.Script(Game("globalon", "mov %199,5 : mov %200,7 : mov $4095,\"末\"\nend"));
  ASSERT_EQ(g.Run().exitCode, 0);
  std::string gloval = g.Read("gloval.sav");
  EXPECT_EQ(gloval.size(), 3896u * 5 + 2);
  EXPECT_EQ(gloval.substr(0, 5), Record(7, ""));
  EXPECT_EQ(gloval.substr(gloval.size() - 7), Record(0, Sjis("末")));
}

TEST(GlobalVariables, ReadingShortDamagedAndShiftedFiles) {
  struct Case {
    std::string what;
    std::string file;
    std::string firstLine;
    std::vector<std::pair<int, int32_t>> numbers;
    std::vector<std::pair<int, std::string>> strings;  // UTF-8
  };
  const std::string two = Record(11, "p") + Record(-22, Sjis("九"));
  Case cases[] = {
      {"whole", two, ";value300", {{300, 11}, {301, -22}, {302, 0}}, {{300, "p"}, {301, "九"}, {302, ""}}},
      // The file is read with the current border: one more shifts every record.
      {"shifted", two, ";value301", {{300, 0}, {301, 11}, {302, -22}}, {{301, "p"}, {302, "九"}}},
      // A file that ends inside a record: what is missing reads as 0 and "".
      {"short number", Record(5, "a") + std::string("\x07\x00", 2), ";value4094", {{4094, 5}, {4095, 0}},
       {{4094, "a"}, {4095, ""}}},
      {"string without NUL", Record(5, "a") + Record(6, "").substr(0, 4) + "xyz", ";value4093",
       {{4093, 5}, {4094, 6}, {4095, 0}}, {{4093, "a"}, {4094, "xyz"}, {4095, ""}}},
      {"empty file", "", ";value4000", {{4000, 0}}, {{4000, ""}}},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Write("gloval.sav", c.file);
    g.Script(c.firstLine + "\n" + Game("", "end"));
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    for (auto [n, v] : c.numbers) EXPECT_EQ(r.engine->vars.num[n], v) << c.what << " %" << n;
    for (const auto& [n, v] : c.strings) EXPECT_EQ(r.engine->vars.str[n], Sjis(v)) << c.what << " $" << n;
    // Without globalon the file is left as it was.
    EXPECT_EQ(g.Read("gloval.sav"), c.file) << c.what;
  }
}

TEST(GlobalVariables, SurviveTheRunAndTheReset) {
  TestGame g;
  g.Script(Game("globalon", "if %200 == 0 mov %200,1 : mov %0,1 : reset\nadd %200,1\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 0);  // cleared by the reset
  EXPECT_EQ(GlobalNumber(g.Read("gloval.sav"), 200), 2);
  ASSERT_EQ(g.Run().exitCode, 0);
  EXPECT_EQ(GlobalNumber(g.Read("gloval.sav"), 200), 3);
}

// kidoku.dat: bit p mod 8 of byte p / 8 for each statement start p.
TEST(ReadFlags, BitmapMarksStatementStarts) {
  TestGame g;
  // Offsets: "*define\n" 0-7, "kidokuskip\n" 8-18, "game\n" 19-23,
  // "*start\n" 24-30, "あい" 31-34, LF 35, "end" 36-38, LF 39, then the 99
  // separators of the other files: 139 bytes + the LF of file 0 = 140.
  g.Script(Game("kidokuskip", "あい\nend"));
  // A longer old file is read only as far as the bitmap reaches; its bits
  // stay.
  std::string old(40, '\0');
  old[0] = 0x01;
  old[20] = static_cast<char>(0xFF);
  g.Write("kidoku.dat", old);
  ASSERT_EQ(g.Run().exitCode, 0);
  std::string expected(140 / 8, '\0');
  expected[0] = 0x01;
  // 18 (the LF after kidokuskip) and 19 (game): byte 2, bits 2 and 3.
  expected[2] = 0x0C;
  // 31 (the text): byte 3, bit 7; 35 (LF) and 36 (end): byte 4, bits 3, 4.
  expected[3] = static_cast<char>(0x80);
  expected[4] = 0x18;
  EXPECT_EQ(g.Read("kidoku.dat"), expected);
}

TEST(ReadFlags, SkipModeStopsAtUnreadText) {
  // 'n' during the wait asks to skip to the next choice; the statements
  // after it are read or unread depending on the earlier runs.
  const std::string start = "wait 100\nfileexist %1,\"second\"\nif %1 == 1 goto *second\nend\n*second\nend";
  const std::string skip = "50 key N\n";
  struct Step {
    bool second;  // take the *second path
    bool skipAtEnd;
  };
  struct Case {
    std::string what;
    std::string define;
    std::vector<Step> runs;
    bool kidokuFile;
  };
  Case cases[] = {
      // The *second path is new the first time, read the second time.
      {"read flags", "kidokuskip", {{false, false}, {true, false}, {true, true}}, true},
      {"no read flags", "", {{true, true}}, false},
      {"read-text-only skipping off", "kidokuskip\nkidokumode 0", {{true, true}}, true},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(Game(c.define, start));
    int run = 0;
    for (const Step& s : c.runs) {
      if (s.second) g.Write("second", "");
      GameRun r = g.Run({}, skip);
      ASSERT_EQ(r.exitCode, 0) << r.errors;
      EXPECT_EQ(r.engine->wait.skipMode, s.skipAtEnd) << c.what << ", run " << run;
      ++run;
    }
    EXPECT_EQ(g.Exists("kidoku.dat"), c.kidokuFile) << c.what;
  }
}

TEST(NameLogs, StoredFormAndLimit) {
  NameLog log;
  LogAdd(log, "cg/ev01.bmp");
  EXPECT_TRUE(LogContains(log, "CG\\EV01.BMP"));
  EXPECT_TRUE(LogContains(log, "Cg/Ev01.bmp"));
  EXPECT_FALSE(LogContains(log, "cg/ev01.bm"));
  LogAdd(log, "CG\\EV01.BMP");
  EXPECT_EQ(log.entries, std::vector<std::string>{"CG\\EV01.BMP"});
  // Upper case byte by byte: a trail byte in a..z changes too.
  EXPECT_EQ(LogForm(Sjis("ビ/a")), "\x83\x52\\A");

  for (int i = 1; i < kMaxLogEntries + 5; ++i) LogAdd(log, "n" + std::to_string(i));
  EXPECT_EQ(log.entries.size(), static_cast<size_t>(kMaxLogEntries));
  EXPECT_TRUE(LogContains(log, "n9999"));
  EXPECT_FALSE(LogContains(log, "n10000"));
}

TEST(NameLogs, DecodingFiles) {
  struct Case {
    std::string what;
    std::string file;
    std::vector<std::string> entries;
  };
  std::vector<std::string> many;
  for (int i = 0; i < 12000; ++i) many.push_back("E" + std::to_string(i));
  std::vector<std::string> first(many.begin(), many.begin() + kMaxLogEntries);
  Case cases[] = {
      {"two", LogFile({"A\\B.BMP", Sjis("日本")}), {"A\\B.BMP", Sjis("日本")}},
      // A count larger than the file: empty entries for the rest.
      {"count too large", LogFile({"A"}, 3), {"A", "", ""}},
      // An entry without its opening quote is empty and the byte is kept.
      {"missing quote", "2\nX", {"", ""}},
      {"long entry", LogFile({std::string(600, 'Q')}), {std::string(511, 'Q')}},
      {"more than the log holds", LogFile(many), first},
      {"garbage count", "x\n", {}},
  };
  for (const Case& c : cases) {
    NameLog log;
    DecodeLogFile(c.file, log);
    EXPECT_EQ(log.entries, c.entries) << c.what;
  }
}

TEST(NameLogs, LabelLogFile) {
  TestGame g;
  g.Script(Game("labellog", "goto *Sub_A\n*never\n*sub_a\n*b2\nend"));
  ASSERT_EQ(g.Run().exitCode, 0);
  EXPECT_EQ(g.Read("Tavrllog.dat"), LogFile({"DEFINE", "START", "SUB_A", "B2"}));

  // Read back after the define phase: known before any jump this run.
  g.Script(Game("labellog", "if lchk *b2 mov %0,1\nif lchk *never mov %1,1\nend\n*b2\n*never"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 1);
  EXPECT_EQ(r.engine->vars.num[1], 0);

  // Without labellog jumps are still logged, but no file is kept.
  TestGame plain;
  plain.Script(Game("", "if lchk *b mov %0,1\ngoto *b\n*b\nif lchk *b mov %1,1\nend"));
  r = plain.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 0);
  EXPECT_EQ(r.engine->vars.num[1], 1);
  EXPECT_FALSE(plain.Exists("Tavrllog.dat"));
}

TEST(NameLogs, FileLogFileIsReadAndWrittenBack) {
  struct Case {
    std::string what;
    std::string file;
    std::string written;
  };
  std::vector<std::string> many;
  for (int i = 0; i < 10005; ++i) many.push_back("F" + std::to_string(i));
  Case cases[] = {
      {"plain", LogFile({"CG\\EV01.BMP"}), LogFile({"CG\\EV01.BMP"})},
      {"count too large", LogFile({"A"}, 3), LogFile({"A", "", ""})},
      {"more than the log holds", LogFile(many),
       LogFile(std::vector<std::string>(many.begin(), many.begin() + kMaxLogEntries))},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Write("Tavrflog.dat", c.file);
    g.Script(Game("filelog", "if fchk \"cg/ev01.bmp\" mov %0,1\nif fchk \"cg/ev02.bmp\" mov %1,1\nend"));
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], c.what == "plain" ? 1 : 0) << c.what;
    EXPECT_EQ(r.engine->vars.num[1], 0) << c.what;
    EXPECT_EQ(g.Read("Tavrflog.dat"), c.written) << c.what;
  }
}

// Everything switched on: the order of the writes shows in which file a
// failed step leaves the old file.
TEST(PersistentWrites, OrderAndSwitches) {
  const std::string script = Game("kidokuskip\nglobalon\nfilelog\nlabellog", "mov %200,1\nend");
  const std::vector<std::string> all = {"kidoku.dat", "gloval.sav", "Tavrflog.dat", "Tavrllog.dat"};

  TestGame reference;
  reference.Script(script);
  reference.Write("Tavrflog.dat", "");  // an old, empty file log
  ASSERT_EQ(reference.Run().exitCode, 0);
  for (const std::string& f : all) ASSERT_TRUE(reference.Exists(f)) << f;

  TestGame g;
  g.Script(script);
  std::vector<ReplacedFile> files;
  for (const std::string& f : all) {
    files.push_back({g.Path(f), f == "Tavrflog.dat" ? std::optional<std::string>("") : std::nullopt, reference.Read(f)});
  }
  std::map<WriteFault, std::vector<std::string>> order;  // the files that failed first, step by step
  CheckWriteUnderFaults({
      .files = files,
      .write =
          [&] {
            GameRun r = g.Run();
            ASSERT_EQ(r.exitCode, 0) << r.errors;
          },
      .check =
          [&](const FaultedRun& run) {
            if (!run.faulted) return;
            const auto first = std::find(run.replaced.begin(), run.replaced.end(), false);
            ASSERT_NE(first, run.replaced.end()) << "a step failed, yet every file was written";
            const size_t failed = static_cast<size_t>(first - run.replaced.begin());
            // A transient fault fails one file; after a persistent one
            // nothing more is written.
            for (size_t i = failed + 1; i < all.size(); ++i) {
              EXPECT_EQ(run.replaced[i], run.kind == WriteFault::kTransient) << all[i];
            }
            std::vector<std::string>& o = order[run.kind];
            if (o.empty() || o.back() != all[failed]) o.push_back(all[failed]);
          },
  });
  EXPECT_EQ(order[WriteFault::kTransient], all);
  EXPECT_EQ(order[WriteFault::kPersistent], all);

  // Nothing switched on: nothing written.
  TestGame none;
  none.Script(Game("", "mov %200,1\nend"));
  ASSERT_EQ(none.Run().exitCode, 0);
  EXPECT_EQ(FilesIn(none.dir()), std::vector<std::string>{"0.txt"});
}

TEST(PersistentWrites, FailedWriteKeepsThePreviousGlobals) {
  TestGame g;
  g.Script(Game("globalon", "mov %200,1\nend"));
  ASSERT_EQ(g.Run().exitCode, 0);
  const std::string before = g.Read("gloval.sav");
  g.Script(Game("globalon", "mov %200,2\nend"));
  TestGame reference;
  reference.Script(Game("globalon", "mov %200,2\nend"));
  ASSERT_EQ(reference.Run().exitCode, 0);
  const std::string after = reference.Read("gloval.sav");
  ASSERT_NE(before, after);

  const int steps = CheckWriteUnderFaults({
      .files = {{g.Path("gloval.sav"), before, after}},
      .write =
          [&] {
            GameRun r = g.Run();
            ASSERT_EQ(r.exitCode, 0) << r.errors;
          },
      .check = [&](const FaultedRun& run) { EXPECT_EQ(run.replaced[0], !run.faulted); },
  });
  // Creating, writing, flushing, closing and renaming can each fail.
  EXPECT_GE(steps, 5);
}

}  // namespace
}  // namespace tavrel::test
