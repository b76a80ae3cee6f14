// Veldrak, the old storm warden, raising his rod to the sky, and the nine
// stages of his fall. The statue is a set of stone pieces; each stage says
// where every piece lies, so the collapse is one consistent story: cracks,
// the rod snaps, the arm drops, the head falls, the body topples, rubble.
#include <cmath>
#include <vector>

#include "canvas.h"
#include "pictures.h"

namespace {

using namespace layout;

enum class Style { Round, Block };

struct Point {
  double x, y;
};

struct Piece {
  std::vector<Point> outline;
  Style style;
  int bond;  // pieces with one bond shade as one form while they are whole
  std::vector<std::vector<Point>> carving;  // dark lines cut into the stone, local coordinates
};

enum PieceId { Base, Block, Cornice, Robe, Torso, Head, RodLow, RodTop, RaisedArm, Tablet, LowArm, PieceCount };

// Where a piece lies in one stage: turned by angle (degrees, about its centre)
// and moved by (dx, dy); hidden when gone.
struct Place {
  bool shown = true;
  double angle = 0, dx = 0, dy = 0;
  bool Moved() const { return angle != 0 || dx != 0 || dy != 0; }
};

std::vector<Point> Arm(Point a, Point b, Point c, double w) {
  // Shoulder a, elbow b, hand c, as one outline of width w.
  auto side = [&](Point p, Point q, double s) {
    double dx = q.x - p.x, dy = q.y - p.y, l = std::hypot(dx, dy);
    return Point{-dy / l * s, dx / l * s};
  };
  Point n1 = side(a, b, w / 2), n2 = side(b, c, w / 2);
  return {{a.x + n1.x, a.y + n1.y}, {b.x + n1.x, b.y + n1.y}, {b.x + n2.x, b.y + n2.y}, {c.x + n2.x, c.y + n2.y},
          {c.x - n2.x, c.y - n2.y}, {b.x - n2.x, b.y - n2.y}, {b.x - n1.x, b.y - n1.y}, {a.x - n1.x, a.y - n1.y}};
}

std::vector<Piece> Pieces() {
  std::vector<Piece> p(PieceCount);
  p[Base] = {{{15, 119}, {80, 119}, {80, 127}, {15, 127}}, Style::Block, 1, {}};
  p[Block] = {{{19, 104}, {76, 104}, {76, 118}, {19, 118}},
              Style::Block,
              2,
              // A bolt carved in the plinth: the warden's sign.
              {{{50, 106}, {45, 111}, {50, 111}, {45, 116}}}};
  p[Cornice] = {{{17, 99}, {78, 99}, {79, 103}, {16, 103}}, Style::Block, 3, {}};
  // The robe's lower half and the body meet along a jagged line, where the
  // statue breaks in the later stages.
  p[Robe] = {{{35, 75}, {40, 73}, {44, 77}, {49, 74}, {54, 76}, {58, 73}, {61, 75}, {64, 98}, {32, 98}},
             Style::Round,
             4,
             {{{41, 78}, {40, 97}}, {{47, 79}, {47, 97}}, {{53, 78}, {55, 97}}}};
  p[Torso] = {{{38, 40}, {58, 40}, {61, 46}, {61, 75}, {58, 73}, {54, 76}, {49, 74}, {44, 77}, {40, 73}, {35, 75},
               {35, 46}},
              Style::Round,
              4,
              {{{36, 57}, {60, 57}}, {{45, 41}, {48, 50}, {51, 41}}}};
  p[Head] = {{{44, 18}, {45, 23}, {48, 16}, {51, 23}, {52, 18}, {54, 25}, {55, 31}, {53, 36}, {52, 44}, {48, 47},
              {44, 44}, {43, 36}, {41, 31}, {42, 25}},
             Style::Round,
             4,
             {{{45, 30}, {46, 30}}, {{50, 30}, {51, 30}}, {{46, 38}, {47, 43}}, {{50, 38}, {49, 43}}}};
  p[RodLow] = {{{27, 22}, {29, 22}, {29, 50}, {27, 50}}, Style::Round, 5, {}};
  p[RodTop] = {{{28, 0}, {31, 6}, {29, 8}, {29, 22}, {27, 22}, {27, 8}, {25, 6}}, Style::Round, 5, {}};
  p[RaisedArm] = {Arm({39, 45}, {31, 35}, {28, 22}, 6), Style::Round, 6, {}};
  p[Tablet] = {{{48, 56}, {58, 55}, {59, 69}, {49, 70}}, Style::Block, 7, {{{51, 59}, {56, 59}}, {{51, 62}, {56, 62}}, {{51, 65}, {55, 65}}}};
  p[LowArm] = {Arm({58, 45}, {62, 56}, {56, 63}, 5), Style::Round, 8, {}};
  return p;
}

Point Centre(const std::vector<Point> &pts) {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const Point &q : pts) {
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  return {(x0 + x1) / 2, (y0 + y1) / 2};
}

Point Move(Point q, Point centre, const Place &at) {
  double a = at.angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  double x = q.x - centre.x, y = q.y - centre.y;
  return {centre.x + x * c - y * s + at.dx, centre.y + x * s + y * c + at.dy};
}

struct Crack {
  double x, y, dir;
  int length;
  uint32_t seed;
};

struct Stage {
  Place place[PieceCount];
  std::vector<Crack> cracks;
  int rubble;     // loose chunks heaped on and around the plinth
  double heap;    // height of the rubble mound on the cornice, 0 for none
  double dust;    // how thick the dust cloud is
};

std::vector<Stage> Stages() {
  std::vector<Stage> st(StatueFrames);
  std::vector<Crack> cracks = {{50, 78, 1.7, 14, 1}, {22, 106, 0.6, 10, 2}, {44, 48, 1.2, 12, 3},
                               {70, 100, 2.2, 8, 4},  {38, 88, 1.4, 10, 5}, {58, 106, 1.9, 12, 6},
                               {46, 60, 0.4, 16, 7},  {30, 121, 0.2, 12, 8}, {64, 121, 2.8, 10, 9}};
  for (int s = 0; s < StatueFrames; s++) {
    Stage &g = st[s];
    int n = s <= 1 ? 2 * s : s + 3;
    for (int i = 0; i < n && i < (int)cracks.size(); i++) g.cracks.push_back(cracks[i]);
    g.rubble = s < 2 ? 0 : (s - 1) * (s - 1) + 2;
    g.heap = 0;
    g.dust = 0;
  }
  // 3: the rod snaps above the hand and leans against the plinth.
  for (int s = 3; s < StatueFrames; s++) st[s].place[RodTop] = {true, -35, -13, 107};
  // 4: the raised arm breaks at the shoulder and drops onto the cornice,
  // with the rest of the rod.
  for (int s = 4; s < StatueFrames; s++) {
    st[s].place[RaisedArm] = {true, 95, -11, 63};
    st[s].place[RodLow] = {true, 88, -5, 89};
  }
  st[4].dust = 0.3;
  // 5: the head falls and rolls to the foot of the plinth.
  for (int s = 5; s < StatueFrames; s++) st[s].place[Head] = {true, 110, 40, 90};
  st[5].dust = 0.4;
  // 6: the body cracks through and leans over.
  st[6].place[Torso] = {true, 14, 4, 3};
  st[6].place[Tablet] = {true, 14, 4, 5};
  st[6].place[LowArm] = {true, 14, 7, 4};
  st[6].dust = 0.5;
  // 7: the body has fallen onto the cornice; the arm and the tablet break off.
  for (int s = 7; s < StatueFrames; s++) {
    st[s].place[Torso] = {true, 84, 26, 41};
    st[s].place[Tablet] = {true, 60, 28, 58};
    st[s].place[LowArm] = {true, 150, 26, 64};
  }
  st[7].dust = 0.8;
  // 8: the robe splits; 9: a heap of rubble on a cracked plinth.
  st[8].place[Robe] = {true, -8, -1, 8};
  st[8].heap = 5;
  st[8].dust = 1.0;
  st[9].place[Robe] = {false};
  st[9].place[Tablet] = {false};
  st[9].place[LowArm] = {false};
  st[9].place[Torso] = {true, 90, 28, 45};
  st[9].heap = 11;
  st[9].dust = 0.35;
  return st;
}

class Carver {
 public:
  Carver() : ids_(StatueW * StatueH, 0) {}

