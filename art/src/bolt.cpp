// The bolt in three pictures: a faint leader feeling its way down, a brighter
// one almost at the ground, then the full white-hot strike. All three follow
// one path, which ends on column 100, where the pointer is.
#include <cstdlib>
#include <vector>

#include "canvas.h"
#include "pictures.h"

namespace {

using namespace layout;

struct Node {
  int x, y;
};

// The main channel: short jags that never stray far from the pointer's column.
std::vector<Node> Channel() {
  Rng rng(90);
  std::vector<Node> path;
  int x = BoltColumn;
  for (int y = 0; y < BoltH - 1; y += rng.Range(6, 11)) {
    path.push_back({x, y});
    x += rng.Range(-3, 3);
    if (x < BoltColumn - 3) x = BoltColumn - 2;
    if (x > BoltColumn + 3) x = BoltColumn + 2;
  }
  path.push_back({BoltColumn, BoltH - 1});
  return path;
}

struct Fork {
  int from;        // node of the channel it leaves from
  int dir;         // -1 to the left, 1 to the right
  int length;      // in jags
  int firstFrame;  // picture it first shows in
};

const Fork forks[] = {{3, -1, 6, 1}, {6, 1, 5, 1},   {10, -1, 7, 2},
                      {14, 1, 6, 2}, {18, -1, 4, 2}, {22, 1, 4, 2}};

std::vector<Node> ForkPath(const std::vector<Node> &ch, const Fork &f, uint32_t seed) {
  Rng rng(seed);
  std::vector<Node> path;
  Node n = ch[f.from];
  path.push_back(n);
  for (int i = 0; i < f.length; i++) {
    n.x += f.dir * rng.Range(2, 6);
    n.y += rng.Range(4, 9);
    if (n.x < 4) n.x = 4;
    if (n.x > BoltW - 5) n.x = BoltW - 5;
    path.push_back(n);
  }
  return path;
}

// A channel drawn in layers: a dithered glow, a coloured rim, a hot core.
void Stroke(BITMAP *bmp, int ox, const std::vector<Node> &path, size_t nodes, int glow, int core,
            int hot) {
  for (int pass = 0; pass < 3; pass++) {
    for (size_t i = 0; i + 1 < nodes && i + 1 < path.size(); i++) {
      Node a = path[i], b = path[i + 1];
      int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
      for (int s = 0; s <= steps; s++) {
        int x = a.x + (b.x - a.x) * s / std::max(steps, 1),
            y = a.y + (b.y - a.y) * s / std::max(steps, 1);
        if (pass == 0) {
          for (int d = -glow; d <= glow; d++) {
            int gx = x + d;
            if (gx < 1 || gx > BoltW - 2) continue;
            Real t = 1 - Real(std::abs(d)) / (glow + 1);
            if (Dither(gx, y, t * 0.7))
              Px(bmp, ox + gx, y, std::abs(d) > glow / 2 ? pal::Bolt.shade[0] : pal::Bolt.shade[1]);
          }
        } else if (pass == 1) {
          for (int d = -core - 1; d <= core + 1; d++) Px(bmp, ox + x + d, y, pal::Bolt.shade[2]);
        } else {
          for (int d = -core; d <= core; d++)
            Px(bmp, ox + x + d, y, d == 0 || hot ? pal::Bolt.shade[4] : pal::Bolt.shade[3]);
        }
      }
    }
  }
}

// The cloud lights up where the bolt leaves it.
void CloudGlow(BITMAP *bmp, int ox, int radius, Real strength) {
  for (int y = 0; y <= radius; y++)
    for (int x = -radius * 2; x <= radius * 2; x++) {
      Real d = Sqrt(Real(x * x) / 4 + y * y) / radius;
      if (d >= 1) continue;
      int px = BoltColumn + x;
      if (px < 1 || px > BoltW - 2) continue;
      if (!Dither(px, y, (1 - d) * strength)) continue;
      Px(bmp, ox + px, y,
         d < 0.4   ? pal::Bolt.shade[2]
         : d < 0.7 ? pal::Bolt.shade[1]
                   : pal::Bolt.shade[0]);
    }
}

void Splash(BITMAP *bmp, int ox) {
  int y = BoltH - 1;
  // Rays thrown out along the ground, then the white-hot spot.
  const int rays[][2] = {{-14, -3}, {-9, -7}, {-4, -9}, {4, -9},
                         {9, -7},   {14, -3}, {-18, 0}, {18, 0}};
  for (const auto &r : rays) {
    Line(bmp, ox + BoltColumn, y, ox + BoltColumn + r[0], y + r[1], pal::Bolt.shade[2]);
    Px(bmp, ox + BoltColumn + r[0], y + r[1], pal::Bolt.shade[4]);
  }
  Ellipse(bmp, ox + BoltColumn, y, 9, 3, pal::Bolt.shade[3]);
  Ellipse(bmp, ox + BoltColumn, y, 5, 2, pal::Bolt.shade[4]);
}

}  // namespace

BITMAP *DrawBoltSheet() {
  BITMAP *sheet = NewPicture(BoltW * BoltFrames, BoltH);
  std::vector<Node> ch = Channel();
  // How far down each picture reaches, in nodes of the channel.
  const size_t reach[BoltFrames] = {ch.size() / 3, ch.size() * 2 / 3 + 1, ch.size()};
  for (int f = 0; f < BoltFrames; f++) {
    int ox = f * BoltW;
    CloudGlow(sheet, ox, f == 2 ? 22 : 10 + f * 4, f == 2 ? Real(0.9) : Real(0.5));
    for (size_t k = 0; k < sizeof forks / sizeof forks[0]; k++) {
      const Fork &fk = forks[k];
      if (fk.firstFrame > f || (size_t)fk.from >= reach[f]) continue;
      std::vector<Node> fp = ForkPath(ch, fk, 200 + (uint32_t)k);
      Stroke(sheet, ox, fp, f == 2 ? fp.size() : fp.size() / 2 + 1, f == 2 ? 2 : 1, 0, 0);
    }
    if (f == 0) Stroke(sheet, ox, ch, reach[f], 2, 0, 0);
    if (f == 1) Stroke(sheet, ox, ch, reach[f], 3, 0, 1);
    if (f == 2) {
      Stroke(sheet, ox, ch, reach[f], 6, 1, 1);
      Splash(sheet, ox);
    }
  }
  return sheet;
}
