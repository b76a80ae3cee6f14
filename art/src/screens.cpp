// The menu screens, the status bar and the pointer: stone buttons, parchment
// panels and the golden title, all laid over the valley.
#include <algorithm>
#include <initializer_list>

#include "canvas.h"
#include "pictures.h"

namespace {

using namespace layout;

TextStyle TitleStyle(int scale) {
  TextStyle s;
  s.scale = scale;
  s.top = pal::Gold.shade[4];
  s.bottom = pal::Gold.shade[1];
  s.rim = true;
  s.shadow = true;
  return s;
}

// Engraved letters: dark, with a lit lip on the lower right.
TextStyle Engraved(int scale) {
  TextStyle s;
  s.scale = scale;
  s.top = s.bottom = pal::Ink;
  s.shadow = true;
  s.shadowColour = pal::Stone.shade[4];
  return s;
}

TextStyle Inked(Colour c) {
  TextStyle s;
  s.top = s.bottom = c;
  return s;
}

TextStyle Caption() {
  TextStyle s;
  s.top = s.bottom = pal::TextBackground;
  s.rim = true;
  return s;
}

// A small bolt, for ornament.
void Glyph(BITMAP *bmp, int x, int y, int size, Colour fill) {
  // Twelfths of size, each divided once, so a half stays exactly a half.
  auto k = [&](int twelfths) { return Real(twelfths * size) / 12; };
  Real pts[] = {x + k(6),  y + k(0), x + k(1), y + k(7), x + k(5), y + k(7), x + k(3),
                y + k(12), x + k(9), y + k(4), x + k(5), y + k(4), x + k(8), y + k(0)};
  Poly(bmp, pts, 7, fill);
}

void Title(BITMAP *bmp, int y, int scale) {
  const char *name = "Veldrak";
  int w = TextWidth(name, scale);
  TextCentred(bmp, ScreenW / 2, y, name, TitleStyle(scale));
  // Bolts either side of the name.
  int gs = 8 * scale;
  int gx0 = ScreenW / 2 - w / 2 - gs - scale * 2, gx1 = ScreenW / 2 + w / 2 + scale * 2;
  BITMAP *g = NewPicture(gs + 4, gs + 4);
  Glyph(g, 2, 2, gs - 1, pal::Bolt.shade[3]);
  Outline(g, 0, 0, gs + 4, gs + 4, pal::Ink);
  Stamp(bmp, g, gx0, y - 1);
  Stamp(bmp, g, gx1, y - 1);
  destroy_bitmap(g);
}

// A carved stone plate filling the button's whole rectangle.
void Button(BITMAP *bmp, int x, int y, const char *label) {
  const Ramp &s = pal::Stone;
  int x1 = x + ButtonW - 1, y1 = y + ButtonH - 1;
  Fill(bmp, x, y, x1, y1, pal::Ink);
  for (int yy = y + 1; yy < y1; yy++)
    for (int xx = x + 1; xx < x1; xx++) {
      Real t = Real(yy - y) / ButtonH;
      Px(bmp, xx, yy, Dither(xx, yy, t * 0.8) ? s.shade[2] : s.shade[3]);
    }
  // Bevel: lit top and left, shaded bottom and right.
  Fill(bmp, x + 1, y + 1, x1 - 1, y + 2, s.shade[4]);
  Fill(bmp, x + 1, y + 1, x + 2, y1 - 1, s.shade[4]);
  Fill(bmp, x + 1, y1 - 2, x1 - 1, y1 - 1, s.shade[1]);
  Fill(bmp, x1 - 2, y + 2, x1 - 1, y1 - 1, s.shade[1]);
  // Cut corners and two studs.
  Px(bmp, x + 1, y + 1, pal::Ink);
  Px(bmp, x1 - 1, y + 1, pal::Ink);
  Px(bmp, x + 1, y1 - 1, pal::Ink);
  Px(bmp, x1 - 1, y1 - 1, pal::Ink);
  for (int sx : {x + 8, x1 - 10}) {
    Fill(bmp, sx, y + 14, sx + 2, y + 16, pal::Gold.shade[2]);
    Px(bmp, sx, y + 14, pal::Gold.shade[4]);
    Px(bmp, sx + 2, y + 16, pal::Gold.shade[0]);
  }
  TextCentred(bmp, x + ButtonW / 2, y + 8, label, Engraved(2));
}

// A parchment sheet; its middle is exactly the colour the game prints numbers
// on, and only the edges are aged.
void Parchment(BITMAP *bmp, int x0, int y0, int x1, int y1) {
  Fill(bmp, x0, y0, x1, y1, pal::TextBackground);
  Rng rng(x0 * 31 + y0);
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      int edge = std::min(std::min(x - x0, x1 - x), std::min(y - y0, y1 - y));
      if (edge < 2)
        Px(bmp, x, y, pal::ParchmentDeep);
      else if (edge < 5 && Dither(x, y, Real(0.6) - edge * Real(0.1)))
        Px(bmp, x, y, pal::ParchmentShade);
    }
  // Rolled ends top and bottom.
  for (int y : {y0 - 3, y1 - 1}) {
    Fill(bmp, x0 - 4, y, x1 + 4, y + 4, pal::ParchmentShade);
    Fill(bmp, x0 - 4, y, x1 + 4, y, pal::TextBackground);
    Fill(bmp, x0 - 4, y + 4, x1 + 4, y + 4, pal::ParchmentDeep);
    Fill(bmp, x0 - 6, y + 1, x0 - 5, y + 3, pal::Wood.shade[2]);
    Fill(bmp, x1 + 5, y + 1, x1 + 6, y + 3, pal::Wood.shade[1]);
  }
  Outline(bmp, x0 - 8, y0 - 5, x1 - x0 + 17, y1 - y0 + 11, pal::Ink);
}