  int Add(const std::vector<Point> &pts, Style style, int bond) {
    styles_.push_back(style);
    bonds_.push_back(bond);
    int id = (int)styles_.size();
    BITMAP *tmp = create_bitmap_ex(32, StatueW, StatueH);
    clear_to_color(tmp, 0);
    Poly(tmp, Flat(pts).data(), (int)pts.size(), Colour{0, 0, 255});
    for (int y = 0; y < StatueH; y++)
      for (int x = 0; x < StatueW; x++)
        if (getpixel(tmp, x, y)) ids_[y * StatueW + x] = id;
    destroy_bitmap(tmp);
    return id;
  }

  void Erase(const std::vector<Point> &pts) {
    BITMAP *tmp = create_bitmap_ex(32, StatueW, StatueH);
    clear_to_color(tmp, 0);
    Poly(tmp, Flat(pts).data(), (int)pts.size(), Colour{0, 0, 255});
    for (int y = 0; y < StatueH; y++)
      for (int x = 0; x < StatueW; x++)
        if (getpixel(tmp, x, y)) ids_[y * StatueW + x] = 0;
    destroy_bitmap(tmp);
  }

  int Id(int x, int y) const {
    if (x < 0 || y < 0 || x >= StatueW || y >= StatueH) return 0;
    return ids_[y * StatueW + x];
  }
  int Bond(int id) const { return id ? bonds_[id - 1] : 0; }

