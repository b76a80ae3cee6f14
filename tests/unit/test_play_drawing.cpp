#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets.h"
#include "headless.h"
#include "play.h"
#include "shell.h"

namespace {

// The expected picture is built pixel by pixel from the pictures themselves,
// so the tests hold whatever the artwork looks like.
void Paint(BITMAP *dst, BITMAP *src, int ox, int oy, bool mirrored) {
  const int mask = bitmap_mask_color(src);
  for (int sy = 0; sy < src->h; sy++)
    for (int sx = 0; sx < src->w; sx++) {
      const int c = getpixel(src, sx, sy);
      if (c == mask) continue;
      const int dx = ox + (mirrored ? src->w - 1 - sx : sx), dy = oy + sy;
      if (dx >= 0 && dx < dst->w && dy >= 0 && dy < dst->h) putpixel(dst, dx, dy, c);
    }
}

BITMAP *PeasantPicture(const Peasant &p) {
  if (p.state == Running) return runningimg[p.frame];
  if (p.state == Attacking) return peasantimg[p.frame];
  if (p.state == Shocked) return shockedimg[p.frame];
  return nullptr;
}

// Counts differing pixels and names the first few.
int Mismatches(BITMAP *shown, BITMAP *expected, int x0 = 0, int y0 = 0, int x1 = 800,
               int y1 = 320) {
  int n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      if (!(PixelAt(shown, x, y) == PixelAt(expected, x, y)) && n++ < 5) {
        Rgb a = PixelAt(shown, x, y), b = PixelAt(expected, x, y);
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << a.r << "," << a.g << "," << a.b
                      << ", expected " << b.r << "," << b.g << "," << b.b;
      }
  return n;
}

bool Mirrored(BITMAP *b) {
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w / 2; x++)
      if (getpixel(b, x, y) != getpixel(b, b->w - 1 - x, y)) return false;
  return true;
}

class PlayDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGameHeadless();
    expected = create_bitmap(800, 320);
    ASSERT_NE(expected, nullptr);
    scratch = create_bitmap(800, 320);
  }
  void TearDown() override {
    destroy_bitmap(expected);
    destroy_bitmap(scratch);
  }

  // The play field as its layers say it must look, from the game's state.
  void BuildExpected(bool statusBar = true) {
    Paint(expected, bg, 0, 0, false);
    if (stattue->standing == 1)
      Paint(expected, stattueimg[stattue->frame], stattue->x, stattue->y, false);
    if (lightning->active == 1) Paint(expected, lightningimg[lightning->frame], boltLeft, 0, false);
    for (Peasant *p : peasants)
      if (BITMAP *pic = PeasantPicture(*p)) Paint(expected, pic, p->x, p->y, p->direction == 1);
    if (statusBar) Paint(expected, statusbar, 0, 0, false);
  }

  // A number as the library prints it, black on the cell colour.
  void PrintExpected(int x, int y, int value) {
    textprintf_ex(expected, font, x, y, makecol(0, 0, 0), makecol(232, 242, 151), "%i", value);
  }

  void Bolt(float x, int frame, int left) {
    lightning->active = 1;
    lightning->frame = frame;
    lightning->x = x;
    boltLeft = left;
  }

  static void Place(Peasant *p, int state, int frame, int x) {
    p->state = state;
    p->frame = frame;
    p->x = x;
  }

  // Whether some pixel inside the rectangle tells the two pictures apart.
  static bool Differ(BITMAP *a, BITMAP *b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (!(PixelAt(a, x, y) == PixelAt(b, x, y))) return true;
    return false;
  }

  BITMAP *expected = nullptr;
  BITMAP *scratch = nullptr;
  int boltLeft = 0;
};

