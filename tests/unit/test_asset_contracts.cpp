// What the game expects of the built pictures and sound, checked on the files
// the build put beside the executable. The look is judged by eye; these catch
// a picture that would break the game: wrong size, lost transparency, a
// button or number cell drawn in the wrong place, a bolt off the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "assets.h"
#include "headless.h"

namespace {

const Rgb TextBackground{232, 242, 151};

class AssetContracts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartHeadless();
    file = load_datafile(datafileName);
  }
  static void TearDownTestSuite() {
    if (file) unload_datafile(file);
    file = nullptr;
  }
  void SetUp() override { ASSERT_NE(file, nullptr) << "cannot load " << datafileName; }

  static BITMAP *Picture(int index) {
    for (int i = 0; i <= index; i++)
      if (file[i].type == DAT_END) return nullptr;
    return file[index].type == DAT_BITMAP ? (BITMAP *)file[index].dat : nullptr;
  }

  static DATAFILE *file;
};

DATAFILE *AssetContracts::file = nullptr;

struct Size {
  int index, w, h;
};

const Size sizes[] = {{BackgroundIndex, 800, 320},  {BoltSheetIndex, 384, 270},
                      {MainMenuIndex, 800, 320},    {AttackSheetIndex, 96, 32},
                      {RunningSheetIndex, 416, 32}, {ShockedSheetIndex, 224, 32},
                      {PrologueIndex, 800, 320},    {ScoreScreenIndex, 800, 320},
                      {StatueSheetIndex, 960, 128}, {StatusBarIndex, 800, 56}};

TEST_F(AssetContracts, EveryPictureIsA32BitBitmapOfItsSize) {
  for (const Size &s : sizes) {
    BITMAP *b = Picture(s.index);
    ASSERT_NE(b, nullptr) << "object " << s.index << " is missing or not a bitmap";
    EXPECT_EQ(b->w, s.w) << "object " << s.index;
    EXPECT_EQ(b->h, s.h) << "object " << s.index;
    EXPECT_EQ(bitmap_color_depth(b), 32) << "object " << s.index;
  }
  BITMAP *pointer = Picture(PointerIndex);
  ASSERT_NE(pointer, nullptr);
  EXPECT_LE(pointer->w, 32);
  EXPECT_LE(pointer->h, 32);
}

TEST_F(AssetContracts, BackgroundHasNoTransparentPixel) {
  // The back buffer is never cleared: a hole in the background would show
  // whatever the previous frame left there.
  BITMAP *bg = Picture(BackgroundIndex);
  ASSERT_NE(bg, nullptr);
  int holes = 0;
  for (int y = 0; y < bg->h; y++)
    for (int x = 0; x < bg->w; x++) holes += IsMask(bg, x, y);
  EXPECT_EQ(holes, 0);
}

struct Sheet {
  const char *name;
  int index, w, h, frames;
};

const Sheet sheets[] = {{"bolt", BoltSheetIndex, 128, 270, 3},
                        {"attack", AttackSheetIndex, 32, 32, 3},
                        {"running", RunningSheetIndex, 32, 32, 13},
                        {"shocked", ShockedSheetIndex, 32, 32, 7},
                        {"statue", StatueSheetIndex, 96, 128, 10}};

TEST_F(AssetContracts, EveryFrameIsAFigureOnTransparency) {
  for (const Sheet &s : sheets) {
    BITMAP *b = Picture(s.index);
    ASSERT_NE(b, nullptr) << s.name;
    for (int f = 0; f < s.frames; f++) {
      int x0 = f * s.w, x1 = x0 + s.w - 1;
      EXPECT_TRUE(IsMask(b, x0, 0) && IsMask(b, x1, 0) && IsMask(b, x0, s.h - 1) &&
                  IsMask(b, x1, s.h - 1))
          << s.name << " frame " << f << " has an opaque corner";
      int figure = 0;
      for (int y = 0; y < s.h; y++)
        for (int x = x0; x <= x1; x++) figure += !IsMask(b, x, y);
      EXPECT_GT(figure, s.w * s.h / 200) << s.name << " frame " << f << " is (almost) empty";
    }
  }
}

