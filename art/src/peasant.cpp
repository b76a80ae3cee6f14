// The peasants: a villager in a red tunic with a sledgehammer, facing right.
// Every frame is a pose (a handful of joints) drawn by one routine, so the run,
// the swing and the shock all keep the same body.
#include <algorithm>

#include "canvas.h"
#include "pictures.h"

namespace {

using namespace layout;

struct P {
  Real x, y;
};

// Index 0 is the far side of the body, 1 the near side.
struct Pose {
  P head, neck, hip;
  P knee[2], foot[2];
  P elbow[2], hand[2];
  bool hammer = true;
  P hammerHead;   // centre of the hammer's head; the handle runs from the near hand
  Real tilt = 0;  // whole body turned about the feet, for the fall (degrees)
  P pivot{12, 31};
  Real lift = 0;  // extra height of the feet off the ground
};

enum class Look { Normal, Flash, Xray, XrayDark, Charred };

P Add(P a, Real len, Real angle) {  // angle from straight down, forward positive
  return {a.x + Sin(angle) * len, a.y + Cos(angle) * len};
}

P Turn(P q, const Pose &p) {
  if (p.tilt == 0) return q;
  Real a = p.tilt * Pi / 180, c = Cos(a), s = Sin(a);
  Real x = q.x - p.pivot.x, y = q.y - p.pivot.y;
  return {p.pivot.x + x * c - y * s, p.pivot.y + x * s + y * c};
}

Pose Turned(Pose p) {
  P *all[] = {&p.head,    &p.neck,     &p.hip,      &p.knee[0], &p.knee[1], &p.foot[0],
              &p.foot[1], &p.elbow[0], &p.elbow[1], &p.hand[0], &p.hand[1], &p.hammerHead};
  for (P *q : all) *q = Turn(*q, p);
  if (p.tilt != 0) {
    // A falling body rests on the ground and stays inside its frame.
    Real x0 = 1000000, x1 = -1000000, y1 = -1000000;
    for (P *q : all) {
      if (q == &p.hammerHead && !p.hammer) continue;
      x0 = std::min(x0, q->x), x1 = std::max(x1, q->x), y1 = std::max(y1, q->y);
    }
    Real dx = 15 - (x0 + x1) / 2, dy = 30 - y1;
    if (x0 + dx < 4) dx = 4 - x0;
    for (P *q : all) q->x += dx, q->y += dy;
  }
  return p;
}

struct Colours {
  Colour skin, skinShade, tunic, tunicShade, tunicLight, trousers, trousersShade, boots, hair,
      hairLight, eye;
  Colour outline;
};

Colours ColoursFor(Look look) {
  switch (look) {
    case Look::Flash:
      return {pal::Bolt.shade[4], pal::Bolt.shade[3], pal::Bolt.shade[4], pal::Bolt.shade[3],
              pal::Bolt.shade[4], pal::Bolt.shade[4], pal::Bolt.shade[3], pal::Bolt.shade[3],
              pal::Bolt.shade[4], pal::Bolt.shade[4], pal::Bolt.shade[2], pal::Bolt.shade[1]};
    case Look::Xray:
      return {pal::Bolt.shade[2], pal::Bolt.shade[1], pal::Bolt.shade[2], pal::Bolt.shade[1],
              pal::Bolt.shade[3], pal::Bolt.shade[2], pal::Bolt.shade[1], pal::Bolt.shade[1],
              pal::Bolt.shade[3], pal::Bolt.shade[4], pal::Bolt.shade[4], pal::Bolt.shade[0]};
    case Look::XrayDark:
      return {pal::Bolt.shade[0], pal::Soot.shade[1], pal::Bolt.shade[0], pal::Soot.shade[1],
              pal::Bolt.shade[1], pal::Bolt.shade[0], pal::Soot.shade[1], pal::Soot.shade[1],
              pal::Bolt.shade[2], pal::Bolt.shade[3], pal::Bolt.shade[4], pal::Bolt.shade[2]};
    case Look::Charred:
      return {pal::Soot.shade[2], pal::Soot.shade[1], pal::Soot.shade[2],  pal::Soot.shade[1],
              pal::Soot.shade[3], pal::Soot.shade[1], pal::Soot.shade[0],  pal::Soot.shade[0],
              pal::Soot.shade[3], pal::Soot.shade[4], pal::Stone.shade[4], pal::Ink};
    default:
      return {pal::Skin.shade[3],
              pal::Skin.shade[2],
              pal::Tunic.shade[2],
              pal::Tunic.shade[1],
              pal::Tunic.shade[3],
              pal::Cloth.shade[2],
              pal::Cloth.shade[1],
              pal::Wood.shade[0],
              pal::Hair.shade[2],
              pal::Hair.shade[3],
              pal::Ink,
              pal::Ink};
  }
}

void Hammer(BITMAP *bmp, int ox, int oy, const Pose &p, bool lit) {
  P h = p.hand[1], t = p.hammerHead;
  Real dx = t.x - h.x, dy = t.y - h.y, len = Hypot(dx, dy);
  Real ux = dx / len, uy = dy / len;
  // The handle runs a little past the hand, and on to the head.
  Brush(bmp, ox + h.x - ux * 2, oy + h.y - uy * 2, ox + t.x, oy + t.y, 1,
        lit ? pal::Bolt.shade[3] : pal::Wood.shade[3]);
  // Head across the handle: 6 long, 4 thick.
  Real nx = -uy, ny = ux;
  Real pts[8] = {ox + t.x + nx * 3 - ux * 1.5 + 0.5, oy + t.y + ny * 3 - uy * 1.5 + 0.5,
                 ox + t.x + nx * 3 + ux * 2 + 0.5,   oy + t.y + ny * 3 + uy * 2 + 0.5,
                 ox + t.x - nx * 3 + ux * 2 + 0.5,   oy + t.y - ny * 3 + uy * 2 + 0.5,
                 ox + t.x - nx * 3 - ux * 1.5 + 0.5, oy + t.y - ny * 3 - uy * 1.5 + 0.5};
  Poly(bmp, pts, 4, lit ? pal::Bolt.shade[4] : pal::Iron.shade[2]);
  if (!lit) {
    // Top face of the iron catches the light.
    Line(bmp, Round(ox + t.x + nx * 2.5 - ux * 1.2), Round(oy + t.y + ny * 2.5 - uy * 1.2),
         Round(ox + t.x - nx * 2.5 - ux * 1.2), Round(oy + t.y - ny * 2.5 - uy * 1.2),
         pal::Iron.shade[4]);
  }
}

void Leg(BITMAP *bmp, int ox, int oy, const Pose &p, int side, const Colours &c) {
  Colour cloth = side ? c.trousers : c.trousersShade;
  Brush(bmp, ox + p.hip.x - 1, oy + p.hip.y, ox + p.knee[side].x - 1, oy + p.knee[side].y, 2,
        cloth);
  Brush(bmp, ox + p.knee[side].x - 1, oy + p.knee[side].y, ox + p.foot[side].x - 1,
        oy + p.foot[side].y - 1, 2, cloth);
  // Boot: a little toe pointing forward along the ground.
  Real a = Atan2(p.foot[side].x - p.knee[side].x, p.foot[side].y - p.knee[side].y);
  P toe{p.foot[side].x + Cos(a) * 2.5, p.foot[side].y - Sin(a) * 2.5};
  Brush(bmp, ox + p.foot[side].x - 1, oy + p.foot[side].y - 1, ox + toe.x - 1, oy + toe.y - 1, 2,
        c.boots);
}

void ArmLimb(BITMAP *bmp, int ox, int oy, const Pose &p, int side, const Colours &c) {
  P shoulder{p.neck.x, p.neck.y + 1};
  Brush(bmp, ox + shoulder.x - 1, oy + shoulder.y, ox + p.elbow[side].x - 1, oy + p.elbow[side].y,
        2, side ? c.tunic : c.tunicShade);
  Brush(bmp, ox + p.elbow[side].x - 1, oy + p.elbow[side].y, ox + p.hand[side].x - 1,
        oy + p.hand[side].y, 2, side ? c.skin : c.skinShade);
}

void Body(BITMAP *bmp, int ox, int oy, const Pose &p, const Colours &c) {
  Real dx = p.neck.x - p.hip.x, dy = p.neck.y - p.hip.y, len = Hypot(dx, dy);
  Real nx = -dy / len, ny = dx / len;
  // Broad shoulders, a narrower waist and a tunic hem flaring over the hips.
  Real pts[10] = {ox + p.neck.x + nx * 3.2 + 0.5,
                  oy + p.neck.y + ny * 3.2 + 0.5,
                  ox + p.neck.x - nx * 3.2 + 0.5,
                  oy + p.neck.y - ny * 3.2 + 0.5,
                  ox + p.hip.x - nx * 3.4 + 0.5 + dx / len * -2,
                  oy + p.hip.y - ny * 3.4 + 0.5 + dy / len * -2,
                  ox + p.hip.x + 0.5 - dx / len * 2,
                  oy + p.hip.y + 0.5 - dy / len * 2,
                  ox + p.hip.x + nx * 3.4 + 0.5 + dx / len * -2,
                  oy + p.hip.y + ny * 3.4 + 0.5 + dy / len * -2};
  Poly(bmp, pts, 5, c.tunic);
  // Light on the shoulders.
  Brush(bmp, ox + p.neck.x - 2, oy + p.neck.y, ox + p.neck.x + 1, oy + p.neck.y, 1, c.tunicLight);
  // Belt.
  Brush(bmp, ox + p.hip.x - 3 + dx / len * 1.5, oy + p.hip.y - 1 + dy / len * 1.5,
        ox + p.hip.x + 2 + dx / len * 1.5, oy + p.hip.y - 1 + dy / len * 1.5, 1, c.tunicShade);
}

void HeadShape(BITMAP *bmp, int ox, int oy, const Pose &p, const Colours &c, Look look,
               Real facing) {
  int hx = Round(ox + p.head.x), hy = Round(oy + p.head.y);
  Disc(bmp, hx, hy, 3, c.skin);
  Px(bmp, hx + Round(3 * facing), hy + 1, c.skin);  // nose
  // Hair over the crown and the back of the head.
  Fill(bmp, hx - 3, hy - 3, hx + 2, hy - 2, c.hair);
  Fill(bmp, hx - 3, hy - 2, hx - 2, hy + 1, c.hair);
  Px(bmp, hx - 1, hy - 3, c.hairLight);
  Px(bmp, hx, hy - 3, c.hairLight);
  if (look == Look::Charred || look == Look::Flash) {
    // Hair standing on end.
    Px(bmp, hx - 2, hy - 4, c.hair);
    Px(bmp, hx, hy - 5, c.hair);
    Px(bmp, hx + 2, hy - 4, c.hair);
    Px(bmp, hx - 4, hy - 3, c.hair);
  }
  Px(bmp, hx + Round(1.6 * facing), hy, c.eye);
}

void Skeleton(BITMAP *bmp, int ox, int oy, const Pose &p) {
  Colour bone = pal::Bolt.shade[4];
  auto bonel = [&](P a, P b) { Brush(bmp, ox + a.x, oy + a.y, ox + b.x, oy + b.y, 1, bone); };
  bonel(p.neck, p.hip);
  for (int s = 0; s < 2; s++) {
    bonel(p.hip, p.knee[s]);
    bonel(p.knee[s], p.foot[s]);
    bonel({p.neck.x, p.neck.y + 1}, p.elbow[s]);
    bonel(p.elbow[s], p.hand[s]);
  }
  // Ribs.
  for (int r = 1; r <= 3; r++) {
    Real t = Real(r) / 4.5;
    P m{p.neck.x + (p.hip.x - p.neck.x) * t, p.neck.y + (p.hip.y - p.neck.y) * t};
    Brush(bmp, ox + m.x - 2, oy + m.y, ox + m.x + 2, oy + m.y, 1, bone);
  }
  // Skull with dark eye holes.
  int hx = Round(ox + p.head.x), hy = Round(oy + p.head.y);
  Disc(bmp, hx, hy, 2, bone);
  Px(bmp, hx + 1, hy, pal::Bolt.shade[0]);
  Px(bmp, hx - 1, hy, pal::Bolt.shade[0]);
  Px(bmp, hx, hy + 2, pal::Bolt.shade[0]);
}

void DrawPeasant(BITMAP *bmp, int ox, int oy, const Pose &pose, Look look) {
  Pose p = Turned(pose);
  Colours c = ColoursFor(look);
  BITMAP *fig = NewPicture(PeasantSize, PeasantSize);
  ArmLimb(fig, 0, 0, p, 0, c);
  Leg(fig, 0, 0, p, 0, c);
  Body(fig, 0, 0, p, c);
  Leg(fig, 0, 0, p, 1, c);
  HeadShape(fig, 0, 0, p, c, look, 1.0);
  if (p.hammer) Hammer(fig, 0, 0, p, look == Look::Flash);
  ArmLimb(fig, 0, 0, p, 1, c);
  if (look == Look::Xray || look == Look::XrayDark) Skeleton(fig, 0, 0, p);
  Outline(fig, 0, 0, PeasantSize, PeasantSize, c.outline);
  Stamp(bmp, fig, ox, oy);
  destroy_bitmap(fig);
}

// A standing body from a few numbers: where the hip is, how far the body leans
// and where the feet, elbows and hands go.
Pose Stand(P hip, Real lean, P farFoot, P nearFoot) {
  Pose p;
  p.hip = hip;
  p.neck = {hip.x + Sin(lean) * 7, hip.y - Cos(lean) * 7};
  p.head = {p.neck.x + Sin(lean) * 4 + 0.5, p.neck.y - Cos(lean) * 4};
  p.foot[0] = farFoot;
  p.foot[1] = nearFoot;
  for (int s = 0; s < 2; s++) {
    // Knees bend forward, halfway between hip and foot.
    P f = p.foot[s];
    p.knee[s] = {(hip.x + f.x) / 2 + 1.2, (hip.y + f.y) / 2};
  }
  return p;
}

void Sparks(BITMAP *bmp, int ox, int oy, uint32_t seed, int count, int x0, int y0, int x1, int y1) {
  Rng rng(seed);
  for (int i = 0; i < count; i++) {
    int x = rng.Range(x0, x1), y = rng.Range(y0, y1);
    int len = rng.Range(2, 4);
    int dx = rng.Chance(0.5) ? 1 : -1;
    for (int k = 0; k < len; k++) {
      Px(bmp, ox + x, oy + y, k == 0 ? pal::Bolt.shade[4] : pal::Bolt.shade[2]);
      x += (k % 2) ? dx : 0;
      y += (k % 2) ? 0 : 1;
      x += (k % 2) ? 0 : -dx;
    }
  }
}

void Smoke(BITMAP *bmp, int ox, int oy, uint32_t seed, int puffs, P from, Real rise) {
  Rng rng(seed);
  for (int i = 0; i < puffs; i++) {
    Real t = i / (Real)std::max(puffs - 1, 1);
    int x = Round(from.x + Sin(t * 5 + (int)seed) * 1.5 + t * 4);
    int y = Round(from.y - t * rise);
    int r = 1 + (int)(t * 2.2);
    for (int yy = -r; yy <= r; yy++)
      for (int xx = -r; xx <= r; xx++) {
        if (xx * xx + yy * yy > r * r + 1) continue;
        int px = x + xx, py = y + yy;
        if (px < 1 || py < 1 || px > PeasantSize - 2 || py > PeasantSize - 2) continue;
        // Older puffs higher up thin out.
        if (t > 0.6 && !Dither(px, py, 1.4 - t)) continue;
        Colour c = (xx < 0 && yy < 0) ? pal::Smoke.shade[4]
                   : yy > 0           ? pal::Smoke.shade[1]
                                      : pal::Smoke.shade[2];
        Px(bmp, ox + px, oy + py, c);
      }
  }
}

// Embers glowing in the soot.
void Embers(BITMAP *bmp, int ox, int oy, uint32_t seed, int count) {
  Rng rng(seed);
  int placed = 0;
  for (int tries = 0; tries < 400 && placed < count; tries++) {
    int x = rng.Range(2, PeasantSize - 3), y = rng.Range(2, PeasantSize - 3);
    if (!Same(ColourAt(bmp, ox + x, oy + y), pal::Soot.shade[2])) continue;
    Px(bmp, ox + x, oy + y, placed % 3 ? pal::Ember.shade[2] : pal::Ember.shade[4]);
    placed++;
  }
}

}  // namespace

