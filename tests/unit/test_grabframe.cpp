#include <gtest/gtest.h>

#include "assets.h"
#include "headless.h"

namespace {

// Every pixel of the sheet tells where it came from, so a frame shows exactly
// which rectangle was copied.
int SourceColour(int x, int y) { return makecol(x % 256, y % 256, (x / 256) * 16 + (y / 256)); }

class GrabFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadless();
    sheet = create_bitmap(200, 120);
    ASSERT_NE(sheet, nullptr);
    for (int y = 0; y < sheet->h; y++)
      for (int x = 0; x < sheet->w; x++) putpixel(sheet, x, y, SourceColour(x, y));
  }
  void TearDown() override { destroy_bitmap(sheet); }
  BITMAP *sheet = nullptr;
};

struct Cut {
  int w, h, startx, starty, columns, frame;
  int fromX, fromY;
};

TEST_F(GrabFrameTest, CopiesTheFramesRectangle) {
  const Cut cuts[] = {
      {32, 32, 0, 0, 3, 0, 0, 0},     // frame 0 is the corner rectangle
      {32, 32, 0, 0, 3, 2, 64, 0},    // x 64..95, y 0..31
      {32, 32, 0, 0, 3, 4, 32, 32},   // past the columns: next row
      {32, 32, 10, 5, 3, 4, 42, 37},  // offsets add to both
      {16, 24, 7, 3, 5, 7, 39, 27},   // frames need not be square
  };
  for (const Cut &c : cuts) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << " of " << c.columns << " columns");
    BITMAP *f = GrabFrame(sheet, c.w, c.h, c.startx, c.starty, c.columns, c.frame);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->w, c.w);
    EXPECT_EQ(f->h, c.h);
    EXPECT_EQ(bitmap_color_depth(f), 32);
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++)
        ASSERT_EQ(getpixel(f, x, y), SourceColour(c.fromX + x, c.fromY + y)) << x << "," << y;
    destroy_bitmap(f);
  }
}

TEST_F(GrabFrameTest, KeepsMaskPixelsAndLeavesTheSheetAlone) {
  int mask = bitmap_mask_color(sheet);
  rectfill(sheet, 40, 0, 50, 10, mask);
  BITMAP *copy = create_bitmap(sheet->w, sheet->h);
  blit(sheet, copy, 0, 0, 0, 0, sheet->w, sheet->h);

  BITMAP *f = GrabFrame(sheet, 32, 32, 0, 0, 3, 1);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(IsMask(f, 8, 0));
  EXPECT_TRUE(IsMask(f, 18, 10));
  EXPECT_FALSE(IsMask(f, 19, 10));

  // A masked draw of the frame lets what lies underneath show through.
  BITMAP *under = create_bitmap(32, 32);
  clear_to_color(under, makecol(1, 2, 3));
  draw_sprite(under, f, 0, 0);
  EXPECT_EQ(PixelAt(under, 8, 0), (Rgb{1, 2, 3}));

  for (int y = 0; y < sheet->h; y++)
    for (int x = 0; x < sheet->w; x++) ASSERT_EQ(getpixel(sheet, x, y), getpixel(copy, x, y));
  destroy_bitmap(under);
  destroy_bitmap(f);
  destroy_bitmap(copy);
}

}  // namespace
