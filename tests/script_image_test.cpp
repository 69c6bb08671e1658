// Loading the script: the choice between numbered text files and the two
// containers, how text files are joined, the first-line options, and the
// mapping of positions back to file and line.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "app/engine.h"
#include "core/engine.h"
#include "interp/container_keys.h"
#include "interp/interp_state.h"
#include "interp/script_location.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/video/headless/headless_video.h"
#include "platform/video/video.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// A container as the engine's author tools write it: every byte of the
// Shift-JIS script combined with the container's key.
std::string Container(const std::string& utf8, uint8_t key) {
  std::string bytes = Sjis(utf8);
  for (char& c : bytes) c = static_cast<char>(static_cast<uint8_t>(c) ^ key);
  return bytes;
}

std::string CaptionAndMessage(const std::string& errors) {
  size_t first = errors.find('\n');
  if (first == std::string::npos) return errors;
  return errors.substr(0, errors.find('\n', first + 1));
}

std::string Image(const Engine& e) { return std::string(e.script.data(), static_cast<size_t>(e.script.length)); }

TEST(ScriptSource, ChoiceBetweenTextFilesAndContainers) {
  auto game = [](int n) { return Game("", "mov %0, " + std::to_string(n) + "\nend"); };
  // A number stands in each file's game; the containers hold 2 (.dat) and
  // 3 (.zat).
  struct Case {
    std::vector<std::string> files;
    int expected;
    bool fromTextFiles;
  } cases[] = {
      {{"0.txt", "tavrmain.dat"}, 1, true},
      {{"00.txt", "tavrmain.zat"}, 1, true},
      {{"tavrmain.zat", "tavrmain.dat"}, 3, false},
      {{"tavrmain.dat"}, 2, false},
      {{"TavrMain.Zat"}, 3, false},
      // Only 0.txt and 00.txt decide; other numbered files do not.
      {{"1.txt", "tavrmain.dat"}, 2, false},
  };
  for (const Case& c : cases) {
    TestGame g;
    std::string names;
    for (const std::string& name : c.files) {
      names += name + " ";
      std::string ext = name.substr(name.size() - 3);
      if (ext == "txt") {
        g.Script(game(1), name);
      } else if (ext == "dat") {
        g.Write(name, Container(game(2), kDatContainerKey));
      } else {
        g.Write(name, Container(game(3), kZatContainerKey));
      }
    }
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << names << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], c.expected) << names;
    EXPECT_EQ(r.engine->script.fromTextFiles, c.fromTextFiles) << names;
  }
}

TEST(ScriptSource, ContainerImageIsTheDescrambledFileAndOneLineFeed) {
  TestGame g;
  std::string script = Game("", "テキスト\r\nend");  // no text-stream conversion in a container
  g.Write("tavrmain.dat", Container(script, kDatContainerKey));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const ScriptImage& img = r.engine->script;
  EXPECT_EQ(Image(*r.engine), Sjis(script) + "\n");
  EXPECT_EQ(img.data()[img.length], '\0');
  for (int i = 0; i < 99; ++i) EXPECT_EQ(img.fileEnds[i], 0) << i;
  EXPECT_EQ(img.fileEnds[99], 0xFFFFFF);
}

TEST(ScriptSource, TextFilesAreJoinedWithOneSeparatorPerFileNumber) {
  TestGame g;
  g.Write("00.txt", "a\r\nb");  // no newline at the end
  g.Write("01.txt", "c\x1A" "d\n");  // Ctrl-Z ends the file
  g.Write("3.txt", "x\ry\r\r\n");    // a lone CR stays
  g.Write("03.txt", "loses to 3.txt\n");
  g.Write("05.txt", "five\n");
  g.Write("010.txt", "never read\n");
  g.Write("99.TXT", "last");
  GameRun r = g.Run();
  const ScriptImage& img = r.engine->script;
  std::string expected = "a\nb\n"      // file 0
                         "c\n"         // file 1
                         "\n"          // file 2
                         "x\ry\r\n\n"  // file 3
                         "\n"          // file 4
                         "five\n\n";   // file 5
  expected += std::string(93, '\n');   // files 6 … 98
  expected += "last\n";
  EXPECT_EQ(Image(*r.engine), expected);
  EXPECT_TRUE(img.fromTextFiles);
  std::vector<int32_t> ends(img.fileEnds, img.fileEnds + 7);
  EXPECT_EQ(ends, (std::vector<int32_t>{3, 5, 6, 12, 13, 19, 20}));
  EXPECT_EQ(img.fileEnds[99], img.length - 1);
  EXPECT_EQ(CaptionAndMessage(r.errors), "ラベルエラー\nラベル*defineは存在しません");
}

