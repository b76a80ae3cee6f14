// Veldrak, the old storm warden, raising his rod to the sky, and the nine
// stages of his fall. The statue is a set of stone pieces; each stage says
// where every piece lies, so the collapse is one consistent story: cracks,
// the rod snaps, the arm drops, the head falls, the body topples, rubble.
#include <vector>

#include "canvas.h"
#include "pictures.h"

namespace {

using namespace layout;

enum class Style { Round, Block };

struct Point {
  Real x, y;
};

struct Piece {
  std::vector<Point> outline;
  Style style;
  int bond;  // pieces with one bond shade as one form while they are whole
  std::vector<std::vector<Point>> carving;  // dark lines cut into the stone, local coordinates
};

enum PieceId {
  Base,
  Block,
  Cornice,
  Robe,
  Torso,
  Head,
  RodLow,
  RodTop,
  RaisedArm,
  Tablet,
  LowArm,
  PieceCount
};

// Where a piece lies in one stage: turned by angle (degrees) and put down with
// its middle at x = cx and its lowest point on row bottom; hidden when gone.
struct Place {
  bool shown = true;
  bool moved = false;
  Real angle = 0, cx = 0, bottom = 0;
  bool Moved() const { return moved; }
};

Place Fallen(Real angle, Real cx, Real bottom) { return {true, true, angle, cx, bottom}; }
Place Gone() { return {false, false, 0, 0, 0}; }

std::vector<Point> Arm(Point a, Point b, Point c, Real w) {
  // Shoulder a, elbow b, hand c, as one outline of width w.
  auto side = [&](Point p, Point q, Real s) {
    Real dx = q.x - p.x, dy = q.y - p.y, l = Hypot(dx, dy);
    return Point{-dy / l * s, dx / l * s};
  };
  Point n1 = side(a, b, w / 2), n2 = side(b, c, w / 2);
  return {{a.x + n1.x, a.y + n1.y}, {b.x + n1.x, b.y + n1.y}, {b.x + n2.x, b.y + n2.y},
          {c.x + n2.x, c.y + n2.y}, {c.x - n2.x, c.y - n2.y}, {b.x - n2.x, b.y - n2.y},
          {b.x - n1.x, b.y - n1.y}, {a.x - n1.x, a.y - n1.y}};
}

std::vector<Piece> Pieces() {
  std::vector<Piece> p(PieceCount);
  p[Base] = {
      {{14, 120}, {81, 120}, {81, 127}, {14, 127}}, Style::Block, 1, {{{14, 123}, {81, 123}}}};
  p[Block] = {{{19, 105}, {76, 105}, {76, 119}, {19, 119}},
              Style::Block,
              2,
              // The warden's sign, a bolt, carved in the plinth.
              {{{50, 107}, {45, 112}, {50, 112}, {45, 117}}}};
  p[Cornice] = {{{16, 100}, {79, 100}, {80, 104}, {15, 104}}, Style::Block, 3, {}};
  // The robe's hem and the body meet along a jagged line, where the statue
  // breaks in the later stages.
  p[Robe] = {
      {{36, 75},
       {40, 73},
       {44, 77},
       {49, 74},
       {54, 76},
       {58, 73},
       {61, 75},
       {63, 88},
       {66, 99},
       {30, 99},
       {33, 88}},
      Style::Round,
      4,
      {{{40, 80}, {38, 98}}, {{46, 80}, {45, 98}}, {{52, 80}, {53, 98}}, {{57, 79}, {60, 98}}}};
  p[Torso] = {{{39, 39},
               {57, 39},
               {61, 42},
               {62, 50},
               {61, 75},
               {58, 73},
               {54, 76},
               {49, 74},
               {44, 77},
               {40, 73},
               {36, 75},
               {34, 50},
               {35, 42}},
              Style::Round,
              4,
              {{{35, 58}, {61, 58}}, {{36, 60}, {60, 60}}, {{41, 62}, {40, 72}}}};
  p[Head] = {{{43, 27},
              {43, 23},
              {44, 19},
              {46, 23},
              {48, 18},
              {50, 23},
              {52, 19},
              {53, 23},
              {53, 27},
              {54, 31},
              {53, 35},
              {53, 39},
              {50, 45},
              {48, 47},
              {46, 45},
              {43, 39},
              {43, 35},
              {42, 31}},
             Style::Round,
             5,
             // Crown band, brows and eyes, the mouth, the beard's strands.
             {{{43, 26}, {53, 26}},
              {{45, 30}, {46, 30}},
              {{50, 30}, {51, 30}},
              {{47, 35}, {49, 35}},
              {{46, 38}, {47, 43}},
              {{50, 38}, {49, 43}}}};
  p[RodLow] = {{{27, 24}, {29, 24}, {29, 54}, {27, 54}}, Style::Round, 6, {}};
  p[RodTop] = {
      {{28, 1}, {31, 6}, {29, 9}, {29, 24}, {27, 24}, {27, 9}, {25, 6}}, Style::Round, 6, {}};
  p[RaisedArm] = {Arm({38, 44}, {31, 35}, {28, 24}, 6), Style::Round, 7, {}};
  p[Tablet] = {{{48, 55}, {58, 54}, {59, 69}, {49, 70}},
               Style::Block,
               8,
               {{{51, 58}, {56, 58}}, {{51, 61}, {56, 61}}, {{51, 64}, {55, 64}}}};
  p[LowArm] = {Arm({59, 44}, {63, 56}, {56, 62}, 5), Style::Round, 9, {}};
  return p;
}

Point Centre(const std::vector<Point> &pts) {
  Real x0 = 1000000, y0 = 1000000, x1 = -1000000, y1 = -1000000;
  for (const Point &q : pts) {
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  return {(x0 + x1) / 2, (y0 + y1) / 2};
}

Point Turn(Point q, Point centre, Real angle) {
  Real a = angle * Pi / 180.0, c = Cos(a), s = Sin(a);
  Real x = q.x - centre.x, y = q.y - centre.y;
  return {centre.x + x * c - y * s, centre.y + x * s + y * c};
}

// Moves a point of a piece with the given outline to where the piece lies.
Point Move(Point q, const std::vector<Point> &outline, const Place &at) {
  if (!at.moved) return q;
  Point c = Centre(outline);
  Real x0 = 1000000, x1 = -1000000, y1 = -1000000;
  for (const Point &o : outline) {
    Point t = Turn(o, c, at.angle);
    x0 = std::min(x0, t.x), x1 = std::max(x1, t.x), y1 = std::max(y1, t.y);
  }
  Point t = Turn(q, c, at.angle);
  return {t.x + at.cx - (x0 + x1) / 2, t.y + at.bottom - y1};
}

struct Crack {
  Real x, y, dir;
  int length;
  uint32_t seed;
};

struct Stage {
  Place place[PieceCount];
  std::vector<Crack> cracks;
  int rubble;  // loose chunks heaped on and around the plinth
  Real heap;   // height of the rubble mound on the cornice, 0 for none
  Real dust;   // how thick the dust cloud is
};

std::vector<Stage> Stages() {
  std::vector<Stage> st(StatueFrames);
  std::vector<Crack> cracks = {{50, 80, 1.7, 14, 1},  {24, 108, 0.6, 10, 2}, {44, 48, 1.2, 12, 3},
                               {70, 101, 2.2, 8, 4},  {38, 88, 1.4, 10, 5},  {58, 108, 1.9, 12, 6},
                               {46, 62, 0.4, 16, 7},  {30, 122, 0.2, 12, 8}, {64, 122, 2.8, 10, 9},
                               {20, 101, 0.9, 9, 10}, {74, 112, 2.4, 9, 11}};
  for (int s = 0; s < StatueFrames; s++) {
    Stage &g = st[s];
    int n = s == 0 ? 0 : s + 1;
    for (int i = 0; i < n && i < (int)cracks.size(); i++) g.cracks.push_back(cracks[i]);
    g.rubble = s < 2 ? 0 : (s - 1) * (s - 1) + 2;
    g.heap = 0;
    g.dust = 0;
  }
  // 3: the rod snaps above the hand and leans against the plinth.
  for (int s = 3; s < StatueFrames; s++) st[s].place[RodTop] = Fallen(-32, 10, 126);
  // 4: the raised arm breaks at the shoulder and drops onto the cornice; the
  // rest of the rod falls to the ground in front.
  for (int s = 4; s < StatueFrames; s++) {
    st[s].place[RaisedArm] = Fallen(100, 24, 99);
    st[s].place[RodLow] = Fallen(86, 26, 127);
  }
  st[4].dust = 0.3;
  // 5: the head falls and rolls to the foot of the plinth.
  for (int s = 5; s < StatueFrames; s++) st[s].place[Head] = Fallen(105, 76, 126);
  st[5].dust = 0.4;
  // 6: the body cracks through and leans over.
  st[6].place[Torso] = Fallen(14, 52, 78);
  st[6].place[Tablet] = Fallen(14, 55, 73);
  st[6].place[LowArm] = Fallen(14, 64, 66);
  st[6].dust = 0.5;
  // 7: the body has fallen onto the cornice; the arm and the tablet break off.
  for (int s = 7; s < StatueFrames; s++) {
    st[s].place[Torso] = Fallen(84, 66, 99);
    st[s].place[Tablet] = Fallen(60, 84, 126);
    st[s].place[LowArm] = Fallen(150, 40, 99);
  }
  st[7].dust = 0.8;
  // 8: the robe gives way; 9: only a heap of rubble is left on the plinth.
  st[8].place[Robe] = Gone();
  st[8].heap = 7;
  st[8].dust = 1.0;
  st[9].place[Robe] = Gone();
  st[9].place[Torso] = Gone();
  st[9].place[Tablet] = Gone();
  st[9].place[RaisedArm] = Gone();
  st[9].heap = 13;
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
          Real t = (Real(x - a) + 0.5) / (b - a + 1);
          level = t < 0.18 ? 4 : t < 0.45 ? 3 : t < 0.74 ? 2 : 1;
          if (b - a < 2) level = x == a ? 4 : 2;
          if (!same(x, y - 1)) level = std::min(4, level + 1);
          if (!same(x, y + 1) && !Id(x, y + 1)) level = std::max(1, level - 1);
        } else {
          level = 2;
          if (!same(x, y - 1) || !same(x, y - 2))
            level = 4;
          else if (!same(x - 1, y) || !same(x - 2, y))
            level = 3;
          else if (!same(x + 1, y))
            level = 1;
          else if (!same(x, y + 1))
            level = 2;
        }
        // Shade under and to the right of whatever stands in front.
        int front = std::max(std::max(Id(x - 1, y - 1), Id(x - 1, y)), Id(x, y - 1));
        if (front > id && Bond(front) != bond) level = std::min(level, 1);
        Px(bmp, ox + x, oy + y, r.shade[level]);
      }
  }

  // A dark line cut into one piece, with its lower lip catching the light.
  void Cut(BITMAP *bmp, int ox, int oy, int id, Point a, Point b) const {
    int n = Ceil(std::max(Abs(b.x - a.x), Abs(b.y - a.y))) + 1;
    for (int i = 0; i < n; i++) {
      Real t = n > 1 ? i / (Real)(n - 1) : 0;
      int x = Round(a.x + (b.x - a.x) * t), y = Round(a.y + (b.y - a.y) * t);
      if (Id(x, y) != id) continue;
      Px(bmp, ox + x, oy + y, pal::Stone.shade[0]);
    }
  }

  // Cracks wander across whatever stone they meet.
  void CrackLine(BITMAP *bmp, int ox, int oy, const Crack &c) const {
    Rng rng(c.seed);
    Real x = c.x, y = c.y, dir = c.dir;
    for (int i = 0; i < c.length; i++) {
      int px = Round(x), py = Round(y);
      if (Id(px, py)) {
        Px(bmp, ox + px, oy + py, pal::Stone.shade[0]);
        if (Id(px - 1, py + 1) && i % 2 == 0)
          Px(bmp, ox + px - 1, oy + py + 1, pal::Stone.shade[4]);
      }
      dir += (rng.Unit() - 0.5) * 1.2;
      x += Cos(dir);
      y += Sin(dir);
      if (i == c.length / 2 && c.length > 9) {
        Crack branch{x, y, dir + 0.9, c.length / 3, c.seed + 100};
        CrackLine(bmp, ox, oy, branch);
      }
    }
  }

 private:
  static std::vector<Real> Flat(const std::vector<Point> &pts) {
    std::vector<Real> xy;
    for (const Point &q : pts) xy.push_back(q.x), xy.push_back(q.y);
    return xy;
  }
  std::vector<int> ids_;
  std::vector<Style> styles_;
  std::vector<int> bonds_;
};