BITMAP *DrawRunningSheet() {
  BITMAP *sheet = NewPicture(PeasantSize * RunFrames, PeasantSize);
  for (int i = 0; i < RunFrames; i++) {
    Real ph = 2 * Pi * i / RunFrames;
    Pose p;
    Real bob = Abs(Sin(ph)) > 0.55 ? -1 : 0;  // up in the stride's flight
    p.hip = {14, 20 + bob};
    Real lean = 0.28;
    p.neck = {p.hip.x + Sin(lean) * 7, p.hip.y - Cos(lean) * 7};
    p.head = {p.neck.x + 1.5, p.neck.y - 4};
    for (int s = 0; s < 2; s++) {
      Real leg = ph + (s == 1 ? 0 : Pi);
      Real thigh = 0.75 * Sin(leg);
      Real bend = 0.25 + 1.3 * std::max(Real(0), Cos(leg));  // knee tucks as the leg swings forward
      p.knee[s] = Add(p.hip, 5.5, thigh);
      p.foot[s] = Add(p.knee[s], 5.5, thigh - bend);
    }
    // The far arm pumps against the far leg; the near one carries the hammer
    // over the shoulder.
    Real arm = 0.9 * Sin(ph);
    P shoulder{p.neck.x, p.neck.y + 1};
    p.elbow[0] = Add(shoulder, 4, arm);
    p.hand[0] = Add(p.elbow[0], 3.5, arm + 1.6);
    p.elbow[1] = {shoulder.x + 1, shoulder.y + 4};
    p.hand[1] = {shoulder.x + 4, shoulder.y + 1 + 0.4 * Cos(2 * ph)};
    p.hammerHead = {p.hand[1].x - 8, p.hand[1].y - 8};
    DrawPeasant(sheet, i * PeasantSize, 0, p, Look::Normal);
  }
  return sheet;
}

