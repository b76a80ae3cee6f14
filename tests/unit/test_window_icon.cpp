/*
 * Checks that the XPM behind allegro_icon shows the same picture as the icon bitmap on disk. The
 * header gives the sizes, the colour lines fill a map from pixel key to colour, and each pixel is
 * then looked up there and compared with the bitmap.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "headless.h"

// Set before main by the generated icon source, as the library's X11 driver
// expects: it reads the XPM when it opens the window.
extern "C" void *allegro_icon;

namespace {

TEST(WindowIcon, IsTheGeneratedIconAsTheLibrarysXpm) {
  StartHeadless();
  ASSERT_NE(allegro_icon, nullptr) << "the window would get the library's own icon";
  const char *const *xpm = static_cast<const char *const *>(allegro_icon);
  int w = 0, h = 0, colours = 0, perPixel = 0;
  ASSERT_EQ(sscanf(xpm[0], "%d %d %d %d", &w, &h, &colours, &perPixel), 4) << xpm[0];
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
  ASSERT_GT(perPixel, 0);

  std::map<std::string, std::string> palette;
  for (int i = 1; i <= colours; i++) {
    std::string line = xpm[i];
    ASSERT_GT(line.size(), (size_t)perPixel + 3) << line;
    // With two characters per pixel, "ab c #285AC8" maps ab to #285AC8.
    palette[line.substr(0, perPixel)] = line.substr(line.find(" c ", perPixel - 1) + 3);
  }
  EXPECT_GE(palette.size(), 8u) << "hardly the full-colour icon";

  BITMAP *icon = load_bitmap("art/veldrak-icon.bmp", NULL);
  ASSERT_NE(icon, nullptr) << "the generator's icon picture is missing";
  ASSERT_EQ(icon->w, w);
  ASSERT_EQ(icon->h, h);
  int opaque = 0;
  for (int y = 0; y < h; y++) {
    // Pixel rows follow the header and the colour lines: with 40 colours, row 0 is xpm[41].
    std::string row = xpm[1 + colours + y];
    ASSERT_EQ(row.size(), (size_t)(w * perPixel)) << "row " << y;
    for (int x = 0; x < w; x++) {
      std::string colour = palette.at(row.substr(x * perPixel, perPixel));
      if (colour == "None") {
        EXPECT_TRUE(IsMask(icon, x, y)) << x << "," << y;
        continue;
      }
      opaque++;
      Rgb p = PixelAt(icon, x, y);
      // Room for the hash, six digits and the terminator. The comparison is by text, so the XPM's
      // digits must be upper case too.
      char hex[8];
      snprintf(hex, sizeof hex, "#%02X%02X%02X", p.r, p.g, p.b);
      EXPECT_EQ(colour, hex) << x << "," << y;
    }
  }
  // Without this, two wholly transparent pictures would match.
  EXPECT_GT(opaque, w * h / 2);
  destroy_bitmap(icon);
}

}  // namespace