// An inset on the parchment where the game prints a number.
void NumberCell(BITMAP *bmp, int x, int y, int w) {
  Frame(bmp, x - 5, y - 4, x + w + 4, y + 11, pal::InkFaint);
  Frame(bmp, x - 4, y - 3, x + w + 3, y + 10, pal::ParchmentShade);
  Fill(bmp, x - 3, y - 2, x + w + 2, y + 9, pal::TextBackground);
}

// A stone plaque for the status bar, with a parchment window for its number.
void Plaque(BITMAP *bmp, int x0, int y0, int x1, int y1, const char *label, int numberX,
            int numberY) {
  const Ramp &s = pal::Stone;
  Fill(bmp, x0, y0, x1, y1, s.shade[2]);
  Fill(bmp, x0, y0, x1, y0 + 1, s.shade[4]);
  Fill(bmp, x0, y0, x0 + 1, y1, s.shade[3]);
  Fill(bmp, x0, y1 - 1, x1, y1, s.shade[1]);
  Fill(bmp, x1 - 1, y0 + 1, x1, y1, s.shade[1]);
  for (int y = y0 + 2; y < y1 - 1; y++)
    for (int x = x0 + 2; x < x1 - 1; x++)
      if (Dither(x, y, 0.12 + 0.25 * Real(y - y0) / (y1 - y0))) Px(bmp, x, y, s.shade[1]);
  TextCentred(bmp, (x0 + x1) / 2 + 1, y0 + 6, label, Engraved(2));
  int w = 46;
  Fill(bmp, numberX - 5, numberY - 4, numberX + w, numberY + 11, pal::Ink);
  Fill(bmp, numberX - 4, numberY - 3, numberX + w - 1, numberY + 10, pal::TextBackground);
  Fill(bmp, numberX - 4, numberY + 10, numberX + w - 1, numberY + 10, pal::ParchmentShade);
  Outline(bmp, x0 - 1, y0 - 1, x1 - x0 + 3, y1 - y0 + 3, pal::Ink);
}

BITMAP *NewOverlay() { return NewPicture(ScreenW, ScreenH); }

}  // namespace

BITMAP *DrawMainMenu() {
  BITMAP *bmp = NewOverlay();
  Title(bmp, 22, 7);
  TextCentred(bmp, ScreenW / 2, 88, "Warden of the Storm", Caption());
  Button(bmp, StartX, StartY, "Start");
  Button(bmp, QuitX, QuitY, "Quit");
  TextCentred(bmp, ScreenW / 2, 300, "Guard the statue: click to call down lightning", Caption());
  return bmp;
}

