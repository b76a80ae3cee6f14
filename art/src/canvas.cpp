/*
 * Draws shapes, outlines and scaled text into 32-bit Allegro bitmaps, where one reserved mask
 * colour means transparent. Colour values are packed by Col just before they reach a library
 * primitive, and fractional coordinates are rounded to whole pixels here. NewPicture starts a
 * bitmap as all mask; the outline, recolour and text code later asks IsMaskAt which pixels have
 * been drawn. An outline therefore has to come after the figure it surrounds.
 */
#include "canvas.h"

#include <algorithm>
#include <cstring>
#include <vector>

int Col(Colour c) { return makecol32(c.r, c.g, c.b); }

// Has to match what bitmap_mask_color gives for a 32-bit bitmap, because NewPicture and IsMaskAt
// ask the library instead of calling this.
int MaskColour() { return makecol32(255, 0, 255); }

Colour ColourAt(BITMAP *bmp, int x, int y) {
  int p = getpixel(bmp, x, y);
  return Colour{getr32(p), getg32(p), getb32(p)};
}

bool IsMaskAt(BITMAP *bmp, int x, int y) {
  // Tested first because getpixel returns -1 outside the bitmap, which is not the mask colour and
  // would pass for a drawn pixel.
  if (x < 0 || y < 0 || x >= bmp->w || y >= bmp->h) return true;
  return getpixel(bmp, x, y) == (int)bitmap_mask_color(bmp);
}

bool Same(Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The caller owns the bitmap and frees it with destroy_bitmap.
BITMAP *NewPicture(int w, int h) {
  BITMAP *bmp = create_bitmap_ex(32, w, h);
  clear_to_color(bmp, bitmap_mask_color(bmp));
  return bmp;
}

bool Dither(int x, int y, Real t) {
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The half keeps t = 0 from setting any pixel. At t = 0.25 the left side is 4, so the cells
  // holding 0 to 3 pass: 4 pixels in 16.
  return t * 16 > bayer[y & 3][x & 3] + Real(0.5);
}

void Px(BITMAP *bmp, int x, int y, Colour c) { putpixel(bmp, x, y, Col(c)); }

void Fill(BITMAP *bmp, int x0, int y0, int x1, int y1, Colour c) {
  rectfill(bmp, x0, y0, x1, y1, Col(c));
}

void Frame(BITMAP *bmp, int x0, int y0, int x1, int y1, Colour c) {
  rect(bmp, x0, y0, x1, y1, Col(c));
}

void Line(BITMAP *bmp, int x0, int y0, int x1, int y1, Colour c) {
  line(bmp, x0, y0, x1, y1, Col(c));
}

void ThickLine(BITMAP *bmp, Real x0, Real y0, Real x1, Real y1, Real width, Colour c) {
  Real len = Hypot(x1 - x0, y1 - y0);
  // Very short segments leave here too, before the division by len below.
  if (width <= 1 || len < 0.5) {
    line(bmp, Round(x0), Round(y0), Round(x1), Round(y1), Col(c));
    if (width > 1) Disc(bmp, Round(x0), Round(y0), (int)(width / 2), c);
    return;
  }
  // A quad along the segment, with pixel centres at +0.5.
  Real nx = -(y1 - y0) / len * width / 2, ny = (x1 - x0) / len * width / 2;
  // From (0, 0) to (10, 0) with width 4, nx is 0 and ny is 2, giving corners (0, 2), (10, 2), (10,
  // -2) and (0, -2).
  int pts[8] = {Floor(x0 + nx + 0.5), Floor(y0 + ny + 0.5), Floor(x1 + nx + 0.5),
                Floor(y1 + ny + 0.5), Floor(x1 - nx + 0.5), Floor(y1 - ny + 0.5),
                Floor(x0 - nx + 0.5), Floor(y0 - ny + 0.5)};
  polygon(bmp, 4, pts, Col(c));
}

void Brush(BITMAP *bmp, Real x0, Real y0, Real x1, Real y1, int size, Colour c) {
  // Enough stamps that neighbours lie at most one pixel apart on either axis, so even size 1
  // leaves no gap. Each square grows right and down from its point.
  int n = Ceil(std::max(Abs(x1 - x0), Abs(y1 - y0))) + 1;
  for (int i = 0; i < n; i++) {
    Real t = n > 1 ? Real(i) / (n - 1) : Real(0);
    int x = Floor(x0 + (x1 - x0) * t + 0.5), y = Floor(y0 + (y1 - y0) * t + 0.5);
    Fill(bmp, x, y, x + size - 1, y + size - 1, c);
  }
}

void Disc(BITMAP *bmp, int x, int y, int r, Colour c) { circlefill(bmp, x, y, r, Col(c)); }

void Ellipse(BITMAP *bmp, int x, int y, int rx, int ry, Colour c) {
  ellipsefill(bmp, x, y, rx, ry, Col(c));
}

void Poly(BITMAP *bmp, const Real *xy, int points, Colour c) {
  std::vector<int> p(points * 2);
  for (int i = 0; i < points * 2; i++) p[i] = Floor(xy[i] + 0.5);
  polygon(bmp, points, p.data(), Col(c));
}

namespace {

void OutlineWith(BITMAP *bmp, int x0, int y0, int w, int h, Colour c, bool diagonals) {
  // A snapshot taken before painting; reading the bitmap live would let fresh rim pixels count as
  // figure and spread the rim.
  std::vector<char> figure(w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) figure[y * w + x] = !IsMaskAt(bmp, x0 + x, y0 + y);
  // Anything beyond the rectangle counts as empty, so a figure in a neighbouring area causes no
  // rim here, and one touching the edge gets none on that side.
  auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && figure[y * w + x]; };
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      if (figure[y * w + x]) continue;
      bool touch = at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1);
      if (diagonals)
        touch =
            touch || at(x - 1, y - 1) || at(x + 1, y - 1) || at(x - 1, y + 1) || at(x + 1, y + 1);
      if (touch) Px(bmp, x0 + x, y0 + y, c);
    }
}

}  // namespace