TEST_F(AssetContracts, AnimationsMoveFromFrameToFrame) {
  // A sheet that repeats a frame, or whose frames are cut at the wrong width,
  // shows as a stutter.
  for (const Sheet &s : sheets) {
    BITMAP *b = Picture(s.index);
    ASSERT_NE(b, nullptr) << s.name;
    for (int f = 1; f < s.frames; f++) {
      int differ = 0;
      for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++)
          differ += getpixel(b, (f - 1) * s.w + x, y) != getpixel(b, f * s.w + x, y);
      EXPECT_GT(differ, 4) << s.name << " frames " << f - 1 << " and " << f << " are the same";
    }
  }
}

int LowestOpaqueRow(BITMAP *b, int x0, int w) {
  for (int y = b->h - 1; y >= 0; y--)
    for (int x = x0; x < x0 + w; x++)
      if (!IsMask(b, x, y)) return y;
  return -1;
}

TEST_F(AssetContracts, FiguresStandOnTheGround) {
  // Peasants are drawn at y 242, so their feet belong in the last rows of the
  // frame; the statue's plinth ends at the bottom of its frame (y 269).
  BITMAP *attack = Picture(AttackSheetIndex), *running = Picture(RunningSheetIndex),
         *statue = Picture(StatueSheetIndex);
  ASSERT_TRUE(attack && running && statue);
  for (int f = 0; f < 3; f++)
    EXPECT_GE(LowestOpaqueRow(attack, f * 32, 32), 30) << "attack frame " << f;
  for (int f = 0; f < 13; f++)
    EXPECT_GE(LowestOpaqueRow(running, f * 32, 32), 28) << "running frame " << f;
  EXPECT_EQ(LowestOpaqueRow(statue, 0, 96), 127);
}

struct Button {
  const char *what;
  int index, x, y;
};

const Button buttons[] = {{"start", MainMenuIndex, 320, 112},
                          {"quit", MainMenuIndex, 320, 160},
                          {"prologue continue", PrologueIndex, 320, 192},
                          {"score screen continue", ScoreScreenIndex, 320, 192}};

TEST_F(AssetContracts, ButtonsAreDrawnOverTheirWholeLiveArea) {
  for (const Button &btn : buttons) {
    BITMAP *b = Picture(btn.index);
    ASSERT_NE(b, nullptr) << btn.what;
    int holes = 0;
    for (int y = btn.y + 1; y < btn.y + 32; y++)
      for (int x = btn.x + 1; x < btn.x + 160; x++) holes += IsMask(b, x, y);
    EXPECT_EQ(holes, 0) << btn.what << " button has see-through pixels";
  }
}

struct Cell {
  const char *what;
  int index, x, y;
};

const Cell cells[] = {{"final score", ScoreScreenIndex, 384, 157},
                      {"score", StatusBarIndex, 45, 37},
                      {"health", StatusBarIndex, 728, 37}};

TEST_F(AssetContracts, NumberCellsAreTheTextBackgroundColour) {
  // The game prints four 8x8 digits here on this colour; anything else shows
  // as a box around the number.
  for (const Cell &c : cells) {
    BITMAP *b = Picture(c.index);
    ASSERT_NE(b, nullptr) << c.what;
    int wrong = 0;
    for (int y = c.y; y < c.y + 8; y++)
      for (int x = c.x; x < c.x + 32; x++)
        wrong += !(PixelAt(b, x, y) == TextBackground) || IsMask(b, x, y);
    EXPECT_EQ(wrong, 0) << c.what << " cell";
  }
}

