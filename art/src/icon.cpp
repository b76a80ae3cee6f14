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
  Fill(bmp, 11, 24, 23, 28, s.shade[3]);
  Fill(bmp, 11, 24, 23, 24, s.shade[4]);
  Fill(bmp, 22, 25, 23, 28, s.shade[1]);
  Fill(bmp, 14, 14, 20, 23, s.shade[3]);
  Fill(bmp, 14, 14, 15, 23, s.shade[4]);
  Fill(bmp, 19, 15, 20, 23, s.shade[1]);
  Disc(bmp, 17, 11, 2, s.shade[4]);
  Px(bmp, 18, 12, s.shade[2]);
  Line(bmp, 14, 15, 11, 10, s.shade[4]);  // raised arm
  Line(bmp, 15, 15, 12, 10, s.shade[3]);
  Line(bmp, 11, 5, 11, 16, s.shade[3]);   // the rod
  // The bolt comes down from the cloud onto the rod's tip.
  Line(bmp, 22, 4, 17, 8, pal::Bolt.shade[4]);
  Line(bmp, 17, 8, 20, 8, pal::Bolt.shade[4]);
  Line(bmp, 20, 8, 12, 5, pal::Bolt.shade[4]);
  Line(bmp, 23, 4, 18, 8, pal::Bolt.shade[2]);
  Line(bmp, 21, 9, 13, 6, pal::Bolt.shade[2]);
  Px(bmp, 11, 4, pal::Bolt.shade[4]);
  Px(bmp, 10, 4, pal::Bolt.shade[3]);
  Px(bmp, 12, 3, pal::Bolt.shade[3]);
  Px(bmp, 10, 6, pal::Bolt.shade[3]);
  return bmp;
}
