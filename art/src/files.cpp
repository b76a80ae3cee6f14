#include "files.h"

#include <algorithm>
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
  Put32be(out, Crc(body.data(), body.size()));
}

// Deflate's bit stream: least significant bit first.
struct Bits {
  std::vector<uint8_t> &out;
  uint32_t acc = 0;
  int n = 0;
  void Put(uint32_t value, int count) {
    acc |= value << n;
    n += count;
    for (; n >= 8; n -= 8, acc >>= 8) out.push_back((uint8_t)acc);
  }
  // Huffman codes go most significant bit first.
  void Code(uint32_t code, int count) {
    uint32_t r = 0;
    for (int i = 0; i < count; i++) r |= ((code >> i) & 1) << (count - 1 - i);
    Put(r, count);
  }
  void Flush() {
    if (n > 0) out.push_back((uint8_t)acc);
    acc = 0;
    n = 0;
  }
};

void FixedSymbol(Bits &bits, int sym) {
  if (sym < 144) bits.Code(0x30 + sym, 8);
  else if (sym < 256) bits.Code(0x190 + sym - 144, 9);
  else if (sym < 280) bits.Code(sym - 256, 7);
  else bits.Code(0xc0 + sym - 280, 8);
}

// One block with the fixed codes. The pictures packed this way are small ones
// enlarged, so their repeats lie one pixel or one row back: those are the only
// distances tried.
void DeflateFixed(std::vector<uint8_t> &z, const std::vector<uint8_t> &raw, size_t row) {
  static const int lenBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const int lenExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const int distBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const int distExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  Bits bits{z};
  bits.Put(1, 1);  // the last block
  bits.Put(1, 2);  // fixed codes
  const size_t distances[] = {4, row};
  for (size_t at = 0; at < raw.size();) {
    size_t best = 0, bestDist = 0;
    for (size_t d : distances) {
      if (d == 0 || d > at || d > 32768) continue;
      size_t n = 0;
      while (n < 258 && at + n < raw.size() && raw[at + n] == raw[at + n - d]) n++;
      if (n > best) best = n, bestDist = d;
    }
    if (best < 3) {
      FixedSymbol(bits, raw[at++]);
      continue;
    }
    int l = 28;
    while (lenBase[l] > (int)best) l--;
    FixedSymbol(bits, 257 + l);
    bits.Put((uint32_t)(best - lenBase[l]), lenExtra[l]);
    int d = 29;
    while (distBase[d] > (int)bestDist) d--;
    bits.Code(d, 5);
    bits.Put((uint32_t)(bestDist - distBase[d]), distExtra[d]);
    at += best;
  }
  FixedSymbol(bits, 256);
  bits.Flush();
}

// Stored blocks keep the pictures' files plain and quick to write; packed is
// for the one inside the Windows icon, where the bytes weigh on the program.
std::vector<uint8_t> Png(BITMAP *bmp, bool alpha, bool packed) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  Put32be(header, bmp->w);
  Put32be(header, bmp->h);
  header.insert(header.end(), {8, (uint8_t)(alpha ? 6 : 2), 0, 0, 0});
  Chunk(out, "IHDR", header);
  // Rows with filter type 0.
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
  if (packed) {
    DeflateFixed(z, raw, raw.size() / bmp->h);
  } else {
    for (size_t at = 0; at < raw.size() || at == 0;) {
      size_t n = std::min<size_t>(65535, raw.size() - at);
      bool last = at + n >= raw.size();
      z.push_back(last ? 1 : 0);
      z.insert(z.end(), {(uint8_t)(n & 255), (uint8_t)(n >> 8), (uint8_t)(~n & 255), (uint8_t)((~n >> 8) & 255)});
      z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
      at += n;
      if (last) break;
    }
  }
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32be(z, (b << 16) | a);
  Chunk(out, "IDAT", z);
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

bool WritePng(const std::string &path, BITMAP *bmp, bool alpha) { return WriteBytes(path, Png(bmp, alpha, false)); }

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
  for (BITMAP *bmp : pictures) images.push_back(bmp->w >= 256 ? Png(bmp, true, true) : IconDib(bmp));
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