  // Light from the upper left: rounded forms are lit on their left, blocks on
  // their top and left faces; a piece in front throws shade on the one behind.
  void Shade(BITMAP *bmp, int ox, int oy) const {
    const Ramp &r = pal::Stone;
    for (int y = 0; y < StatueH; y++)
      for (int x = 0; x < StatueW; x++) {
        int id = Id(x, y);
        if (!id) continue;
        int bond = Bond(id);
        auto same = [&](int xx, int yy) { return Bond(Id(xx, yy)) == bond; };
        int level;
        if (styles_[id - 1] == Style::Round) {
          int a = x, b = x;
          while (same(a - 1, y)) a--;
          while (same(b + 1, y)) b++;
          double t = (x - a + 0.5) / (b - a + 1);
          level = t < 0.2 ? 4 : t < 0.52 ? 3 : t < 0.8 ? 2 : 1;
          if (b - a < 2) level = x == a ? 4 : 2;
          if (!same(x, y - 1)) level = std::min(4, level + 1);
          if (!same(x, y + 1) && !Id(x, y + 1)) level = std::max(1, level - 1);
        } else {
          level = 3;
          if (!same(x, y - 1) || !same(x, y - 2)) level = 4;
          else if (!same(x - 1, y)) level = 4;
          else if (!same(x + 1, y)) level = 1;
          else if (!same(x, y + 1)) level = 2;
        }
        int front = std::max(Id(x - 1, y - 1), Id(x - 1, y));
        if (front > id && Bond(front) != bond) level = std::min(level, 1);
        Px(bmp, ox + x, oy + y, r.shade[level]);
      }
  }

  // A dark line cut into one piece, with its lower lip catching the light.
  void Cut(BITMAP *bmp, int ox, int oy, int id, Point a, Point b) const {
    int n = (int)std::ceil(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y))) + 1;
    for (int i = 0; i < n; i++) {
      double t = n > 1 ? i / (double)(n - 1) : 0;
      int x = (int)std::lround(a.x + (b.x - a.x) * t), y = (int)std::lround(a.y + (b.y - a.y) * t);
      if (Id(x, y) != id) continue;
      Px(bmp, ox + x, oy + y, pal::Stone.shade[0]);
    }
  }

  // Cracks wander across whatever stone they meet.
  void CrackLine(BITMAP *bmp, int ox, int oy, const Crack &c) const {
    Rng rng(c.seed);
    double x = c.x, y = c.y, dir = c.dir;
    for (int i = 0; i < c.length; i++) {
      int px = (int)std::lround(x), py = (int)std::lround(y);
      if (Id(px, py)) {
        Px(bmp, ox + px, oy + py, pal::Stone.shade[0]);
        if (Id(px - 1, py + 1) && i % 2 == 0) Px(bmp, ox + px - 1, oy + py + 1, pal::Stone.shade[4]);
      }
      dir += (rng.Unit() - 0.5) * 1.2;
      x += std::cos(dir);
      y += std::sin(dir);
      if (i == c.length / 2 && c.length > 9) {
        Crack branch{x, y, dir + 0.9, c.length / 3, c.seed + 100};
        CrackLine(bmp, ox, oy, branch);
      }
    }
  }

 private:
  static std::vector<double> Flat(const std::vector<Point> &pts) {
    std::vector<double> xy;
    for (const Point &q : pts) xy.push_back(q.x), xy.push_back(q.y);
    return xy;
  }
  std::vector<int> ids_;
  std::vector<Style> styles_;
  std::vector<int> bonds_;
};

std::vector<Point> Chunk(Rng &rng, double cx, double cy, double size) {
  std::vector<Point> pts;
  int n = rng.Range(4, 6);
  double turn = rng.Unit() * 6.283;
  for (int i = 0; i < n; i++) {
    double a = turn + i * 6.283 / n, r = size * (0.6 + 0.4 * rng.Unit());
    pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r * 0.8});
  }
  return pts;
}