TEST(ScriptSource, NoScriptAtAllIsAHundredEmptyFiles) {
  TestGame g;
  GameRun r = g.Run();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Image(*r.engine), std::string(100, '\n'));
  EXPECT_TRUE(r.engine->script.fromTextFiles);
  EXPECT_EQ(r.errors, "ラベルエラー\nラベル*defineは存在しません\n\n00.txt line:1\n\n");
}

TEST(ScriptSource, ScriptsOverOneGibibyteAreRefused) {
  for (const char* name : {"0.txt", "tavrmain.dat"}) {
    TestGame g;
    g.Write(name, "");
    std::filesystem::resize_file(g.Path(name), (uintmax_t{1} << 30) + 1);  // sparse
    GameRun r = g.Run();
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_EQ(CaptionAndMessage(r.errors), "ロードエラー\nスクリプトが大きすぎます。") << name;
  }
}

// Records the window's size changes.
class RecordingVideo final : public VideoDriver {
 public:
  RecordingVideo(Clock& clock, std::vector<std::pair<int, int>>* sizes)
      : inner_(MakeHeadlessVideo(clock)), sizes_(sizes) {}
  bool CreateMainWindow(int w, int h, std::string* error) override { return inner_->CreateMainWindow(w, h, error); }
  void SetClientSize(int w, int h) override { sizes_->emplace_back(w, h); }
  void SetVisible(bool v) override { inner_->SetVisible(v); }
  void SetTitle(std::string_view t) override { inner_->SetTitle(t); }
  void Minimize() override {}
  void Present(const uint8_t*, int, int, int) override {}
  bool PollEvent(Message* out) override { return inner_->PollEvent(out); }
  void WaitForEvent(uint32_t ms) override { inner_->WaitForEvent(ms); }
  bool HasFocus() override { return true; }
  int DisplayBitsPerPixel() override { return 32; }
  void* NativeWindowHandle() override { return nullptr; }

 private:
  std::unique_ptr<VideoDriver> inner_;
  std::vector<std::pair<int, int>>* sizes_;
};

struct WindowRun {
  int exitCode;
  std::vector<std::pair<int, int>> resizes;
  std::unique_ptr<Engine> engine;
};

WindowRun RunRecordingWindow(TestGame& g) {
  WindowRun run;
  EngineOptions options;
  options.gameDir = g.dir();
  options.headless = true;
  options.virtualTime = true;
  options.timeoutSeconds = 20;
  options.errorStream = nullptr;
  Platform p = MakeHeadlessPlatform(true);
  p.video = std::make_unique<RecordingVideo>(*p.clock, &run.resizes);
  run.engine = std::make_unique<Engine>(std::move(options), std::move(p));
  run.exitCode = RunEngine(*run.engine);
  return run;
}

TEST(FirstLine, ARestartWithoutAModeGivesTheWindow640x480Again) {
  TestGame g;
  // 0.txt wins over 00.txt; once it is removed the restart reads 00.txt.
  g.Script(";mode800\n" + Game("", "fileremove \"0.txt\"\ndefinereset"));
  g.Script(Game("", "end"), "00.txt");
  WindowRun r = RunRecordingWindow(g);
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.engine->graphics->screen.dib.width, 640);
  std::vector<std::pair<int, int>> expected = {{800, 600}, {640, 480}};
  EXPECT_EQ(r.resizes, expected);
}

TEST(FirstLine, ScreenModeAndGlobalBorder) {
  struct Case {
    const char* line;
    int width, height, border;
  } cases[] = {
      {";mode800", 800, 600, 200},
      {";mode400 a comment", 400, 300, 200},
      {";mode320", 320, 240, 200},
      {";MODE400", 640, 480, 200},
      {" ;mode400", 640, 480, 200},
      {";value300", 640, 480, 300},
      {";value 77x", 640, 480, 77},
      {";value", 640, 480, 0},
      {";valueabc", 640, 480, 0},
      {";mode800,value500", 800, 600, 500},
      {";mode320,value0012", 320, 240, 12},
      {";mode400,value", 400, 300, 0},
      {";mode640,value500", 640, 480, 200},
      {";mode800 ,value500", 800, 600, 200},
      {";mode800value500", 800, 600, 200},
      {"; value300", 640, 480, 200},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(std::string(c.line) + "\n" + Game("globalon", "end"));
    WindowRun r = RunRecordingWindow(g);
    ASSERT_EQ(r.exitCode, 0) << c.line;
    EXPECT_EQ(r.engine->app.screenWidth, c.width) << c.line;
    EXPECT_EQ(r.engine->app.screenHeight, c.height) << c.line;
    EXPECT_EQ(r.engine->vars.globalBorder, c.border) << c.line;
    // A recognised mode resizes the window at once; 640 x 480 leaves it.
    std::vector<std::pair<int, int>> resized;
    if (c.width != 640) resized.emplace_back(c.width, c.height);
    EXPECT_EQ(r.resizes, resized) << c.line;
    // gloval.sav holds one record (number, empty string) per global variable.
    EXPECT_EQ(g.Read("gloval.sav").size(), static_cast<size_t>(5 * (4096 - c.border))) << c.line;
  }
}

