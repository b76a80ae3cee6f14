// The valley at dusk under a gathering storm: sky, two ranges of hills with the
// peasants' villages on either side, and the road they run along. The statue's
// plinth stands on the flagstones in the middle.
#include <vector>

#include "canvas.h"
#include "pictures.h"

namespace {

using namespace layout;

constexpr int Horizon = 238;  // where the hills meet the meadow
constexpr int RoadTop = 259;  // the road the peasants run on
constexpr int RoadBottom = 284;
constexpr int PlazaX0 = 318, PlazaX1 = 481;

void Sky(BITMAP *bmp) {
  const int bands = sizeof pal::Sky / sizeof pal::Sky[0];
  for (int y = 0; y < Horizon + 4; y++) {
    // Bands get narrower towards the glowing horizon.
    Real f = Pow(Real(y) / (Horizon + 4), 1.35) * (bands - 1);
    int band = (int)f;
    for (int x = 0; x < ScreenW; x++) {
      int b = band + (Dither(x, y, f - band) ? 1 : 0);
      Px(bmp, x, y, pal::Sky[b < bands ? b : bands - 1]);
    }
  }
}

// Ridge heights from a few seeded waves.
std::vector<int> Ridge(uint32_t seed, int base, Real amplitude, Real roughness) {
  Rng rng(seed);
  Real phase[4], freq[4];
  for (int i = 0; i < 4; i++) {
    phase[i] = rng.Unit() * 6.283;
    freq[i] = (0.004 + rng.Unit() * 0.004) * Pow(2.3, i);
  }
  std::vector<int> h(ScreenW);
  for (int x = 0; x < ScreenW; x++) {
    Real v = 0, a = 1;
    for (int i = 0; i < 4; i++, a *= roughness) v += a * Sin(x * freq[i] + phase[i]);
    h[x] = base - Round(v * amplitude);
  }
  return h;
}

// A range of hills: lit on slopes that face the upper left, hazier at the foot.
void Hills(BITMAP *bmp, const std::vector<int> &ridge, const Ramp &ramp, int bottom) {
  for (int x = 0; x < ScreenW; x++) {
    int top = ridge[x];
    int rise = (x + 1 < ScreenW ? ridge[x + 1] : top) - (x > 0 ? ridge[x - 1] : top);
    bool lit = rise < 0;
    bool steep = rise < -1 || rise > 1;
    for (int y = top; y <= bottom; y++) {
      int depth = y - top;
      int s = 2;
      if (depth < 2)
        s = lit ? 4 : 3;
      else if (depth < 6 && lit && steep)
        s = 3;
      else if (depth < 5 && !lit && steep)
        s = 1;
      // Haze lifts the shade towards the foot.
      Real haze = Real(y - top) / (bottom - top + 1);
      if (s == 2 && Dither(x, y, haze * 0.9)) s = 3;
      if (s == 2 && depth > 4 && !lit && Dither(x + 2, y, 0.25 - haze * 0.25)) s = 1;
      Px(bmp, x, y, ramp.shade[s]);
    }
  }
}

// Puffs of cloud: lit rims towards the upper left, dark bellies.
void CloudBank(BITMAP *bmp, uint32_t seed, int x0, int x1, int y, int size, int darkest) {
  Rng rng(seed);
  int w = x1 - x0 + 2 * size + 20, h = size * 3 + 10;
  int ox = x0 - size - 10, oy = y - size * 2;
  std::vector<char> m(w * h, 0);
  auto puff = [&](int cx, int cy, int r) {
    for (int yy = -r; yy <= r; yy++)
      for (int xx = -r * 2; xx <= r * 2; xx++) {
        // Puffs are wider than tall.
        if (xx * xx + 4 * yy * yy > 4 * r * r) continue;
        int px = cx - ox + xx, py = cy - oy + yy;
        if (px >= 0 && py >= 0 && px < w && py < h) m[py * w + px] = 1;
      }
  };
  for (int x = x0; x < x1; x += size / 2 + rng.Range(0, size / 2)) {
    int r = size / 2 + rng.Range(0, size / 2);
    puff(x, y - rng.Range(0, size / 2), r);
  }
  auto in = [&](int px, int py) {
    return px >= 0 && py >= 0 && px < w && py < h && m[py * w + px];
  };
  for (int py = 0; py < h; py++)
    for (int px = 0; px < w; px++) {
      if (!in(px, py)) continue;
      int s = darkest + 1;
      if (!in(px - 1, py - 2) || !in(px - 2, py - 1))
        s = darkest + 3;
      else if (!in(px - 3, py - 4) || !in(px - 4, py - 3))
        s = darkest + 2;
      else if (!in(px, py + 2))
        s = darkest;
      else if (!in(px + 1, py + 5) && Dither(px, py, 0.5))
        s = darkest;
      if (s > 4) s = 4;
      Px(bmp, ox + px, oy + py, pal::Cloud.shade[s]);
    }
}

void Cottage(BITMAP *bmp, int x, int ground, int w, int wallH, bool tower) {
  const Ramp &r = pal::NearHill;
  int roofH = w / 2 + 1;
  Fill(bmp, x, ground - wallH, x + w - 1, ground, r.shade[0]);
  // Lit gable end on the left, where the light comes from.
  Fill(bmp, x, ground - wallH, x + 1, ground, r.shade[1]);
  int roof[6] = {x - 2,     ground - wallH, x + w / 2, ground - wallH - roofH,
                 x + w + 1, ground - wallH};
  polygon(bmp, 3, roof, Col(pal::Ink));
  line(bmp, x - 2, ground - wallH, x + w / 2, ground - wallH - roofH, Col(r.shade[1]));
  if (tower) {
    int tx = x + w / 2 - 2;
    Fill(bmp, tx, ground - wallH - roofH - 10, tx + 4, ground - wallH - roofH + 2, r.shade[0]);
    int spire[6] = {tx - 1, ground - wallH - roofH - 10, tx + 2, ground - wallH - roofH - 18,
                    tx + 5, ground - wallH - roofH - 10};
    polygon(bmp, 3, spire, Col(pal::Ink));
    Px(bmp, tx + 2, ground - wallH - roofH - 6, pal::Window);
  }
  // Warm windows: somebody is home, sharpening tools.
  for (int wx = x + 3; wx + 2 < x + w - 1; wx += 5) {
    Fill(bmp, wx, ground - wallH + 3, wx + 1, ground - wallH + 4, pal::Window);
  }
}

void Village(BITMAP *bmp, const std::vector<int> &ridge, int x0, int x1, uint32_t seed) {
  Rng rng(seed);
  int x = x0;
  int n = 0;
  while (x < x1) {
    int w = rng.Range(9, 15);
    int ground = ridge[x + w / 2] + 6;
    Cottage(bmp, x, ground, w, rng.Range(6, 9), n == 2);
    x += w + rng.Range(3, 9);
    n++;
  }
}

void Tree(BITMAP *bmp, int x, int ground, int size, bool pine) {
  const Ramp &r = pal::NearHill;
  Fill(bmp, x, ground - size / 2, x + 1, ground, pal::Ink);
  if (pine) {
    for (int i = 0; i < 3; i++) {
      int top = ground - size - 2 + i * size / 3, half = 2 + i * 2 + size / 6;
      int tri[6] = {x - half, top + size / 2, x + 1, top, x + 2 + half, top + size / 2};
      polygon(bmp, 3, tri, Col(r.shade[0]));
      line(bmp, x - half, top + size / 2, x + 1, top, Col(r.shade[2]));
    }
  } else {
    Disc(bmp, x + 1, ground - size, size / 2 + 1, r.shade[0]);
    Disc(bmp, x - size / 4, ground - size + 2, size / 3 + 1, r.shade[0]);
    Disc(bmp, x + 2 + size / 4, ground - size + 2, size / 3 + 1, r.shade[0]);
    // Lit crown on the upper left.
    for (int dy = -size / 2; dy < 0; dy++)
      for (int dx = -size / 2; dx < 0; dx++)
        if (dx * dx + dy * dy < (size / 2) * (size / 2) &&
            dx * dx + dy * dy > (size / 2 - 2) * (size / 2 - 2) && Dither(x + dx, ground + dy, 0.6))
          Px(bmp, x + 1 + dx, ground - size + dy, r.shade[2]);
  }
}

void Meadow(BITMAP *bmp) {
  const Ramp &g = pal::Grass;
  for (int y = Horizon; y < ScreenH; y++)
    for (int x = 0; x < ScreenW; x++) {
      Real t;
      int s;
      if (y < RoadTop) {  // far meadow: darker and bluer with distance
        t = Real(y - Horizon) / (RoadTop - Horizon);
        s = 1 + (Dither(x, y, t) ? 1 : 0);
      } else {  // near meadow darkens towards the bottom edge
        t = Real(y - RoadBottom) / (ScreenH - RoadBottom);
        s = 2 - (Dither(x, y, t * 0.9) ? 1 : 0);
      }
      Px(bmp, x, y, g.shade[s]);
    }
  Rng rng(7);
  // Tufts and flowers.
  for (int i = 0; i < 900; i++) {
    int x = rng.Range(0, ScreenW - 1), y = rng.Range(Horizon + 2, ScreenH - 1);
    if (y >= RoadTop - 1 && y <= RoadBottom + 1) continue;
    bool near = y > RoadBottom;
    int h = near ? rng.Range(2, 4) : 1;
    Colour light = near ? g.shade[3] : g.shade[2];
    for (int k = 0; k < h; k++) Px(bmp, x, y - k, light);
    if (near && h > 2) Px(bmp, x - 1, y - 1, g.shade[3]);
    if (near) Px(bmp, x + 1, y, g.shade[0]);
    if (near && rng.Chance(0.08)) {
      Colour f = rng.Chance(0.5) ? pal::Flower : pal::FlowerRed;
      Px(bmp, x, y - h, f);
    }
  }
}

void Road(BITMAP *bmp) {
  const Ramp &d = pal::Dirt;
  Rng rng(11);
  for (int y = RoadTop; y <= RoadBottom; y++)
    for (int x = 0; x < ScreenW; x++) {
      int s = 2;
      if (y <= RoadTop + 1)
        s = 1;  // the far verge throws a little shade
      else if (y >= RoadBottom - 1)
        s = 1;
      else if (y < RoadTop + 6 && Dither(x, y, 0.5))
        s = 3;
      Px(bmp, x, y, d.shade[s]);
    }
  // Wheel ruts either side of where feet land.
  for (int x = 0; x < ScreenW; x++) {
    if (Dither(x, 0, 0.8)) Px(bmp, x, RoadTop + 9, d.shade[1]);
    if (Dither(x, 2, 0.8)) Px(bmp, x, RoadBottom - 5, d.shade[1]);
    Px(bmp, x, RoadBottom - 4, d.shade[3]);
  }
  // Pebbles, lit on top.
  for (int i = 0; i < 220; i++) {
    int x = rng.Range(0, ScreenW - 2), y = rng.Range(RoadTop + 3, RoadBottom - 2);
    Px(bmp, x, y, d.shade[4]);
    Px(bmp, x + 1, y, d.shade[3]);
    Px(bmp, x + 1, y + 1, d.shade[0]);
  }
  // Grass overhangs both verges.
  for (int x = 0; x < ScreenW; x++) {
    int a = rng.Range(0, 3);
    for (int k = 0; k < a; k++) Px(bmp, x, RoadTop + k, pal::Grass.shade[1]);
    int b = rng.Range(0, 3);
    for (int k = 0; k < b; k++) Px(bmp, x, RoadBottom - k, pal::Grass.shade[2]);
  }
}

// Flagstones around the plinth, and the statue's shadow thrown to the right.
void Plaza(BITMAP *bmp) {
  const Ramp &s = pal::Stone;
  int top = RoadTop + 2, bottom = RoadBottom - 1;
  for (int y = top; y <= bottom; y++) {
    int inset = (bottom - y) / 3;  // the far edge is shorter: a little perspective
    for (int x = PlazaX0 + inset; x <= PlazaX1 - inset; x++) {
      int row = (y - top) / 6;
      int joint = (x + row * 11) % 22;
      Colour c = s.shade[1];
      if (joint == 0 || (y - top) % 6 == 0)
        c = s.shade[0];
      else if (joint == 1 || (y - top) % 6 == 1)
        c = s.shade[2];
      Px(bmp, x, y, c);
    }
  }
  // Shadow of the plinth (light from the upper left).
  for (int y = StatueY + StatueH - 6; y <= StatueY + StatueH + 2; y++)
    for (int x = StatueX + 80; x <= StatueX + 80 + (y - (StatueY + StatueH - 8)) * 2; x++)
      if (x <= PlazaX1 - 2 && Dither(x, y, 0.75)) Px(bmp, x, y, s.shade[0]);
  // Worn edge where the plaza meets the road.
  for (int x = PlazaX0; x <= PlazaX1; x++) Px(bmp, x, bottom + 1, pal::Dirt.shade[0]);
}

}  // namespace

