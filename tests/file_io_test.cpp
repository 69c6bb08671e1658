// Safe file writing, Windows-style name resolution and the instance lock.
#include <gtest/gtest.h>

#include "platform/files/file_io.h"
#include "platform/files/path_resolver.h"
#include "platform/system/instance_lock.h"
#include "tests/game_runner.h"
#include "tests/write_faults.h"

namespace tavrel::test {
namespace {

TEST(FileWriting, EveryFailedStepLeavesTheOldFile) {
  TestGame g;
  const std::string path = g.Path("data.bin");
  const std::string big(200000, 'n');  // more than one write call may take
  for (const std::string& fresh : {std::string("new"), std::string(), big}) {
    bool ok = false;
    const int steps = CheckWriteUnderFaults({
        .files = {{path, "old", fresh}},
        .write = [&] { ok = WriteFileAtomically(path, fresh); },
        // Any failed step fails the write, and the old file stays.
        .check =
            [&](const FaultedRun& run) {
              EXPECT_EQ(ok, !run.faulted);
              EXPECT_EQ(run.replaced[0], !run.faulted);
            },
    });
    // Creating, writing, flushing, closing and renaming can each fail.
    EXPECT_GE(steps, 5) << fresh.size();
  }
  // A folder that does not exist: nothing is written.
  EXPECT_FALSE(WriteFileAtomically(g.Path("none/data.bin"), "x"));
}

TEST(FileWriting, ReadFilePrefix) {
  TestGame g;
  g.Write("f", "abcdef");
  std::string out;
  ASSERT_TRUE(ReadFilePrefix(g.Path("f"), 4, &out));
  EXPECT_EQ(out, "abcd");
  ASSERT_TRUE(ReadFilePrefix(g.Path("f"), 100, &out));
  EXPECT_EQ(out, "abcdef");
  ASSERT_TRUE(ReadFilePrefix(g.Path("f"), 0, &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(ReadWholeFile(g.Path("missing"), &out));
}

TEST(PathResolver, WindowsStyleNames) {
  TestGame g;
  g.Write("Data/CG/Ev01.BMP", "x");
  g.Write("日本/名前.txt", "y");
  PathResolver r(g.dir());
  struct Case {
    std::string name;  // Shift-JIS
    std::string found; // relative to the game folder, "" when not found
  };
  Case cases[] = {
      {"data\\cg\\ev01.bmp", "Data/CG/Ev01.BMP"},
      {"DATA/cg/EV01.bmp", "Data/CG/Ev01.BMP"},
      {"data\\\\cg//ev01.bmp", "Data/CG/Ev01.BMP"},
      {Sjis("日本\\名前.TXT"), "日本/名前.txt"},
      {"data\\cg\\ev02.bmp", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::optional<std::string> path = r.Find(c.name);
    if (c.found.empty()) {
      EXPECT_FALSE(path) << c.name;
    } else {
      EXPECT_EQ(path.value_or("-"), g.dir() + "/" + c.found) << c.name;
    }
  }
  EXPECT_TRUE(r.FileExists("DATA\\CG\\EV01.BMP"));
  EXPECT_FALSE(r.FileExists("data"));  // a folder
  // Writing keeps the spelling of what exists and names the rest in UTF-8.
  EXPECT_EQ(r.PathForWrite("DATA\\new.sav"), g.dir() + "/Data/new.sav");
  EXPECT_EQ(r.PathForWrite(Sjis("新\\x.sav")), g.dir() + "/新/x.sav");
  // A file made after a listing was cached is found.
  EXPECT_FALSE(r.FileExists("data/later.txt"));
  g.Write("Data/LATER.txt", "z");
  r.ForgetListings();
  EXPECT_TRUE(r.FileExists("data/later.txt"));
}

TEST(InstanceLock, OneHolderPerFolder) {
  TestGame g;
  InstanceLock a, b;
  ASSERT_TRUE(a.Acquire(g.dir()));
  EXPECT_FALSE(b.Acquire(g.dir()));
  a.Release();
  EXPECT_TRUE(b.Acquire(g.dir()));
  // A folder that cannot be opened does not stop the engine.
  InstanceLock c;
  EXPECT_TRUE(c.Acquire(g.Path("missing")));
}

}  // namespace
}  // namespace tavrel::test