std::vector<Point> Chunk(Rng &rng, Real cx, Real cy, Real size) {
  std::vector<Point> pts;
  int n = rng.Range(4, 6);
  Real turn = rng.Unit() * 6.283;
  for (int i = 0; i < n; i++) {
    Real a = turn + i * Real(6.283) / n, r = size * (0.6 + 0.4 * rng.Unit());
    pts.push_back({cx + Cos(a) * r, cy + Sin(a) * r * 0.8});
  }
  return pts;
}

void Dust(BITMAP *bmp, int ox, int oy, Real amount, uint32_t seed) {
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
        Real edge = 1 - Sqrt(x * x + y * y * 2) / r;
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
  static const PieceId order[] = {Base,   Block,  Cornice, Robe,   Torso,    Head,
                                  Tablet, LowArm, RodLow,  RodTop, RaisedArm};
  // Fallen pieces are drawn after standing ones: they lie in front.
  for (int pass = 0; pass < 2; pass++)
    for (PieceId id : order) {
      const Place &at = st.place[id];
      if (!at.shown || at.Moved() != (pass == 1)) continue;
      const Piece &p = pieces[id];
      std::vector<Point> pts;
      for (const Point &q : p.outline) pts.push_back(Move(q, p.outline, at));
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
      Real u = rng.Unit() * 2 - 1;
      Real h = st.heap * (1 - u * u);
      Real x = 48 + u * 30, y = 98 - rng.Unit() * h;
      carver.Add(Chunk(rng, x, y, 2.5 + rng.Unit() * 2.5), Style::Block, 200 + i);
    }
  }
  for (int i = 0; i < st.rubble; i++) {
    bool left = rng.Chance(0.5);
    Real x = left ? rng.Range(7, 24) : rng.Range(72, 88);
    Real y = rng.Range(123, 125);
    if (i % 3 == 2) x = rng.Range(20, 76), y = 98 - rng.Unit() * 2;  // some settle on the cornice
    carver.Add(Chunk(rng, x, y, 1.5 + rng.Unit() * 2), Style::Block, 300 + i);
  }
  carver.Shade(bmp, ox, oy);
  for (int id = 0; id < PieceCount; id++) {
    if (!ids[id]) continue;
    const Place &at = st.place[id];
    const std::vector<Point> &outline = pieces[id].outline;
    for (const auto &cut : pieces[id].carving)
      for (size_t k = 0; k + 1 < cut.size(); k++)
        carver.Cut(bmp, ox, oy, ids[id], Move(cut[k], outline, at), Move(cut[k + 1], outline, at));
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
