// The demo game as the build stages it: its scripts run, and its pictures
// load from the archive the build packed and from the game folder.
#include <gtest/gtest.h>

#include "graphics/image_loader.h"
#include "platform/system/folders.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

TEST(Demo, PlaysItsFirstScenes) {
  TestGame save;
  EngineOptions o;
  o.gameDir = TAVREL_DEMO_DIR;
  o.saveDir = save.dir();
  o.headless = o.virtualTime = true;
  o.timeoutSeconds = 2;
  o.transcriptPath = save.Path("transcript.txt");
  char* buffer = nullptr;
  size_t size = 0;
  o.errorStream = open_memstream(&buffer, &size);
  FILE* errors = o.errorStream;
  Engine e(std::move(o), MakeHeadlessPlatform(true));
  int code = RunEngine(e);
  std::fclose(errors);
  std::string errorText(buffer, size);
  std::free(buffer);
  // The demo ends waiting for the player to close its window.
  EXPECT_EQ(code, kExitTimeout) << errorText;
  std::string transcript = save.Read("transcript.txt");
  EXPECT_NE(transcript.find("背景の絵はアーカイブ arc.zrc に入っています。"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("デモはここまでです。"), std::string::npos) << transcript;

  // Every picture of the demo loads: archived ones and loose ones.
  for (const char* tag : {"bg\\sky.bmp", "bg\\night.bmp", ":a;chara\\aoi.bmp", ":a;chara\\akane.bmp",
                          ":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"}) {
    DibImage picture;
    LoadImageTag(e, picture, tag);
    EXPECT_TRUE(picture.HasBitmap()) << tag;
  }
}

}  // namespace
}  // namespace tavrel::test