BITMAP *DrawAttackSheet() {
  BITMAP *sheet = NewPicture(PeasantSize * AttackFrames, PeasantSize);
  // 0: wound up, hammer high behind the head, waiting for the blow.
  Pose up = Stand({12, 21}, -0.22, {6, 31}, {18, 31});
  up.elbow[0] = up.elbow[1] = {up.neck.x + 2, up.neck.y - 4};
  up.hand[0] = up.hand[1] = {up.neck.x + 1, up.neck.y - 9};
  up.hammerHead = {up.hand[1].x - 6, up.hand[1].y - 3};
  DrawPeasant(sheet, 0, 0, up, Look::Normal);
  // 1: coming over the top.
  Pose mid = Stand({13, 21}, 0.15, {6, 31}, {18, 31});
  mid.elbow[0] = mid.elbow[1] = {mid.neck.x + 3, mid.neck.y - 3};
  mid.hand[0] = mid.hand[1] = {mid.neck.x + 6, mid.neck.y - 5};
  mid.hammerHead = {mid.hand[1].x + 6, mid.hand[1].y - 5};
  DrawPeasant(sheet, PeasantSize, 0, mid, Look::Normal);
  // 2: the blow lands on the plinth, bent over it; chips fly.
  Pose hit = Stand({13, 22}, 0.55, {5, 31}, {18, 31});
  hit.elbow[0] = hit.elbow[1] = {hit.neck.x + 3, hit.neck.y + 3};
  hit.hand[0] = hit.hand[1] = {hit.neck.x + 6, hit.neck.y + 5};
  hit.hammerHead = {27, 24};
  DrawPeasant(sheet, 2 * PeasantSize, 0, hit, Look::Normal);
  int ox = 2 * PeasantSize;
  // Sparks and stone chips where iron meets stone.
  Px(sheet, ox + 30, 19, pal::Gold.shade[4]);
  Px(sheet, ox + 29, 18, pal::Gold.shade[3]);
  Px(sheet, ox + 30, 28, pal::Gold.shade[4]);
  Px(sheet, ox + 29, 29, pal::Gold.shade[3]);
  Px(sheet, ox + 26, 17, pal::Stone.shade[4]);
  Px(sheet, ox + 24, 18, pal::Stone.shade[3]);
  Px(sheet, ox + 30, 16, pal::Stone.shade[3]);
  return sheet;
}