void Dust(BITMAP *bmp, int ox, int oy, double amount, uint32_t seed) {
  if (amount <= 0) return;
  Rng rng(seed);
  // Drifting to the right, as the wind takes it.
  int puffs = (int)(amount * 9);
  for (int i = 0; i < puffs; i++) {
    int cx = rng.Range(14, 84), cy = rng.Range(86, 112), r = rng.Range(4, 8);
    for (int y = -r; y <= r; y++)
      for (int x = -r; x <= r; x++) {
        if (x * x + y * y * 2 > r * r) continue;
        int px = cx + x, py = cy + y;
        if (px < 3 || px > StatueW - 4 || py < 4 || py > StatueH - 4) continue;
        double edge = 1.0 - std::sqrt(x * x + y * y * 2.0) / r;
        if (!Dither(px + seed, py, edge * amount * 0.9)) continue;
        bool stone = !IsMaskAt(bmp, ox + px, oy + py);
        if (stone && !Dither(px, py + 1, 0.5)) continue;
        Px(bmp, ox + px, oy + py, y < 0 ? pal::Smoke.shade[4] : pal::Smoke.shade[3]);
      }
  }
}

}  // namespace

void DrawStatueFrame(BITMAP *bmp, int ox, int oy, int stage) {
  static const std::vector<Piece> pieces = Pieces();
  static const std::vector<Stage> stages = Stages();
  const Stage &st = stages[stage];
  Carver carver;
  int ids[PieceCount] = {};
  static const PieceId order[] = {Base, Block, Cornice, Robe, Torso, Head, Tablet, LowArm, RodLow, RodTop, RaisedArm};
  // Fallen pieces are drawn after standing ones: they lie in front.
  for (int pass = 0; pass < 2; pass++)
    for (PieceId id : order) {
      const Place &at = st.place[id];
      if (!at.shown || at.Moved() != (pass == 1)) continue;
      const Piece &p = pieces[id];
      Point c = Centre(p.outline);
      std::vector<Point> pts;
      for (const Point &q : p.outline) pts.push_back(Move(q, c, at));
      ids[id] = carver.Add(pts, p.style, at.Moved() ? 100 + id : p.bond);
    }
  // Broken edges: the cornice loses a corner, later the plinth a chunk.
  if (stage >= 2) carver.Erase({{15, 98}, {23, 98}, {15, 104}});
  if (stage >= 7) carver.Erase({{72, 98}, {80, 98}, {80, 110}, {76, 108}});
  if (stage >= 9) carver.Erase({{15, 110}, {22, 113}, {15, 118}});
  Rng rng(1000 + stage);
  // The rubble heap on the cornice, then loose chunks spilling to the ground.
  if (st.heap > 0) {
    for (int i = 0; i < (int)(st.heap * 7); i++) {
      double u = rng.Unit() * 2 - 1;
      double h = st.heap * (1 - u * u);
      double x = 48 + u * 30, y = 98 - rng.Unit() * h;
      carver.Add(Chunk(rng, x, y, 2.5 + rng.Unit() * 2.5), Style::Block, 200 + i);
    }
  }
  for (int i = 0; i < st.rubble; i++) {
    bool left = rng.Chance(0.5);
    double x = left ? rng.Range(7, 24) : rng.Range(72, 88);
    double y = rng.Range(123, 125);
    if (i % 3 == 2) x = rng.Range(20, 76), y = 98 - rng.Unit() * 2;  // some settle on the cornice
    carver.Add(Chunk(rng, x, y, 1.5 + rng.Unit() * 2), Style::Block, 300 + i);
  }
  carver.Shade(bmp, ox, oy);
  for (int id = 0; id < PieceCount; id++) {
    if (!ids[id]) continue;
    const Place &at = st.place[id];
    Point c = Centre(pieces[id].outline);
    for (const auto &cut : pieces[id].carving)
      for (size_t k = 0; k + 1 < cut.size(); k++)
        carver.Cut(bmp, ox, oy, ids[id], Move(cut[k], c, at), Move(cut[k + 1], c, at));
  }
  for (const Crack &c : st.cracks) carver.CrackLine(bmp, ox, oy, c);
  Outline(bmp, ox, oy, StatueW, StatueH, pal::Ink);
  Dust(bmp, ox, oy, st.dust, 77 + stage);
}

BITMAP *DrawStatueSheet() {
  BITMAP *sheet = NewPicture(StatueW * StatueFrames, StatueH);
  for (int i = 0; i < StatueFrames; i++) DrawStatueFrame(sheet, i * StatueW, 0, i);
  return sheet;
}
