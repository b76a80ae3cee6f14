// The application icon: the statue on its plinth, struck by lightning, on a
// stormy sky badge.
#include <cmath>

#include "canvas.h"
#include "pictures.h"

BITMAP *DrawIcon() {
  using namespace layout;
  BITMAP *bmp = NewPicture(IconSize, IconSize);
  const int bands = sizeof pal::Sky / sizeof pal::Sky[0];
  // Rounded badge of sky.
  for (int y = 0; y < IconSize; y++)
    for (int x = 0; x < IconSize; x++) {
      int cx = x < 4 ? 4 - x : x > 27 ? x - 27 : 0, cy = y < 4 ? 4 - y : y > 27 ? y - 27 : 0;
      if (cx * cx + cy * cy > 16) continue;
      double f = y / 31.0 * (bands - 3);
      int b = (int)f + (Dither(x, y, f - (int)f) ? 1 : 0);
      Px(bmp, x, y, pal::Sky[b]);
    }
  // Cloud at the top.
  for (int x = 2; x < 30; x++) {
    int h = 4 + (int)std::lround(1.5 * std::sin(x * 0.7) + std::sin(x * 0.3));
    for (int y = 1; y < h; y++) Px(bmp, x, y, y == h - 1 ? pal::Cloud.shade[3] : pal::Cloud.shade[1]);
  }
  // Ground.
  Fill(bmp, 2, 28, 29, 29, pal::Grass.shade[1]);
  Fill(bmp, 3, 30, 28, 30, pal::Grass.shade[0]);
  // The statue: plinth, robe, head and the raised rod.
  const Ramp &s = pal::Stone;
  Fill(bmp, 10, 25, 23, 28, s.shade[2]);
  Fill(bmp, 10, 25, 23, 25, s.shade[4]);
  Fill(bmp, 21, 26, 23, 28, s.shade[1]);
  Fill(bmp, 14, 16, 20, 24, s.shade[3]);
  Fill(bmp, 13, 21, 21, 24, s.shade[3]);
  Fill(bmp, 14, 16, 15, 24, s.shade[4]);
  Fill(bmp, 19, 17, 21, 24, s.shade[1]);
  Disc(bmp, 17, 13, 2, s.shade[3]);
  Px(bmp, 16, 12, s.shade[4]);
  Px(bmp, 15, 10, s.shade[4]);
  Px(bmp, 17, 10, s.shade[4]);
  Px(bmp, 19, 10, s.shade[4]);
  Line(bmp, 14, 17, 12, 13, s.shade[4]);  // raised arm
  Line(bmp, 15, 17, 13, 13, s.shade[2]);
  Line(bmp, 11, 10, 11, 21, s.shade[3]);  // the rod
  Outline(bmp, 0, 5, IconSize, 24, pal::Ink);
  // The bolt comes down from the cloud onto the rod's tip.
  BITMAP *bolt = NewPicture(IconSize, IconSize);
  // Core of the bolt, row by row: first column and width.
  const int core[][3] = {{1, 17, 2}, {2, 16, 2}, {3, 15, 2}, {4, 14, 2}, {5, 13, 5},
                         {6, 15, 2}, {7, 14, 2}, {8, 13, 2}, {9, 12, 2}};
  for (const auto &c : core) Fill(bolt, c[1], c[0], c[1] + c[2] - 1, c[0], pal::Bolt.shade[4]);
  Outline4(bolt, 0, 0, IconSize, IconSize, pal::Bolt.shade[1]);
  Stamp(bmp, bolt, 0, 0);
  destroy_bitmap(bolt);
  // Sparks where it lands.
  const int sparks[][2] = {{8, 8}, {9, 11}, {13, 11}, {8, 10}, {14, 9}};
  for (const auto &sp : sparks) Px(bmp, sp[0], sp[1], pal::Bolt.shade[3]);
  Px(bmp, 11, 9, pal::Bolt.shade[4]);
  return bmp;
}