BITMAP *DrawBackground() {
  BITMAP *bmp = NewPicture(ScreenW, ScreenH);
  Sky(bmp);
  // The storm gathers over the statue.
  CloudBank(bmp, 21, 40, 330, 58, 18, 1);
  CloudBank(bmp, 22, 470, 780, 52, 18, 1);
  CloudBank(bmp, 23, 180, 640, 26, 24, 0);
  CloudBank(bmp, 24, -40, 840, 6, 22, 0);
  CloudBank(bmp, 25, 120, 260, 118, 8, 2);
  CloudBank(bmp, 26, 560, 700, 128, 8, 2);

  std::vector<int> far = Ridge(31, 176, 16, 0.5);
  Hills(bmp, far, pal::FarHill, Horizon + 2);
  std::vector<int> near = Ridge(32, 214, 10, 0.45);
  // The near hills part in the middle, so the statue stands against open sky.
  for (int x = 0; x < ScreenW; x++) {
    Real d = Real(x - 400) / 150;
    near[x] += Round(20 * Exp(-d * d));
  }
  Village(bmp, near, 26, 170, 41);
  Village(bmp, near, 628, 772, 42);
  Hills(bmp, near, pal::NearHill, Horizon + 2);
  Rng trees(51);
  for (int i = 0; i < 26; i++) {
    int x = trees.Range(4, ScreenW - 6);
    if (x > 300 && x < 500) continue;
    // One draw a statement: the order of a call's arguments is the compiler's.
    bool pine = trees.Chance(0.5);
    int size = trees.Range(7, 12);
    Tree(bmp, x, near[x] + 4, size, pine);
  }
  Meadow(bmp);
  Road(bmp);
  Plaza(bmp);
  return bmp;
}