TEST_F(PlayDrawingTest, LayersFromBackgroundToStatusBar) {
  clear_to_color(buffer, makecol(255, 0, 255));  // whatever the last frame left
  stattue->collapsing = 1;
  stattue->frame = 5;
  Bolt(400.9f, 2, 300);
  // Peasants over the statue and the bolt, a right-hand one over a left-hand
  // one, each state and facing, and an idle one where it would show.
  Place(peasants[2], Attacking, 1, 380);
  Place(peasants[20], Running, 7, 390);
  Place(peasants[5], Shocked, 4, 360);
  Place(peasants[16], Attacking, 2, 429);
  Place(peasants[17], Shocked, 6, 300);
  Place(peasants[3], Running, 12, 100);
  Place(peasants[25], Idle, 0, 420);
  DrawPlayField();
  BuildExpected();
  EXPECT_EQ(Mismatches(buffer, expected), 0);

  // The scene must tell the orders apart, or the comparison proves little.
  clear_bitmap(scratch);
  Paint(scratch, runningimg[7], 390, 242, true);
  Paint(scratch, peasantimg[1], 380, 242, false);
  BITMAP *rightOnTop = create_bitmap(800, 320);
  clear_bitmap(rightOnTop);
  Paint(rightOnTop, peasantimg[1], 380, 242, false);
  Paint(rightOnTop, runningimg[7], 390, 242, true);
  EXPECT_TRUE(Differ(scratch, rightOnTop, 380, 242, 422, 274)) << "the two peasants do not overlap";
  destroy_bitmap(rightOnTop);
}

TEST_F(PlayDrawingTest, RightHandPeasantsAreMirrored) {
  bool asymmetric = false;
  for (int f = 0; f < 13; f++) asymmetric |= !Mirrored(runningimg[f]);
  ASSERT_TRUE(asymmetric) << "every running frame is symmetric: mirroring cannot be seen";
  for (int f = 0; f < 13; f++) {
    SCOPED_TRACE(f);
    Place(peasants[15], Running, f, 500);
    Place(peasants[0], Running, f, 200);
    DrawPlayField();
    BuildExpected();
    ASSERT_EQ(Mismatches(buffer, expected, 200, 242, 532, 274), 0);
  }
}

// The bolt's left edge is the truncated x less 100; the rest lies outside.
TEST_F(PlayDrawingTest, BoltHangsFromTheTopLeftOfThePointer) {
  struct Case {
    float x;
    int left;
  };
  const Case cases[] = {{150.7f, 50}, {400.0f, 300}, {-0.5f, -100}, {0.0f, -100},
                        {5.0f, -95},  {99.9f, -1},   {798.9f, 698}, {799.0f, 699}};
  for (const Case &c : cases) {
    for (int frame = 0; frame < 3; frame++) {
      SCOPED_TRACE(testing::Message() << "x " << c.x << " frame " << frame);
      Bolt(c.x, frame, c.left);
      DrawPlayField();
      BuildExpected();
      ASSERT_EQ(Mismatches(buffer, expected), 0);
    }
  }
  // A bolt one pixel off would be told apart.
  clear_bitmap(scratch);
  Paint(scratch, lightningimg[2], 50, 0, false);
  clear_bitmap(expected);
  Paint(expected, lightningimg[2], 51, 0, false);
  EXPECT_TRUE(Differ(scratch, expected, 0, 0, 800, 320));
}

TEST_F(PlayDrawingTest, StatueDrawnWhileStandingOnly) {
  // Somewhere the intact statue covers the background.
  ASSERT_TRUE(Differ(
      bg,
      [&] {
        clear_bitmap(scratch);
        Paint(scratch, bg, 0, 0, false);
        Paint(scratch, stattueimg[0], 352, 142, false);
        return scratch;
      }(),
      352, 142, 448, 270));
  for (int frame = 0; frame < 10; frame++) {
    SCOPED_TRACE(frame);
    stattue->frame = frame;
    DrawPlayField();
    BuildExpected();
    ASSERT_EQ(Mismatches(buffer, expected), 0);
  }
  stattue->standing = 0;
  stattue->frame = 0;
  DrawPlayField();
  BuildExpected();
  EXPECT_EQ(Mismatches(buffer, expected), 0);
}

// The tick of the fall is drawn without the statue, and its numbers show 0.
TEST_F(PlayDrawingTest, TickOfTheFallShowsNoStatue) {
  stattue->health = 0;
  stattue->collapsing = 1;
  stattue->frame = 9;
  stattue->frameDelay = 1;
  enemyDelay = 50;
  PlayFrame();
  ASSERT_EQ(stattue->standing, 0);
  BuildExpected();
  PrintExpected(728, 37, 0);
  PrintExpected(45, 37, 0);
  EXPECT_EQ(Mismatches(screen, expected), 0);
}

