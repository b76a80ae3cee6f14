/*
 * Round-trips generated pictures through WritePng and checks them with a separate decoder that
 * leans only on zlib. For each picture kind, filter setting and alpha choice, Fixture draws a
 * bitmap, WritePng saves it to one temporary path, and ReadFile and Decode turn the file back into
 * pixel bytes. The test compares these with the bitmap and builds the same rows unfiltered as a
 * yardstick for size. Decode reports failure as text in fault, so that is checked before the
 * pixels are read.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files.h"
#include "headless.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string &path) {
  // A file that cannot be opened comes back empty, which Decode then reports as a bad signature.
  std::vector<uint8_t> out;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return out;
  int c;
  while ((c = fgetc(f)) != EOF) out.push_back((uint8_t)c);
  fclose(f);
  return out;
}

uint32_t Be32(const uint8_t *p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// A PNG reader for what the writer makes (8-bit RGB or RGBA, no interlace),
// strict about what it reads: every chunk's CRC, every filter type.
struct Decoded {
  int w = 0, h = 0, channels = 0;
  size_t idat = 0;
  std::vector<uint8_t> pixels;
  std::string fault;
};

Decoded Decode(const std::vector<uint8_t> &file) {
  Decoded d;
  static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin()))
    return d.fault = "signature", d;
  std::vector<uint8_t> z;
  // A chunk takes 12 bytes besides its body: length, type and CRC, four each. Even an empty chunk
  // therefore moves the loop on.
  for (size_t at = 8; at + 12 <= file.size();) {
    uint32_t n = Be32(&file[at]);
    if (at + 12 + n > file.size()) return d.fault = "a chunk runs past the end", d;
    std::string type(file.begin() + at + 4, file.begin() + at + 8);
    // The CRC covers the type and the body but not the length, hence n + 4 bytes.
    if (crc32(0, &file[at + 4], n + 4) != Be32(&file[at + 8 + n]))
      return d.fault = type + "'s CRC", d;
    const uint8_t *body = &file[at + 8];
    if (type == "IHDR") {
      d.w = (int)Be32(body);
      d.h = (int)Be32(body + 4);
      d.channels = body[9] == 6 ? 4 : body[9] == 2 ? 3 : 0;
      if (body[8] != 8 || !d.channels || body[12] != 0) return d.fault = "IHDR", d;
    } else if (type == "IDAT") {
      // The image data is one zlib stream that may be split over several chunks, so the pieces are
      // joined before inflating.
      z.insert(z.end(), body, body + n);
    }
    at += 12 + n;
  }
  d.idat = z.size();
  size_t row = (size_t)d.w * d.channels;
  // Each row has its filter byte in front: 67 x 41 with alpha takes (268 + 1) * 41 = 11029 bytes.
  std::vector<uint8_t> raw((row + 1) * d.h);
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, z.data(), z.size()) != Z_OK || size != raw.size())
    return d.fault = "the image data does not inflate to its rows", d;
  d.pixels.resize(row * d.h);
  for (int y = 0; y < d.h; y++) {
    int type = raw[y * (row + 1)];
    const uint8_t *in = &raw[y * (row + 1) + 1];
    uint8_t *out = &d.pixels[y * row];
    // Filters predict from restored bytes, so the row above comes from the output, not from raw.
    const uint8_t *prev = y ? out - row : nullptr;
    for (size_t i = 0; i < row; i++) {
      int a = i >= (size_t)d.channels ? out[i - d.channels] : 0, b = prev ? prev[i] : 0;
      int c = prev && i >= (size_t)d.channels ? prev[i - d.channels] : 0;
      int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      // Indexed by filter type: none, left, up, average, Paeth. Paeth ties go to a, then b; with a
      // = 10, b = 20, c = 15, p is 15 and c wins at distance 0.
      int pred[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
      if (type > 4) return d.fault = "filter type " + std::to_string(type), d;
      out[i] = (uint8_t)(in[i] + pred[type]);
    }
  }
  return d;
}

// Pictures that take each of the filters: flat, smooth in either direction,
// and noise, with mask-colour holes for the transparent ones.
BITMAP *Fixture(const std::string &kind, int w, int h) {
  BITMAP *b = create_bitmap_ex(32, w, h);
  // Reseeding on every call gives each filter setting the same noise to pack.
  srand(7);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int c = makecol32(40, 90, 200);
      if (kind == "across") c = makecol32(x * 255 / w, 128, 255 - x * 255 / w);
      if (kind == "down") c = makecol32(30, y * 255 / h, (x / 8) * 16 % 256);
      if (kind == "noise") c = makecol32(rand() % 256, rand() % 256, rand() % 256);
      if (kind == "diagonal") c = makecol32((x + y) % 256, (x * y) % 256, (2 * x + 3 * y) % 256);
      if ((x * 7 + y * 3) % 11 == 0) c = bitmap_mask_color(b);
      putpixel(b, x, y, c);
    }
  return b;
}

// Every filter is read back exactly; the writer's own choice packs at least as
// small as zlib's best level on the plain rows.
TEST(Png, KeepsEveryPixelAtTheBestCompression) {
  StartHeadless();
  const std::string path = testing::TempDir() + "veldrak-test.png";
  for (const char *kind : {"flat", "across", "down", "noise", "diagonal"}) {
    for (int filtering = kPngSmallest; filtering <= 5; filtering++) {
      for (bool alpha : {true, false}) {
        SCOPED_TRACE(std::string(kind) + (alpha ? ", with alpha" : ", opaque") + ", filtering " +
                     std::to_string(filtering));
        BITMAP *b = Fixture(kind, 67, 41);
        ASSERT_TRUE(WritePng(path, b, alpha, filtering));
        Decoded d = Decode(ReadFile(path));
        ASSERT_EQ(d.fault, "");
        ASSERT_EQ(d.w, 67);
        ASSERT_EQ(d.h, 41);
        ASSERT_EQ(d.channels, alpha ? 4 : 3);
        std::vector<uint8_t> plain;
        for (int y = 0; y < b->h; y++) {
          // A zero filter byte before each row gives plain the layout the writer would compress
          // with no filtering.
          plain.push_back(0);
          for (int x = 0; x < b->w; x++) {
            int c = getpixel(b, x, y);
            bool clear = alpha && c == (int)bitmap_mask_color(b);
            const uint8_t *p = &d.pixels[((size_t)y * b->w + x) * d.channels];
            // With three channels the fourth byte is neither compared nor added to plain.
            uint8_t want[] = {(uint8_t)(clear ? 0 : getr32(c)), (uint8_t)(clear ? 0 : getg32(c)),
                              (uint8_t)(clear ? 0 : getb32(c)), (uint8_t)(clear ? 0 : 255)};
            for (int k = 0; k < d.channels; k++)
              ASSERT_EQ(p[k], want[k]) << "pixel " << x << "," << y << " byte " << k;
            plain.insert(plain.end(), want, want + d.channels);
          }
        }
        // No larger than zlib's best level on the unfiltered rows, measured here.
        uLongf bound = compressBound(plain.size());
        std::vector<uint8_t> z(bound);
        ASSERT_EQ(compress2(z.data(), &bound, plain.data(), plain.size(), Z_BEST_COMPRESSION),
                  Z_OK);
        // compress2 has replaced the capacity in bound with the packed size. A fixed filter may do
        // worse than plain rows, so only the writer's own choice is held to it.
        if (filtering == kPngSmallest) EXPECT_LE(d.idat, bound);
        destroy_bitmap(b);
      }
    }
  }
  remove(path.c_str());
}

}  // namespace