// Builds an image from files and returns the engine after the run.
std::unique_ptr<Engine> Loaded(TestGame& g) { return g.Run().engine; }

TEST(ScriptLocation, TextFilesCountLinesPerFile) {
  TestGame g;
  g.Write("0.txt", "a\nb\n");
  g.Write("2.txt", "x\ny\nz\n");
  std::unique_ptr<Engine> e = Loaded(g);
  // Image: "a\nb\n" LF LF "x\ny\nz\n" LF …
  struct Case {
    int32_t pos, file, line;
  } cases[] = {
      {0, 0, 1}, {1, 0, 1}, {2, 0, 2}, {4, 0, 3},
      {6, 1, 2},  // the first byte of a file still counts to the one before
      {7, 2, 1}, {10, 2, 3}, {12, 2, 4},
  };
  for (const Case& c : cases) {
    ScriptLocationInfo where = ScriptLocation(e->script, c.pos);
    EXPECT_EQ(where.file, c.file) << c.pos;
    EXPECT_EQ(where.line, c.line) << c.pos;
  }
}

TEST(ScriptLocation, ErrorsNameTheNumberedFile) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> files;
    const char* location;
  } cases[] = {
      {{{"2.txt", "*two\nmov %0, 1\nmov %1 1\n"}}, "2.txt line:3"},
      {{{"02.txt", "*two\nmov %0, 1\nmov %1 1\n"}}, "02.txt line:3"},
      {{{"2.txt", "*two\nmov %0, 1\nmov %1 1\n"}, {"02.txt", "*two\nmov %1 1\n"}}, "2.txt line:3"},
      {{{"02.txt", "*two\nmov %0, 1\r\n\r\nmov %1 1\r\n"}}, "02.txt line:4"},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(Game("", "goto *two"));
    for (const auto& [name, text] : c.files) g.Script(text, name);
    GameRun r = g.Run();
    EXPECT_EQ(r.exitCode, 1);
    std::string third = r.errors.substr(r.errors.find("\n\n") + 2);
    EXPECT_EQ(third.substr(0, third.find('\n')), c.location) << c.files[0].first;
  }
  // The whole text: message, location, and the excerpt of the lines before.
  TestGame g;
  g.Script(Game("", "goto *two"));
  g.Script("*two\nmov %0, 1\nmov %1 1\n", "02.txt");
  EXPECT_EQ(g.Run().errors,
            "構文エラー\nコンマが必要なところにコンマが有りません。\n\n"
            "02.txt line:3\n"
            "\n|*two\n|mov %0, 1\n>mov %1 \n");
}

TEST(ScriptLocation, ContainersReportFile99) {
  // In a container, lines are counted from offset 99 on, so the first line
  // here is long enough for the numbers to be the container's own lines.
  TestGame g;
  g.Write("tavrmain.zat", Container(";" + std::string(120, '-') + "\n" + Game("", "mov %1 1"), kZatContainerKey));
  GameRun r = g.Run();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.errors,
            "構文エラー\nコンマが必要なところにコンマが有りません。\n\n"
            "099.txt line:5\n"
            "\n|game\n|*start\n>mov %1 \n");
  struct Case {
    int32_t pos, file, line;
  } cases[] = {{0, 0, 1}, {1, 0, 1}, {50, 49, 1}, {100, 99, 1}, {125, 99, 2}};
  for (const Case& c : cases) {
    ScriptLocationInfo where = ScriptLocation(r.engine->script, c.pos);
    EXPECT_EQ(where.file, c.file) << c.pos;
    EXPECT_EQ(where.line, c.line) << c.pos;
  }
}

}  // namespace
}  // namespace tavrel::test
