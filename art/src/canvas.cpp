/*
 * Draws shapes, dithered shades, outlines and text on 32-bit bitmaps, where pixels of the mask
 * colour mean transparent. A picture starts as all mask in NewPicture, the drawing helpers turn
 * colours into packed pixels through Col, and IsMaskAt later tells figure from empty ground.
 * Outlining, recolouring and text all rest on that test, so a rim belongs after the figure it
 * surrounds is drawn. Bitmaps returned from here belong to the caller.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

int Col(Colour c) { return makecol32(c.r, c.g, c.b); }

int MaskColour() { return makecol32(255, 0, 255); }

// Outside the bitmap getpixel gives -1, which unpacks as white, so test the position first, as
// Recolour does through IsMaskAt.
Colour ColourAt(BITMAP *bmp, int x, int y) {
  int p = getpixel(bmp, x, y);
  return Colour{getr32(p), getg32(p), getb32(p)};
}

bool IsMaskAt(BITMAP *bmp, int x, int y) {
  if (x < 0 || y < 0 || x >= bmp->w || y >= bmp->h) return true;
  return getpixel(bmp, x, y) == (int)bitmap_mask_color(bmp);
}

bool Same(Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

BITMAP *NewPicture(int w, int h) {
  BITMAP *bmp = create_bitmap_ex(32, w, h);
  // A new bitmap's memory holds arbitrary pixels; without this clear they would count as figure.
  clear_to_color(bmp, bitmap_mask_color(bmp));
  return bmp;
}

bool Dither(int x, int y, double t) {
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // Half steps keep the ends exact: t = 0 passes no cell and t = 1 passes all 16. At t = 0.5, 8
  // exceeds thresholds 0.5 to 7.5, so 8 cells of 16 pass.
  return t * 16.0 > bayer[y & 3][x & 3] + 0.5;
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

void ThickLine(BITMAP *bmp, double x0, double y0, double x1, double y1, double width, Colour c) {
  double len = std::hypot(x1 - x0, y1 - y0);
  // A segment this short has no dependable direction, and at length zero the normal below would
  // divide by zero. A wide one becomes a dot instead.
  if (width <= 1.0 || len < 0.5) {
    line(bmp, (int)std::lround(x0), (int)std::lround(y0), (int)std::lround(x1),
         (int)std::lround(y1), Col(c));
    if (width > 1.0) Disc(bmp, (int)std::lround(x0), (int)std::lround(y0), (int)(width / 2), c);
    return;
  }
  // A quad along the segment, with pixel centres at +0.5.
  double nx = -(y1 - y0) / len * width / 2, ny = (x1 - x0) / len * width / 2;
  int pts[8] = {(int)std::floor(x0 + nx + 0.5), (int)std::floor(y0 + ny + 0.5),
                (int)std::floor(x1 + nx + 0.5), (int)std::floor(y1 + ny + 0.5),
                (int)std::floor(x1 - nx + 0.5), (int)std::floor(y1 - ny + 0.5),
                (int)std::floor(x0 - nx + 0.5), (int)std::floor(y0 - ny + 0.5)};
  polygon(bmp, 4, pts, Col(c));
}

void Brush(BITMAP *bmp, double x0, double y0, double x1, double y1, int size, Colour c) {
  // One square more than the longer span rounded up keeps steps within a pixel, so the stroke has
  // no gaps. A span of 2.5 gives 4 squares. Each point is its square's upper left corner, not its
  // centre.
  int n = (int)std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
  for (int i = 0; i < n; i++) {
    double t = n > 1 ? i / (double)(n - 1) : 0;
    int x = (int)std::floor(x0 + (x1 - x0) * t + 0.5),
        y = (int)std::floor(y0 + (y1 - y0) * t + 0.5);
    Fill(bmp, x, y, x + size - 1, y + size - 1, c);
  }
}

void Disc(BITMAP *bmp, int x, int y, int r, Colour c) { circlefill(bmp, x, y, r, Col(c)); }

void Ellipse(BITMAP *bmp, int x, int y, int rx, int ry, Colour c) {
  ellipsefill(bmp, x, y, rx, ry, Col(c));
}

void Poly(BITMAP *bmp, const double *xy, int points, Colour c) {
  std::vector<int> p(points * 2);
  // Floor after adding a half rounds the same way on both sides of zero: -0.5 goes to 0 and 0.5 to
  // 1.
  for (int i = 0; i < points * 2; i++) p[i] = (int)std::floor(xy[i] + 0.5);
  polygon(bmp, points, p.data(), Col(c));
}

namespace {

void OutlineWith(BITMAP *bmp, int x0, int y0, int w, int h, Colour c, bool diagonals) {
  // The figure is copied before anything is drawn; otherwise fresh rim pixels would count as
  // figure and the rim would spread.
  std::vector<char> figure(w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) figure[y * w + x] = !IsMaskAt(bmp, x0 + x, y0 + y);
  // Neighbours beyond the rectangle count as empty, so a figure in the next cell of a sheet casts
  // no rim here. A figure touching the edge gets none on that side.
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

int TextWidth(const char *text, int scale) { return text_length(font, text) * scale; }

void Text(BITMAP *bmp, int x, int y, const char *text, const TextStyle &style) {
  int w = text_length(font, text), h = text_height(font);
  BITMAP *glyphs = NewPicture(w, h);
  // Background -1 leaves the mask showing between the strokes, so lit can read the letter shapes
  // back with IsMaskAt.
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
      // The block to the lower right of a lit one takes the shadow. The rim is drawn after it and
      // covers it where they overlap.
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
            // The strip lies on the side facing the lit neighbour. With s = 6, t is 2, so a
            // neighbour to the right fills columns bx + 4 to bx + 5.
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
    // The last row reaches t = 1 and so the exact bottom colour; a font one row high keeps the top
    // colour and avoids dividing by zero.
    double t = h > 1 ? gy / (double)(h - 1) : 0.0;
    Colour c{(int)std::lround(style.top.r + (style.bottom.r - style.top.r) * t),
             (int)std::lround(style.top.g + (style.bottom.g - style.top.g) * t),
             (int)std::lround(style.top.b + (style.bottom.b - style.top.b) * t)};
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
  BITMAP *out = create_bitmap_ex(32, src->w * factor, src->h * factor);
  // Every pixel is written, so no clearing is needed, and mask pixels are copied as they are,
  // which keeps transparent areas transparent.
  for (int y = 0; y < out->h; y++)
    for (int x = 0; x < out->w; x++) putpixel(out, x, y, getpixel(src, x / factor, y / factor));
  return out;
}
