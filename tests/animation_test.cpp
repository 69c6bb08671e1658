// Animation of sprites and standing pictures over the engine clock: each
// mode's cell sequence with one interval and with per-cell delays, the
// pictures that never change, the due time that waits sleep until, and a
// game whose wait drives every kind at once.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/animation_list.h"
#include "graphics/graphics_state.h"
#include "graphics/scene.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

struct Timing {
  int32_t cells;
  int32_t interval;
  std::vector<int32_t> delays;  // with interval -1
  int32_t mode;
  int32_t startCell = 0;
};

DibImage Animated(const Timing& t) {
  DibImage image;
  EXPECT_TRUE(image.dib.Create(t.cells * 2, 1, 24));
  image.cells = t.cells;
  image.interval = t.interval;
  image.cellDelays = t.delays;
  image.animMode = t.mode;
  image.cell = t.startCell;
  image.lastTick = 0;
  return image;
}

// Steps the picture every millisecond from 1 to `until` and lists the
// changes as "time:cell". Each change must come exactly at the due time the
// picture announced before it.
std::string CellChanges(DibImage image, uint32_t until) {
  std::string out;
  for (uint32_t now = 1; now <= until; ++now) {
    const bool due = IsAnimating(image) && CellChangeDue(image) == now;
    const int32_t before = image.cell;
    const bool changed = StepAnimation(image, now);
    EXPECT_EQ(changed, image.cell != before);
    if (changed) {
      EXPECT_TRUE(due) << "a change at " << now << " that was not announced";
      out += (out.empty() ? "" : " ") + std::to_string(now) + ":" + std::to_string(image.cell);
    }
  }
  return out;
}

TEST(Animation, CellSequences) {
  struct Case {
    const char* what;
    Timing timing;
    const char* changes;  // over the first 600 ms
  } cases[] = {
      {"loop", {3, 100, {}, kAnimLoop}, "101:1 202:2 303:0 404:1 505:2"},
      {"once", {3, 100, {}, kAnimOnce}, "101:1 202:2"},
      {"back and forth", {3, 100, {}, kAnimBackAndForth}, "101:1 202:2 303:1 404:0 505:1"},
      {"back and forth over two cells", {2, 150, {}, kAnimBackAndForth}, "151:1 302:0 453:1"},
      {"per-cell delays", {3, -1, {50, 200, 10}, kAnimLoop}, "51:1 252:2 263:0 314:1 515:2 526:0 577:1"},
      {"per-cell delays once", {3, -1, {50, 200, 10}, kAnimOnce}, "51:1 252:2"},
      {"no animation", {3, 100, {}, kAnimNone}, ""},
      {"never advancing", {3, kIntervalNever, {}, kAnimLoop}, ""},
      {"a single cell", {1, 100, {}, kAnimLoop}, ""},
      {"a cell set beyond the last, looping", {3, 100, {}, kAnimLoop, 7}, "101:0 202:1 303:2 404:0 505:1"},
      {"a cell set beyond the last, once", {3, 100, {}, kAnimOnce, 7}, ""},
      {"a negative delay counts as none", {2, -1, {-5, 100}, kAnimLoop}, "1:1 102:0 103:1 204:0 205:1 306:0 307:1 408:0 409:1 510:0 511:1"},
  };
  for (const Case& c : cases) EXPECT_EQ(CellChanges(Animated(c.timing), 600), c.changes) << c.what;
}

TEST(Animation, PicturesWithoutBitmapsOrAtTheirEndAreNotDue) {
  DibImage empty;
  empty.cells = 3;
  empty.interval = 100;
  EXPECT_FALSE(IsAnimating(empty));
  EXPECT_FALSE(StepAnimation(empty, 1000));

  DibImage done = Animated({3, 100, {}, kAnimOnce, 2});
  EXPECT_FALSE(IsAnimating(done));
}