BITMAP *DrawShockedSheet() {
  BITMAP *sheet = NewPicture(PeasantSize * ShockFrames, PeasantSize);
  // Struck stiff: arms flung up, legs apart.
  Pose stiff = Stand({14, 21}, -0.05, {9, 31}, {19, 31});
  stiff.elbow[0] = {stiff.neck.x - 4, stiff.neck.y - 2};
  stiff.hand[0] = {stiff.neck.x - 6, stiff.neck.y - 7};
  stiff.elbow[1] = {stiff.neck.x + 4, stiff.neck.y - 2};
  stiff.hand[1] = {stiff.neck.x + 6, stiff.neck.y - 7};
  stiff.hammer = false;
  stiff.knee[0] = {10.5, 26};
  stiff.knee[1] = {17.5, 26};

  // 0: the flash.
  DrawPeasant(sheet, 0, 0, stiff, Look::Flash);
  Sparks(sheet, 0, 0, 1, 6, 2, 2, 28, 28);
  // 1 and 2: the bones show through, flickering.
  DrawPeasant(sheet, PeasantSize, 0, stiff, Look::Xray);
  Sparks(sheet, PeasantSize, 0, 2, 4, 2, 2, 28, 28);
  Pose jolt = stiff;
  jolt.hand[0].y += 2;
  jolt.hand[1].y -= 1;
  jolt.head.x += 1;
  DrawPeasant(sheet, 2 * PeasantSize, 0, jolt, Look::XrayDark);
  Sparks(sheet, 2 * PeasantSize, 0, 3, 5, 2, 2, 28, 28);
  // 3: charred, smoking, still upright.
  DrawPeasant(sheet, 3 * PeasantSize, 0, stiff, Look::Charred);
  Embers(sheet, 3 * PeasantSize, 0, 8, 6);
  Smoke(sheet, 3 * PeasantSize, 0, 4, 5, {stiff.head.x, stiff.head.y - 4}, 8);
  // 4: the knees give.
  Pose sag = Stand({13, 24}, -0.15, {9, 31}, {19, 31});
  sag.knee[0] = {11.5, 28};
  sag.knee[1] = {17.5, 27};
  sag.elbow[0] = {sag.neck.x - 2, sag.neck.y + 4};
  sag.hand[0] = {sag.neck.x - 3, sag.neck.y + 8};
  sag.elbow[1] = {sag.neck.x + 2, sag.neck.y + 4};
  sag.hand[1] = {sag.neck.x + 2, sag.neck.y + 8};
  sag.hammer = false;
  DrawPeasant(sheet, 4 * PeasantSize, 0, sag, Look::Charred);
  Embers(sheet, 4 * PeasantSize, 0, 9, 4);
  Smoke(sheet, 4 * PeasantSize, 0, 5, 6, {sag.head.x + 1, sag.head.y - 3}, 10);
  // 5: toppling backwards, away from the statue.
  Pose fall = sag;
  fall.tilt = -50;
  fall.pivot = {14, 31};
  DrawPeasant(sheet, 5 * PeasantSize, 0, fall, Look::Charred);
  Embers(sheet, 5 * PeasantSize, 0, 10, 3);
  Smoke(sheet, 5 * PeasantSize, 0, 6, 6, {10, 14}, 11);
  // 6: flat on the ground, a last wisp of smoke.
  Pose down = Stand({14, 21}, 0, {13, 31}, {15, 31});
  down.knee[0] = {13.5, 26};
  down.knee[1] = {15, 26};
  down.elbow[0] = {down.neck.x - 3, down.neck.y - 2};
  down.hand[0] = {down.neck.x - 4, down.neck.y - 6};
  down.elbow[1] = {down.neck.x + 2, down.neck.y + 4};
  down.hand[1] = {down.neck.x + 3, down.neck.y + 8};
  down.hammer = false;
  down.tilt = -90;
  DrawPeasant(sheet, 6 * PeasantSize, 0, down, Look::Charred);
  Embers(sheet, 6 * PeasantSize, 0, 11, 2);
  Smoke(sheet, 6 * PeasantSize, 0, 7, 7, {14, 24}, 14);
  return sheet;
}