// A peasant sent out in this tick has already stepped in by one pixel.
TEST_F(PlayDrawingTest, PeasantSentOutThisTickIsDrawnAfterItsFirstStep) {
  struct Case {
    bool fromLeft;
    int x;
  };
  for (const Case &c : {Case{true, -31}, Case{false, 800}}) {
    SCOPED_TRACE(c.x);
    StartGameHeadless();
    unsigned seed = 1;
    while (srand(seed), (rand() % numberOfPeasants < 15) != c.fromLeft) seed++;
    srand(seed);
    const int pick = rand() % numberOfPeasants;
    srand(seed);
    enemyDelay = 1;
    PlayFrame();
    ASSERT_EQ(peasants[pick]->state, Running);
    EXPECT_EQ(peasants[pick]->x, c.x);
    BuildExpected();
    PrintExpected(728, 37, 100);
    PrintExpected(45, 37, 0);
    EXPECT_EQ(Mismatches(screen, expected), 0);
  }
}

// The two numbers go onto the status bar after the rest, black on the cell colour.
TEST_F(PlayDrawingTest, HealthAndScoreArePrintedOverTheStatusBar) {
  enemyDelay = 50;
  stattue->health = 57;
  peasants[4]->kills = 3;
  peasants[22]->kills = 6;
  PlayFrame();
  BuildExpected();
  PrintExpected(728, 37, 57);
  PrintExpected(45, 37, 9);
  EXPECT_EQ(Mismatches(buffer, expected), 0);
  EXPECT_EQ(Mismatches(screen, expected), 0);
  // The cells really are black ink on the cell colour.
  Ink health = CountInk(screen, 728, 37, 16, 8);
  EXPECT_EQ(health.inks + health.cells, 16 * 8);
  EXPECT_GT(health.inks, 8);
  EXPECT_GT(health.cells, 8);
}

// Nothing of a longer number survives a shorter one: the bar is drawn anew.
TEST_F(PlayDrawingTest, ShorterNumberLeavesNoTraceOfTheLongerOne) {
  enemyDelay = 50;
  peasants[0]->kills = 1000;
  PlayFrame();
  ASSERT_EQ(stattue->health, 100);
  stattue->health = 99;
  peasants[0]->kills = 7;
  PlayFrame();
  BuildExpected();
  // The third digit of 100 and the last three of 1000 are the bar's own again.
  EXPECT_EQ(Mismatches(screen, expected, 744, 37, 752, 45), 0);
  EXPECT_EQ(Mismatches(screen, expected, 53, 37, 77, 45), 0);
  PrintExpected(728, 37, 99);
  PrintExpected(45, 37, 7);
  EXPECT_EQ(Mismatches(screen, expected), 0);
}

TEST_F(PlayDrawingTest, LongScoreGrowsToTheRightFromX45) {
  enemyDelay = 50;
  struct Case {
    int kills;
    int cells;
  };
  for (const Case &c : {Case{5, 1}, Case{1234, 4}, Case{98765, 5}}) {
    SCOPED_TRACE(c.kills);
    peasants[9]->kills = c.kills;
    PlayFrame();
    ASSERT_EQ(score, c.kills);
    BuildExpected();
    PrintExpected(728, 37, 100);
    PrintExpected(45, 37, c.kills);
    EXPECT_EQ(Mismatches(screen, expected), 0);
    // The cells start at x 45 and take 8 pixels a digit: all ink or cell colour.
    const Rgb black{0, 0, 0}, cell{232, 242, 151};
    int filled = 0;
    for (int y = 37; y < 45; y++)
      for (int x = 45; x < 45 + 8 * c.cells; x++) {
        Rgb p = PixelAt(screen, x, y);
        filled += p == cell || p == black;
      }
    EXPECT_EQ(filled, 8 * 8 * c.cells);
  }
}

TEST_F(PlayDrawingTest, ScoreScreenPrintsTheTallyBlackOnTheCellColour) {
  menu->screen = ScoreScreen;
  score = 316;
  MenuFrame();
  clear_bitmap(expected);
  Paint(expected, bg, 0, 0, false);
  Paint(expected, scorescreen, 0, 0, false);
  PrintExpected(384, 157, 316);
  EXPECT_EQ(Mismatches(screen, expected), 0);
  Ink number = CountInk(screen, 384, 157, 24, 8);
  EXPECT_EQ(number.inks + number.cells, 24 * 8);
  EXPECT_GT(number.inks, 12);
}

}  // namespace
