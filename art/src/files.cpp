#include "files.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

struct Pixel {
  int r, g, b;
  bool clear;
};

Pixel At(BITMAP *bmp, int x, int y) {
  int c = getpixel(bmp, x, y);
  return {getr32(c), getg32(c), getb32(c), c == (int)bitmap_mask_color(bmp)};
}

void Put32be(std::vector<uint8_t> &v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back((uint8_t)(x >> s));
}

void Put16le(FILE *f, unsigned x) {
  fputc(x & 255, f);
  fputc((x >> 8) & 255, f);
}

void Put32le(FILE *f, uint32_t x) {
  Put16le(f, x & 0xffff);
  Put16le(f, x >> 16);
}

void Put16le(std::vector<uint8_t> &v, unsigned x) {
  v.push_back((uint8_t)(x & 255));
  v.push_back((uint8_t)((x >> 8) & 255));
}

void Put32le(std::vector<uint8_t> &v, uint32_t x) {
  Put16le(v, x & 0xffff);
  Put16le(v, x >> 16);
}

void Chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  Put32be(out, (uint32_t)data.size());
  out.insert(out.end(), body.begin(), body.end());
  Put32be(out, (uint32_t)crc32(0, body.data(), (uInt)body.size()));
}

// The row filters (PNG's types 0-4) applied to one row: each byte less its
// prediction from the pixel left (a), above (b) and above-left (c).
void FilterRow(std::vector<uint8_t> &out, const uint8_t *row, const uint8_t *prev, size_t n,
               size_t bpp, int type) {
  out.push_back((uint8_t)type);
  for (size_t i = 0; i < n; i++) {
    int a = i >= bpp ? row[i - bpp] : 0, b = prev ? prev[i] : 0,
        c = i >= bpp && prev ? prev[i - bpp] : 0;
    int pred = 0;
    switch (type) {
      case 1:
        pred = a;
        break;
      case 2:
        pred = b;
        break;
      case 3:
        pred = (a + b) / 2;
        break;
      case 4: {
        int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        break;
      }
    }
    out.push_back((uint8_t)(row[i] - pred));
  }
}

// The rows filtered one way throughout (0-4), or (5) each row the way whose
// bytes, taken as signed, sum smallest: libpng's choice.
std::vector<uint8_t> Filtered(const std::vector<uint8_t> &pixels, size_t rowBytes, size_t bpp,
                              int how) {
  std::vector<uint8_t> out;
  size_t rows = pixels.size() / rowBytes;
  for (size_t y = 0; y < rows; y++) {
    const uint8_t *row = &pixels[y * rowBytes], *prev = y ? row - rowBytes : nullptr;
    int type = how;
    if (how == 5) {
      long best = -1;
      for (int t = 0; t < 5; t++) {
        std::vector<uint8_t> trial;
        FilterRow(trial, row, prev, rowBytes, bpp, t);
        long sum = 0;
        for (size_t i = 1; i < trial.size(); i++) sum += std::abs((int)(int8_t)trial[i]);
        if (best < 0 || sum < best) best = sum, type = t;
      }
    }
    FilterRow(out, row, prev, rowBytes, bpp, type);
  }
  return out;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t> &raw, int strategy) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, strategy) != Z_OK) return {};
  std::vector<uint8_t> out(deflateBound(&z, raw.size()));
  z.next_in = const_cast<uint8_t *>(raw.data());
  z.avail_in = (uInt)raw.size();
  z.next_out = out.data();
  z.avail_out = (uInt)out.size();
  bool ok = deflate(&z, Z_FINISH) == Z_STREAM_END;
  out.resize(ok ? z.total_out : 0);
  deflateEnd(&z);
  return out;
}

// Every way of filtering (or the one asked) with zlib's best level and its two
// strategies that suit pictures; the smallest is kept. The pictures are small,
// so trying them all costs little.
std::vector<uint8_t> Png(BITMAP *bmp, bool alpha, int filtering) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  Put32be(header, bmp->w);
  Put32be(header, bmp->h);
  header.insert(header.end(), {8, (uint8_t)(alpha ? 6 : 2), 0, 0, 0});
  Chunk(out, "IHDR", header);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < bmp->h; y++) {
    for (int x = 0; x < bmp->w; x++) {
      Pixel p = At(bmp, x, y);
      if (alpha && p.clear) {
        pixels.insert(pixels.end(), {0, 0, 0, 0});
        continue;
      }
      pixels.insert(pixels.end(), {(uint8_t)p.r, (uint8_t)p.g, (uint8_t)p.b});
      if (alpha) pixels.push_back(255);
    }
  }
  size_t bpp = alpha ? 4 : 3;
  std::vector<uint8_t> best;
  for (int how = 0; how <= 5; how++) {
    if (filtering != kPngSmallest && how != filtering) continue;
    std::vector<uint8_t> raw = Filtered(pixels, bpp * bmp->w, bpp, how);
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED}) {
      std::vector<uint8_t> z = Deflate(raw, strategy);
      if (!z.empty() && (best.empty() || z.size() < best.size())) best.swap(z);
    }
  }
  Chunk(out, "IDAT", best);
  Chunk(out, "IEND", {});
  return out;
}

