#ifndef VELDRAK_ART_CANVAS_H
#define VELDRAK_ART_CANVAS_H

#include <allegro.h>

#include <cstdint>

#include "palette.h"
#include "real.h"

// Small drawing helpers on top of the library's primitives. Every bitmap here
// is a 32-bit memory bitmap.

// A fixed-seed generator, so every build draws the same pictures.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed * 2654435761u + 0x9e3779b9u) { Next(); }
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  int Range(int lo, int hi) { return lo + (int)(Next() % (uint32_t)(hi - lo + 1)); }  // inclusive
  Real Unit() { return Real::FromRaw((int64_t)(Next() >> 8) << 8); }  // [0, 1), 24 bits
  bool Chance(Real p) { return Unit() < p; }

 private:
  uint32_t s_;
};

int Col(Colour c);
int MaskColour();
Colour ColourAt(BITMAP *bmp, int x, int y);
bool IsMaskAt(BITMAP *bmp, int x, int y);  // outside the bitmap counts as mask
bool Same(Colour a, Colour b);

BITMAP *NewPicture(int w, int h);  // filled with the mask colour

// 4x4 ordered dither: true when a pixel at (x, y) should take the next band for
// a fraction t in [0, 1).
bool Dither(int x, int y, Real t);

void Px(BITMAP *bmp, int x, int y, Colour c);
void Fill(BITMAP *bmp, int x0, int y0, int x1, int y1, Colour c);  // inclusive corners
void Frame(BITMAP *bmp, int x0, int y0, int x1, int y1, Colour c);
void Line(BITMAP *bmp, int x0, int y0, int x1, int y1, Colour c);
void ThickLine(BITMAP *bmp, Real x0, Real y0, Real x1, Real y1, Real width, Colour c);
void Disc(BITMAP *bmp, int x, int y, int r, Colour c);
// A line of size x size squares: chunky limbs and handles for small sprites.
void Brush(BITMAP *bmp, Real x0, Real y0, Real x1, Real y1, int size, Colour c);
void Ellipse(BITMAP *bmp, int x, int y, int rx, int ry, Colour c);
void Poly(BITMAP *bmp, const Real *xy, int points, Colour c);

// Pixels of the mask colour that touch (8 ways) a figure pixel inside the
// rectangle become the outline colour: the dark rim every sprite has.
void Outline(BITMAP *bmp, int x0, int y0, int w, int h, Colour c);
// Same, but only where the figure pixel is one of the given colours' owner:
// touches 4 ways, for a softer rim.
void Outline4(BITMAP *bmp, int x0, int y0, int w, int h, Colour c);

// Replaces one colour by another inside a rectangle.
void Recolour(BITMAP *bmp, int x0, int y0, int w, int h, Colour from, Colour to);

// Text in the library's 8x8 font, each font pixel drawn as a scale x scale
// block. The fill runs from top to bottom colour; a rim and a drop shadow to
// the lower right keep it readable on any background.
struct TextStyle {
  int scale = 1;
  Colour top{0, 0, 0};
  Colour bottom{0, 0, 0};
  bool rim = false;
  Colour rimColour = pal::Ink;
  bool shadow = false;
  Colour shadowColour = pal::Ink;
};
int TextWidth(const char *text, int scale);
void Text(BITMAP *bmp, int x, int y, const char *text, const TextStyle &style);
void TextCentred(BITMAP *bmp, int cx, int y, const char *text, const TextStyle &style);

// A new bitmap with every pixel of src as a factor x factor block.
BITMAP *Enlarged(BITMAP *src, int factor);

// Lays src over dst at (x, y), skipping mask pixels; mirrored if flip.
void Stamp(BITMAP *dst, BITMAP *src, int x, int y, bool flip = false);

#endif
