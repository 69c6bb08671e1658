/*
 * Runs a two-line game script to its `end`, expecting exit code 0 and only the text line
 * transcribed.
 */
#include <gtest/gtest.h>

#include "tests/game_runner.h"

namespace tavrel::test {

TEST(Smoke, EndsNormally) {
  TestGame g;
  g.Script(Game("", "こんにちは\nend"));
  GameRun r = g.Run();
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.transcript, "こんにちは\n");
}

}  // namespace tavrel::test