// One game drives every kind through timed waits: the cells reached after
// 350 ms show that the wait woke at each change (sleeping to its end would
// have stepped once), hidden sprites and finished or still pictures stay.
TEST(Animation, WaitsDriveSpritesAndStandingPictures) {
  TestGame g;
  DibSection d;
  ASSERT_TRUE(d.Create(6, 2, 24));
  g.Write("anim.bmp", d.EncodeBmp());
  g.Script(Game("", R"(lsp 1,":c/3,100,0;anim.bmp",0,0
lsp 2,":c/3,100,1;anim.bmp",0,0
lsp 3,":c/3,100,2;anim.bmp",0,0
lsph 4,":c/3,100,0;anim.bmp",0,0
lsp 5,":c/3,<50,200,10>,0;anim.bmp",0,0
lsp 6,":c/3,100,3;anim.bmp",0,0
lsp 7,":c/3,100,0;anim.bmp",0,0
cell 7,2
ld c,":c/3,100,2;anim.bmp",0
wait 350
end)"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  Engine& e = *r.engine;
  const auto& sprites = e.graphics->sprites;
  EXPECT_EQ(sprites[1].cell, 0);  // 1, 2, 0
  EXPECT_EQ(sprites[2].cell, 2);  // stays on the last
  EXPECT_EQ(sprites[3].cell, 1);  // 1, 2, 1
  EXPECT_EQ(sprites[4].cell, 0);  // hidden
  EXPECT_EQ(sprites[5].cell, 1);  // 1 at 51, 2 at 252, 0 at 263, 1 at 314
  EXPECT_EQ(sprites[6].cell, 0);  // no animation
  EXPECT_EQ(sprites[7].cell, 2);  // from 2: 0, 1, 2
  EXPECT_EQ(e.graphics->stand[kStandCentre].cell, 1);

  // The next change due: the pictures that changed at 303 are next, at 404.
  const uint32_t loaded = sprites[1].lastTick - 303;
  std::optional<uint32_t> due = NextAnimationDue(e);
  ASSERT_TRUE(due.has_value());
  EXPECT_EQ(*due, loaded + 404);
  for (int n : {1, 3, 7}) e.scene.sprites[n].visible = false;
  e.scene.stand[kStandCentre].tag.clear();
  due = NextAnimationDue(e);
  ASSERT_TRUE(due.has_value());
  EXPECT_EQ(*due, loaded + 515);  // sprite 5's cell 1, shown since 314 for 200 ms

  // With the moving pictures gone, nothing is due: a wait may sleep to its end.
  e.scene.sprites[5].visible = false;
  EXPECT_FALSE(NextAnimationDue(e).has_value());
}

// The animation step looks only at the pictures on the animation list: a
// sprite that begins to animate through any command joins it. Each case
// leaves sprite 1 (three cells of 100 ms) one cell on from where the
// command put it; a sprite left off the list would not have moved.
TEST(Animation, SpritesThatBeginToAnimateJoinTheList) {
  TestGame g;
  DibSection d;
  ASSERT_TRUE(d.Create(6, 2, 24));
  g.Write("anim.bmp", d.EncodeBmp());
  struct Case {
    const char* what;
    const char* script;
  } cases[] = {
      {"shown by vsp", "lsph 1,\":c/3,100,0;anim.bmp\",0,0\nvsp 1,1\nwait 150"},
      {"shown by a sprite-change string", "lsph 1,\":c/3,100,0;anim.bmp\",0,0\nspstr \"P1\"\nwait 150"},
      // A one-shot animation at its last cell has stopped; a new cell
      // starts it again.
      {"a finished one-shot sent back by cell", "lsp 1,\":c/3,100,1;anim.bmp\",0,0\nwait 250\ncell 1,0\nwait 150"},
      {"a finished one-shot sent back by drawsp", "lsp 1,\":c/3,100,1;anim.bmp\",0,0\nwait 250\ndrawsp 1,0,255,0,0\nwait 60"},
  };
  for (const Case& c : cases) {
    g.Script(Game("", std::string(c.script) + "\nend"));
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    EXPECT_EQ(r.engine->graphics->sprites[1].cell, 1) << c.what;
  }
}

// A cell change during a wait reaches the window at once, together with
// whatever else was waiting in the dirty rectangle, and leaves nothing dirty.
TEST(Animation, ChangesAreShownDuringTheWait) {
  TestGame g;
  DibSection d;
  ASSERT_TRUE(d.Create(8, 4, 24));
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      uint8_t* p = d.Row(y) + static_cast<size_t>(x) * 3;
      p[0] = x < 4 ? 0 : 0xFF;  // cell 0 red, cell 1 blue
      p[2] = x < 4 ? 0xFF : 0;
    }
  }
  g.Write("rb.bmp", d.EncodeBmp());
  DibSection green;
  ASSERT_TRUE(green.Create(2, 2, 24));
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 2; ++x) green.Row(y)[x * 3 + 1] = 0xFF;
  }
  g.Write("g.bmp", green.EncodeBmp());
  g.Script(Game("", R"(lsp 1,":c/2,100,0;rb.bmp",10,10
print 1
lsp 2,":c;g.bmp",100,100
wait 150
end)"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const DibImage& shown = r.engine->graphics->shown;
  EXPECT_EQ(r.engine->graphics->sprites[1].cell, 1);
  EXPECT_EQ(shown.dib.PixelRgb(10, 10), 0x0000FFu);
  EXPECT_EQ(shown.dib.PixelRgb(13, 13), 0x0000FFu);
  EXPECT_EQ(shown.dib.PixelRgb(100, 100), 0x00FF00u);
  EXPECT_TRUE(DirtyIsEmpty(r.engine->scene));
}

}  // namespace
}  // namespace tavrel::test