bool WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// An icon picture as Windows keeps it: a bottom-up 32-bit DIB whose height
// counts the colour rows and the transparency mask's rows.
std::vector<uint8_t> IconDib(BITMAP *bmp) {
  std::vector<uint8_t> out;
  int w = bmp->w, h = bmp->h;
  int maskRow = ((w + 31) / 32) * 4;
  Put32le(out, 40);
  Put32le(out, w);
  Put32le(out, h * 2);
  Put16le(out, 1);
  Put16le(out, 32);
  Put32le(out, 0);
  Put32le(out, w * h * 4 + maskRow * h);
  for (int i = 0; i < 4; i++) Put32le(out, 0);
  for (int y = h - 1; y >= 0; y--)
    for (int x = 0; x < w; x++) {
      Pixel p = At(bmp, x, y);
      out.insert(out.end(), {(uint8_t)(p.clear ? 0 : p.b), (uint8_t)(p.clear ? 0 : p.g),
                             (uint8_t)(p.clear ? 0 : p.r), (uint8_t)(p.clear ? 0 : 255)});
    }
  for (int y = h - 1; y >= 0; y--)
    for (int bx = 0; bx < maskRow; bx++) {
      int bits = 0;
      for (int k = 0; k < 8; k++) {
        int x = bx * 8 + k;
        if (x < w && At(bmp, x, y).clear) bits |= 0x80 >> k;
      }
      out.push_back((uint8_t)bits);
    }
  return out;
}

}  // namespace

bool WritePng(const std::string &path, BITMAP *bmp, bool alpha, int filtering) {
  return WriteBytes(path, Png(bmp, alpha, filtering));
}

bool WritePpm(const std::string &path, BITMAP *bmp) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  fprintf(f, "P6\n%d %d\n255\n", bmp->w, bmp->h);
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++) {
      Pixel p = At(bmp, x, y);
      fputc(p.r, f);
      fputc(p.g, f);
      fputc(p.b, f);
    }
  return fclose(f) == 0;
}

bool WriteIco(const std::string &path, const std::vector<BITMAP *> &pictures) {
  std::vector<std::vector<uint8_t>> images;
  // Windows reads the 256 x 256 picture as a PNG; the smaller ones as DIBs.
  for (BITMAP *bmp : pictures)
    images.push_back(bmp->w >= 256 ? Png(bmp, true, kPngSmallest) : IconDib(bmp));
  std::vector<uint8_t> out;
  Put16le(out, 0);
  Put16le(out, 1);
  Put16le(out, (unsigned)pictures.size());
  uint32_t offset = 6 + 16 * (uint32_t)pictures.size();
  for (size_t i = 0; i < pictures.size(); i++) {
    out.push_back((uint8_t)(pictures[i]->w & 255));  // 0 stands for 256
    out.push_back((uint8_t)(pictures[i]->h & 255));
    out.push_back(0);
    out.push_back(0);
    Put16le(out, 1);
    Put16le(out, 32);
    Put32le(out, (uint32_t)images[i].size());
    Put32le(out, offset);
    offset += (uint32_t)images[i].size();
  }
  for (const auto &image : images) out.insert(out.end(), image.begin(), image.end());
  return WriteBytes(path, out);
}

bool WriteXpmSource(const std::string &path, BITMAP *bmp, const char *name) {
  // Two characters a pixel from this alphabet; "  " stands for transparent.
  static const char alphabet[] =
      ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+@";
  const int n = sizeof alphabet - 1;
  std::map<uint32_t, std::string> codes;
  std::vector<uint32_t> order;
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++) {
      Pixel p = At(bmp, x, y);
      if (p.clear) continue;
      uint32_t rgb = (p.r << 16) | (p.g << 8) | p.b;
      if (codes.count(rgb)) continue;
      int i = (int)codes.size();
      codes[rgb] = std::string(1, alphabet[i / n]) + alphabet[i % n];
      order.push_back(rgb);
    }
  FILE *f = fopen(path.c_str(), "w");
  if (!f) return false;
  fprintf(f,
          "/* The window icon, written by the art generator; do not edit. */\n"
          "#include <allegro.h>\n\n"
          "/* XPM */\n"
          "static const char *%s[] = {\n"
          "\"%d %d %d 2\",\n"
          "\"   c None\",\n",
          name, bmp->w, bmp->h, (int)codes.size() + 1);
  for (uint32_t rgb : order) fprintf(f, "\"%s c #%06X\",\n", codes[rgb].c_str(), rgb);
  for (int y = 0; y < bmp->h; y++) {
    fputc('"', f);
    for (int x = 0; x < bmp->w; x++) {
      Pixel p = At(bmp, x, y);
      fputs(p.clear ? "  " : codes[(p.r << 16) | (p.g << 8) | p.b].c_str(), f);
    }
    fprintf(f, "\"%s\n", y + 1 < bmp->h ? "," : "");
  }
  fprintf(f,
          "};\n\n"
          "/* The library's X11 driver reads allegro_icon when it opens the window. */\n"
          "#if defined ALLEGRO_WITH_XWINDOWS && defined ALLEGRO_USE_CONSTRUCTOR\n"
          "extern void *allegro_icon;\n"
          "CONSTRUCTOR_FUNCTION(static void _set_allegro_icon(void));\n"
          "static void _set_allegro_icon(void)\n"
          "{\n"
          "   allegro_icon = (void *)%s;\n"
          "}\n"
          "#endif\n",
          name);
  return fclose(f) == 0;
}

bool WriteWav(const std::string &path, const std::vector<short> &samples, int rate) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  uint32_t bytes = (uint32_t)samples.size() * 2;
  fwrite("RIFF", 1, 4, f);
  Put32le(f, 36 + bytes);
  fwrite("WAVEfmt ", 1, 8, f);
  Put32le(f, 16);
  Put16le(f, 1);  // PCM
  Put16le(f, 1);  // mono
  Put32le(f, rate);
  Put32le(f, rate * 2);
  Put16le(f, 2);
  Put16le(f, 16);
  fwrite("data", 1, 4, f);
  Put32le(f, bytes);
  for (short s : samples) Put16le(f, (uint16_t)s);
  return fclose(f) == 0;
}
