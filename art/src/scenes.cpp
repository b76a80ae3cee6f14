/*
 * Cuts single frames out of the picture sheets and layers them over a copy of the background,
 * later draws covering earlier ones. Pictures are picked by fixed index and only read; each
 * returned bitmap is new and the caller must destroy it.
 */
#include "scenes.h"

#include <initializer_list>

#include "canvas.h"
#include "pictures.h"

using namespace layout;

BITMAP *SheetFrame(BITMAP *sheet, int frames, int i) {
  // The width must divide evenly by the frame count: the statue sheet gives 960 / 10 = 96.
  int w = sheet->w / frames;
  BITMAP *f = create_bitmap_ex(32, w, sheet->h);
  blit(sheet, f, i * w, 0, 0, 0, w, sheet->h);
  return f;
}

BITMAP *ComposeScreen(BITMAP *bg, BITMAP *over) {
  BITMAP *out = create_bitmap_ex(32, ScreenW, ScreenH);
  // A plain copy fills every pixel, which matters because a new bitmap starts uncleared.
  blit(bg, out, 0, 0, 0, 0, ScreenW, ScreenH);
  if (over) draw_sprite(out, over, 0, 0);
  return out;
}

BITMAP *PlayScene(BITMAP *const *p) {
  // The bolt comes down where the pointer is, as in the game.
  const int pointerX = 216;
  BITMAP *out = ComposeScreen(p[0], nullptr);
  BITMAP *statue = SheetFrame(p[9], StatueFrames, 0);
  draw_sprite(out, statue, StatueX, StatueY);
  BITMAP *bolt = SheetFrame(p[1], BoltFrames, 2);
  // Column 100 of the frame lands on the pointer, so its left edge is 216 - 100 = 116.
  draw_sprite(out, bolt, pointerX - BoltColumn, 0);
  BITMAP *hit = SheetFrame(p[4], AttackFrames, 2), *ready = SheetFrame(p[4], AttackFrames, 0);
  draw_sprite(out, hit, LeftStopX, PeasantY);
  draw_sprite_h_flip(out, ready, RightStopX, PeasantY);
  BITMAP *run3 = SheetFrame(p[5], RunFrames, 3), *run9 = SheetFrame(p[5], RunFrames, 9);
  draw_sprite(out, run3, 120, PeasantY);
  draw_sprite_h_flip(out, run9, 600, PeasantY);
  draw_sprite_h_flip(out, run3, 690, PeasantY);
  BITMAP *shock = SheetFrame(p[6], ShockFrames, 1), *fallen = SheetFrame(p[6], ShockFrames, 6);
  draw_sprite(out, shock, 200, PeasantY);
  draw_sprite_h_flip(out, fallen, 520, PeasantY);
  draw_sprite(out, p[10], 0, 0);
  // Numbers go on after the bar, whose plaques would otherwise cover them.
  textprintf_ex(out, font, ScoreX, ScoreY, makecol32(0, 0, 0), Col(pal::TextBackground), "%i",
                1234);
  textprintf_ex(out, font, HealthX, HealthY, makecol32(0, 0, 0), Col(pal::TextBackground), "%i",
                100);
  draw_sprite(out, p[3], pointerX, 180);
  for (BITMAP *b : {statue, bolt, hit, ready, run3, run9, shock, fallen}) destroy_bitmap(b);
  return out;
}
