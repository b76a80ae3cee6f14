#include "files.h"

#include <cstdint>
#include <cstdio>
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

uint32_t Crc(const uint8_t *p, size_t n, uint32_t crc = 0) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int k = 0; k < 8; k++) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < n; i++) crc = table[(crc ^ p[i]) & 255] ^ (crc >> 8);
  return ~crc;
}

void Chunk(FILE *f, const char *type, const std::vector<uint8_t> &data) {
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  std::vector<uint8_t> len;
  Put32be(len, (uint32_t)data.size());
  fwrite(len.data(), 1, 4, f);
  fwrite(body.data(), 1, body.size(), f);
  std::vector<uint8_t> crc;
  Put32be(crc, Crc(body.data(), body.size()));
  fwrite(crc.data(), 1, 4, f);
}

}  // namespace

bool WritePng(const std::string &path, BITMAP *bmp, bool alpha) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  fwrite(signature, 1, 8, f);
  std::vector<uint8_t> header;
  Put32be(header, bmp->w);
  Put32be(header, bmp->h);
  header.insert(header.end(), {8, (uint8_t)(alpha ? 6 : 2), 0, 0, 0});
  Chunk(f, "IHDR", header);
  // Rows with filter type 0, in stored (uncompressed) deflate blocks.
  std::vector<uint8_t> raw;
  for (int y = 0; y < bmp->h; y++) {
    raw.push_back(0);
    for (int x = 0; x < bmp->w; x++) {
      Pixel p = At(bmp, x, y);
      if (alpha && p.clear) {
        raw.insert(raw.end(), {0, 0, 0, 0});
        continue;
      }
      raw.insert(raw.end(), {(uint8_t)p.r, (uint8_t)p.g, (uint8_t)p.b});
      if (alpha) raw.push_back(255);
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size() || at == 0;) {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    bool last = at + n >= raw.size();
    z.push_back(last ? 1 : 0);
    z.insert(z.end(), {(uint8_t)(n & 255), (uint8_t)(n >> 8), (uint8_t)(~n & 255), (uint8_t)((~n >> 8) & 255)});
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
    if (last) break;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32be(z, (b << 16) | a);
  Chunk(f, "IDAT", z);
  Chunk(f, "IEND", {});
  return fclose(f) == 0;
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

bool WriteIco(const std::string &path, BITMAP *bmp) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  int w = bmp->w, h = bmp->h;
  int maskRow = ((w + 31) / 32) * 4;
  uint32_t size = 40 + w * h * 4 + maskRow * h;
  // Directory with one image, then the image as a bottom-up 32-bit DIB whose
  // height counts the colour rows and the transparency mask rows.
  Put16le(f, 0);
  Put16le(f, 1);
  Put16le(f, 1);
  fputc(w & 255, f);
  fputc(h & 255, f);
  fputc(0, f);
  fputc(0, f);
  Put16le(f, 1);
  Put16le(f, 32);
  Put32le(f, size);
  Put32le(f, 22);
  Put32le(f, 40);
  Put32le(f, w);
  Put32le(f, h * 2);
  Put16le(f, 1);
  Put16le(f, 32);
  Put32le(f, 0);
  Put32le(f, w * h * 4 + maskRow * h);
  Put32le(f, 0);
  Put32le(f, 0);
  Put32le(f, 0);
  Put32le(f, 0);
  for (int y = h - 1; y >= 0; y--)
    for (int x = 0; x < w; x++) {
      Pixel p = At(bmp, x, y);
      fputc(p.clear ? 0 : p.b, f);
      fputc(p.clear ? 0 : p.g, f);
      fputc(p.clear ? 0 : p.r, f);
      fputc(p.clear ? 0 : 255, f);
    }
  for (int y = h - 1; y >= 0; y--)
    for (int bx = 0; bx < maskRow; bx++) {
      int bits = 0;
      for (int k = 0; k < 8; k++) {
        int x = bx * 8 + k;
        if (x < w && At(bmp, x, y).clear) bits |= 0x80 >> k;
      }
      fputc(bits, f);
    }
  return fclose(f) == 0;
}

bool WriteXpmSource(const std::string &path, BITMAP *bmp, const char *name) {
  // Two characters a pixel from this alphabet; "  " stands for transparent.
  static const char alphabet[] = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+@";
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
