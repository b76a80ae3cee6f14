// The application icon: the statue on its plinth, struck by lightning, on a
// stormy sky badge.
#include <utility>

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
      Real f = Real(y) / 31 * (bands - 3);
      int b = (int)f + (Dither(x, y, f - (int)f) ? 1 : 0);
      Px(bmp, x, y, pal::Sky[b]);
    }
  // Cloud at the top.
  for (int x = 2; x < 30; x++) {
    int h = 4 + Round(1.5 * Sin(x * Real(0.7)) + Sin(x * Real(0.3)));
    for (int y = 1; y < h; y++)
      Px(bmp, x, y, y == h - 1 ? pal::Cloud.shade[3] : pal::Cloud.shade[1]);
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

namespace {

// Sky badge with rounded corners, a cloud along the top and ground along the
// bottom: the frame every small icon shares.
void SmallBadge(BITMAP *bmp, int size, int corner, int cloudRows) {
  const int bands = sizeof pal::Sky / sizeof pal::Sky[0];
  const int last = size - 1;
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      int cx = x < corner ? corner - x : x > last - corner ? x - (last - corner) : 0;
      int cy = y < corner ? corner - y : y > last - corner ? y - (last - corner) : 0;
      if (cx * cx + cy * cy > corner * corner) continue;
      Real f = Real(y) / last * (bands - 3);
      int b = (int)f + (Dither(x, y, f - (int)f) ? 1 : 0);
      Px(bmp, x, y, pal::Sky[b]);
    }
  for (int x = 1; x < last; x++) {
    int h = cloudRows + ((x % 5) < 2 ? 1 : 0);
    for (int y = 1; y < h; y++)
      Px(bmp, x, y, y == h - 1 ? pal::Cloud.shade[3] : pal::Cloud.shade[1]);
  }
  Fill(bmp, 1, last - 2, last - 1, last - 1, pal::Grass.shade[1]);
  Fill(bmp, corner, last, last - corner, last, pal::Grass.shade[0]);
}

}  // namespace

// The 32 x 32 icon loses its statue when halved, so the sizes below it are
// drawn pixel by pixel: the same badge, statue, rod and bolt.
BITMAP *DrawSmallIcon(int size) {
  const Ramp &s = pal::Stone;
  BITMAP *bmp = NewPicture(size, size);
  BITMAP *bolt = NewPicture(size, size);
  if (size == 24) {
    SmallBadge(bmp, size, 3, 4);
    Fill(bmp, 7, 19, 17, 21, s.shade[2]);  // plinth
    Fill(bmp, 7, 19, 17, 19, s.shade[4]);
    Fill(bmp, 16, 20, 17, 21, s.shade[1]);
    Fill(bmp, 10, 12, 15, 18, s.shade[3]);  // robe
    Fill(bmp, 9, 16, 16, 18, s.shade[3]);
    Fill(bmp, 10, 12, 11, 18, s.shade[4]);
    Fill(bmp, 14, 13, 16, 18, s.shade[1]);
    Fill(bmp, 12, 9, 14, 11, s.shade[3]);  // head and crown
    Px(bmp, 12, 8, s.shade[4]);
    Px(bmp, 14, 8, s.shade[4]);
    Px(bmp, 12, 9, s.shade[4]);
    Line(bmp, 10, 13, 9, 10, s.shade[4]);  // raised arm
    Line(bmp, 8, 8, 8, 16, s.shade[3]);    // the rod
    Outline(bmp, 0, 4, size, 17, pal::Ink);
    const int core[][3] = {{1, 12, 2}, {2, 11, 2}, {3, 10, 2}, {4, 9, 4},
                           {5, 10, 2}, {6, 9, 2},  {7, 8, 2}};
    for (const auto &c : core) Fill(bolt, c[1], c[0], c[1] + c[2] - 1, c[0], pal::Bolt.shade[4]);
    Outline4(bolt, 0, 0, size, size, pal::Bolt.shade[1]);
    Stamp(bmp, bolt, 0, 0);
    for (const auto &sp : {std::make_pair(6, 7), std::make_pair(10, 8), std::make_pair(6, 9)})
      Px(bmp, sp.first, sp.second, pal::Bolt.shade[3]);
  } else {
    SmallBadge(bmp, size, 2, 3);
    Fill(bmp, 4, 12, 11, 13, s.shade[2]);  // plinth
    Fill(bmp, 4, 12, 11, 12, s.shade[4]);
    Fill(bmp, 7, 8, 10, 11, s.shade[3]);  // robe
    Fill(bmp, 7, 8, 7, 11, s.shade[4]);
    Fill(bmp, 10, 9, 10, 11, s.shade[1]);
    Fill(bmp, 8, 6, 9, 7, s.shade[3]);  // head
    Px(bmp, 8, 5, s.shade[4]);
    Line(bmp, 5, 5, 5, 11, s.shade[3]);  // the rod
    Px(bmp, 6, 8, s.shade[4]);           // the arm holding it
    Outline4(bmp, 0, 3, size, 10, pal::Ink);
    const int core[][3] = {{1, 9, 2}, {2, 8, 2}, {3, 7, 3}, {4, 6, 2}};
    for (const auto &c : core) Fill(bolt, c[1], c[0], c[1] + c[2] - 1, c[0], pal::Bolt.shade[4]);
    Outline4(bolt, 0, 0, size, 6, pal::Bolt.shade[1]);
    Stamp(bmp, bolt, 0, 0);
    Px(bmp, 4, 4, pal::Bolt.shade[3]);
  }
  destroy_bitmap(bolt);
  return bmp;
}