TEST_F(AssetContracts, StatusBarLeavesThePlayFieldClear) {
  BITMAP *bar = Picture(StatusBarIndex);
  ASSERT_NE(bar, nullptr);
  int covered = 0;
  for (int y = 64; y < bar->h; y++)
    for (int x = 0; x < bar->w; x++) covered += !IsMask(bar, x, y);
  EXPECT_EQ(covered, 0);
  // And between the two plaques the sky shows, where bolts come down.
  for (int x = 200; x < 600; x++) EXPECT_TRUE(IsMask(bar, x, 20)) << "x " << x;
}

TEST_F(AssetContracts, MenuScreensLetTheBackgroundShowThrough) {
  for (int index : {MainMenuIndex, PrologueIndex, ScoreScreenIndex}) {
    BITMAP *b = Picture(index);
    ASSERT_NE(b, nullptr);
    long clear = 0;
    for (int y = 0; y < b->h; y++)
      for (int x = 0; x < b->w; x++) clear += IsMask(b, x, y);
    EXPECT_GT(clear, (long)b->w * b->h / 3) << "object " << index << " hides the valley";
  }
}

TEST_F(AssetContracts, BoltFallsOnThePointerColumn) {
  // Each frame is drawn 100 pixels left of the pointer.
  BITMAP *b = Picture(BoltSheetIndex);
  ASSERT_NE(b, nullptr);
  for (int f = 0; f < 3; f++) {
    long best = -1;
    int bestX = -1;
    for (int x = 0; x < 128; x++) {
      long sum = 0;
      for (int y = 0; y < 270; y++) {
        if (IsMask(b, f * 128 + x, y)) continue;
        Rgb c = PixelAt(b, f * 128 + x, y);
        sum += c.r + c.g + c.b;
      }
      if (sum > best) best = sum, bestX = x;
    }
    EXPECT_NEAR(bestX, 100, 4) << "bolt frame " << f;
  }
}

TEST_F(AssetContracts, StrikingBoltReachesTheGroundAndTheOthersDoNot) {
  // Frame 2 is the one that shocks: an unbroken channel from the top of the
  // window to the peasants' feet. The first two only build up to it.
  BITMAP *b = Picture(BoltSheetIndex);
  ASSERT_NE(b, nullptr);
  auto lit = [&](int f, int y) {
    for (int x = 92; x <= 108; x++)
      if (!IsMask(b, f * 128 + x, y)) return true;
    return false;
  };
  int gaps = 0;
  for (int y = 0; y < 270; y++) gaps += !lit(2, y);
  EXPECT_EQ(gaps, 0);
  for (int f = 0; f < 2; f++) EXPECT_FALSE(lit(f, 265)) << "bolt frame " << f << " already strikes";
}

TEST_F(AssetContracts, PointerTipIsItsTopLeftPixel) {
  BITMAP *p = Picture(PointerIndex);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(IsMask(p, 0, 0));
}

TEST(IconContract, WindowIconIs32By32) {
  StartHeadless();
  BITMAP *icon = load_bitmap("art/veldrak-icon.bmp", nullptr);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->w, 32);
  EXPECT_EQ(icon->h, 32);
  destroy_bitmap(icon);
}

TEST(SoundContract, StrikeIsAShortCrackThatDoesNotClip) {
  StartHeadless();
  SAMPLE *s = load_sample(waveName);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->bits, 16);
  EXPECT_FALSE(s->stereo);
  EXPECT_TRUE(s->freq == 22050 || s->freq == 44100) << s->freq;
  EXPECT_LT(s->len, (unsigned long)(2 * s->freq));
  // The library keeps 16-bit samples unsigned, centred on 0x8000.
  const unsigned short *data = (const unsigned short *)s->data;
  int peak = 0, attack = 0;
  for (unsigned long i = 0; i < s->len; i++) {
    int v = std::abs((int)data[i] - 0x8000);
    peak = std::max(peak, v);
    if (i < (unsigned long)s->freq / 50) attack = std::max(attack, v);
  }
  EXPECT_LT(peak, 32000) << "clips";
  EXPECT_GT(peak, 16000) << "too quiet";
  EXPECT_GT(attack, peak / 2) << "the crack should come at once, not swell";
  destroy_sample(s);
}

}  // namespace