BITMAP *DrawPrologue() {
  BITMAP *bmp = NewOverlay();
  Title(bmp, 6, 3);
  int x0 = 150, x1 = 649, y0 = 38, y1 = 180;
  Parchment(bmp, x0, y0, x1, y1);
  static const char *const story[] = {
      "Three summers now, and not a drop of rain.",
      "The villagers blame Veldrak, the old storm warden",
      "whose statue keeps watch at the crossroads: they say",
      "his stone hoards the clouds. Tonight they come with",
      "hammers to break him and set the rain free.",
      "",
      "But the warden still answers the sky.",
  };
  int y = y0 + 10;
  for (const char *line : story) {
    TextCentred(bmp, ScreenW / 2, y, line, Inked(pal::InkText));
    y += 13;
  }
  TextCentred(bmp, ScreenW / 2, y, "Click on a peasant to strike it with lightning.",
              Inked(pal::Tunic.shade[1]));
  TextCentred(bmp, ScreenW / 2, y + 13, "Hold them off for as long as the statue stands!",
              Inked(pal::Tunic.shade[1]));
  Button(bmp, ContinueX, ContinueY, "Continue");
  return bmp;
}

BITMAP *DrawScoreScreen() {
  BITMAP *bmp = NewOverlay();
  Title(bmp, 14, 5);
  int x0 = 250, x1 = 549, y0 = 80, y1 = 180;
  Parchment(bmp, x0, y0, x1, y1);
  TextCentred(bmp, ScreenW / 2, y0 + 12, "The siege is over.", Inked(pal::InkFaint));
  TextStyle label = Inked(pal::InkText);
  label.scale = 2;
  TextCentred(bmp, ScreenW / 2, y0 + 32, "Peasants shocked", label);
  NumberCell(bmp, FinalScoreX, FinalScoreY, 40);
  Button(bmp, ContinueX, ContinueY, "Continue");
  return bmp;
}

BITMAP *DrawStatusBar() {
  // Only as tall as its plaques: the game draws it masked on every play frame,
  // and the library's masked draw costs every pixel, transparent or not.
  BITMAP *bmp = NewPicture(ScreenW, 56);
  Plaque(bmp, 6, 4, 104, 54, "Score", ScoreX, ScoreY);
  Plaque(bmp, 686, 4, 794, 54, "Statue", HealthX, HealthY);
  // Little signs before the numbers: a bolt for the score, a bust for health.
  BITMAP *g = NewPicture(16, 16);
  Glyph(g, 2, 1, 13, pal::Bolt.shade[3]);
  Outline(g, 0, 0, 16, 16, pal::Ink);
  Stamp(bmp, g, 22, 32);
  clear_to_color(g, bitmap_mask_color(g));
  Fill(g, 4, 11, 11, 13, pal::Stone.shade[3]);
  Fill(g, 5, 6, 10, 10, pal::Stone.shade[3]);
  Disc(g, 7, 4, 2, pal::Stone.shade[4]);
  Fill(g, 9, 6, 10, 13, pal::Stone.shade[2]);
  Outline(g, 0, 0, 16, 16, pal::Ink);
  Stamp(bmp, g, 703, 32);
  destroy_bitmap(g);
  return bmp;
}

BITMAP *DrawPointer() {
  // The tip is the top-left pixel: the library uses it as the hot spot.
  BITMAP *bmp = NewPicture(16, 16);
  Real arrow[] = {1, 1, 1, 12, 4, 9, 7, 14, 9, 13, 6, 8, 10, 8};
  Poly(bmp, arrow, 7, pal::Bolt.shade[3]);
  Line(bmp, 1, 1, 1, 11, pal::Bolt.shade[4]);
  Line(bmp, 2, 2, 2, 9, pal::Bolt.shade[4]);
  Line(bmp, 5, 9, 7, 13, pal::Bolt.shade[2]);
  Outline(bmp, 0, 0, 16, 16, pal::Ink);
  return bmp;
}