void Outline(BITMAP *bmp, int x0, int y0, int w, int h, Colour c) {
  OutlineWith(bmp, x0, y0, w, h, c, true);
}

void Outline4(BITMAP *bmp, int x0, int y0, int w, int h, Colour c) {
  OutlineWith(bmp, x0, y0, w, h, c, false);
}

void Recolour(BITMAP *bmp, int x0, int y0, int w, int h, Colour from, Colour to) {
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++)
      if (!IsMaskAt(bmp, x, y) && Same(ColourAt(bmp, x, y), from)) Px(bmp, x, y, to);
}

// Leaves out the rim and shadow, which can reach one block further.
int TextWidth(const char *text, int scale) { return text_length(font, text) * scale; }

void Text(BITMAP *bmp, int x, int y, const char *text, const TextStyle &style) {
  int w = text_length(font, text), h = text_height(font);
  BITMAP *glyphs = NewPicture(w, h);
  // Background -1 leaves the mask between the letters, which is how lit tells them apart.
  textout_ex(glyphs, font, text, 0, 0, makecol32(255, 255, 255), -1);
  int s = style.scale;
  auto lit = [&](int gx, int gy) {
    return gx >= 0 && gy >= 0 && gx < w && gy < h && !IsMaskAt(glyphs, gx, gy);
  };
  // Shadow and rim first, in font pixels grown by one block, then the fill.
  for (int gy = -1; gy <= h; gy++)
    for (int gx = -1; gx <= w; gx++) {
      if (lit(gx, gy)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) near = near || lit(gx + dx, gy + dy);
      // Painted before the rim, so the rim wins where both fall in one block.
      if (style.shadow && lit(gx - 1, gy - 1))
        Fill(bmp, x + gx * s, y + gy * s, x + gx * s + s - 1, y + gy * s + s - 1,
             style.shadowColour);
      if (style.rim && near) {
        // The rim is a third of a block thick so large letters keep their shape.
        int t = s >= 3 ? (s + 1) / 3 : s;
        for (int dy = -1; dy <= 1; dy++)
          for (int dx = -1; dx <= 1; dx++) {
            if (!lit(gx + dx, gy + dy)) continue;
            int bx = x + gx * s, by = y + gy * s;
            // The strip hugs the side facing the lit neighbour. With s = 6, t is 2: a neighbour on
            // the left fills columns bx to bx + 1 over the full height, a diagonal one just a 2 x
            // 2 corner.
            int ax0 = dx < 0 ? bx : dx > 0 ? bx + s - t : bx;
            int ax1 = dx < 0 ? bx + t - 1 : dx > 0 ? bx + s - 1 : bx + s - 1;
            int ay0 = dy < 0 ? by : dy > 0 ? by + s - t : by;
            int ay1 = dy < 0 ? by + t - 1 : dy > 0 ? by + s - 1 : by + s - 1;
            if (dx == 0 && dy == 0) continue;
            Fill(bmp, ax0, ay0, ax1, ay1, style.rimColour);
          }
      }
    }
  // The fill steps once per font row: bands, not a smooth blend.
  for (int gy = 0; gy < h; gy++) {
    // Dividing by h - 1 lets the last row reach the bottom colour exactly; a single row takes the
    // top colour.
    Real t = h > 1 ? Real(gy) / (h - 1) : Real(0);
    Colour c{Round(style.top.r + (style.bottom.r - style.top.r) * t),
             Round(style.top.g + (style.bottom.g - style.top.g) * t),
             Round(style.top.b + (style.bottom.b - style.top.b) * t)};
    for (int gx = 0; gx < w; gx++)
      if (lit(gx, gy)) Fill(bmp, x + gx * s, y + gy * s, x + gx * s + s - 1, y + gy * s + s - 1, c);
  }
  destroy_bitmap(glyphs);
}

void TextCentred(BITMAP *bmp, int cx, int y, const char *text, const TextStyle &style) {
  Text(bmp, cx - TextWidth(text, style.scale) / 2, y, text, style);
}

void Stamp(BITMAP *dst, BITMAP *src, int x, int y, bool flip) {
  if (flip)
    draw_sprite_h_flip(dst, src, x, y);
  else
    draw_sprite(dst, src, x, y);
}

BITMAP *Enlarged(BITMAP *src, int factor) {
  // Needs no clearing, as the loop writes every pixel. Mask pixels are copied like the rest, so
  // transparency survives.
  BITMAP *out = create_bitmap_ex(32, src->w * factor, src->h * factor);
  for (int y = 0; y < out->h; y++)
    for (int x = 0; x < out->w; x++) putpixel(out, x, y, getpixel(src, x / factor, y / factor));
  return out;
}
