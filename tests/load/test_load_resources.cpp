// label: resource
// The largest datafile each of the loader's limits lets through loads within a
// stated time and memory, measured here: each load runs in a child process of
// its own, whose peak resident size is set back to where it stands before the
// load (Linux's clear_refs), so only the load's own peak counts. The library's load_datafile
// on the same files is the reference. Without the sanitizers, whose
// allocator would stand in for the game's memory.
#include <allegro.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "datafile.h"
#include "headless.h"
#include "lzss_zeros.h"

namespace {

std::string Be32(uint32_t v) {
  return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}
std::string Be16(uint32_t v) { return std::string{(char)(v >> 8), (char)v}; }

std::string Chunk(const std::string &content) {
  return Be32(content.size()) + Be32(content.size()) + content;
}

std::string BitmapHead(int bits, int w, int h) { return Be16((uint16_t)bits) + Be16(w) + Be16(h); }

// Bytes that do not compress, as a photograph's pixels would not.
std::string Noise(long n) {
  std::string s(n, 0);
  uint32_t x = 2463534242u;
  for (long i = 0; i < n; i++) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = (char)x;
  }
  return s;
}

// A plain file of exactly MaxDatafileBytes: the largest 32-bit bitmap (3
// bytes a pixel stored) 8192 wide that fits, and plain bytes to fill it up.
std::string LargestPlainFile() {
  const int w = 8192, h = 1364;
  std::string bitmap = Chunk(BitmapHead(32, w, h) + Noise(3L * w * h));
  long rest = MaxDatafileBytes - 8 - 4 - 4 - (long)bitmap.size() - 4 - 8;
  return "slh.ALL." + Be32(2) + Be32(DAT_BITMAP) + bitmap + Be32(DAT_DATA) +
         Chunk(Noise(rest));
}

// A small file unpacking to exactly MaxUnpackedBytes, nearly all of it an
// 8-bit bitmap, which grows fourfold at the game's depth: the most memory the
// limit lets a load make.
std::string LargestUnpackingFile() {
  const int w = 8192, h = 4095;
  long pixels = (long)w * h;
  // The marks, the count, the bitmap's sizes and head, and a plain object's
  // sizes to fill up to the limit with zeros.
  long rest = MaxUnpackedBytes - 4 - 4 - 12 - 6 - pixels - 12;
  std::string head = "ALL." + Be32(2) + Be32(DAT_BITMAP) + Be32(6 + pixels) + Be32(6 + pixels) +
                     BitmapHead(8, w, h);
  return "slh!" + PackedPieces({{head, pixels},
                                {Be32(DAT_DATA) + Be32(rest) + Be32(rest), rest}});
}

// The bitmap of 8192 x 3638 as one compressed object in a plain file, and a
// plain object to bring the file's bytes and the bitmap's unpacked ones to
// the limit.
std::string LargestUnpackingObject() {
  const int w = 8192, h = 3638;
  long pixels = (long)w * h;
  std::string stream = PackedZeros(BitmapHead(8, w, h), pixels);
  long rest = MaxUnpackedBytes - 4 - 4 - 12 - (long)stream.size() - 12 - (6 + pixels);
  return "slh.ALL." + Be32(2) + Be32(DAT_BITMAP) + Be32(stream.size()) +
         Be32((uint32_t) - (int32_t)(6 + pixels)) + stream + Be32(DAT_DATA) +
         Chunk(std::string(rest, 'r'));
}

// MaxObjects bitmaps of one pixel, the costliest objects for their bytes.
std::string MostObjects() {
  std::string objects;
  for (long i = 0; i < MaxObjects; i++)
    objects += Be32(DAT_BITMAP) + Chunk(BitmapHead(32, 1, 1) + "abc");
  return "slh.ALL." + Be32(MaxObjects) + objects;
}

long StatusKib(const char *key) {
  FILE *f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long v = -1;
  size_t n = strlen(key);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, key, n) == 0) v = atol(line + n);
  fclose(f);
  return v;
}

struct Cost {
  bool loaded;
  double seconds;
  double peakMib;  // above what the process held before the load
};

// One load in a process of its own, so that neither another load's peak nor
// what the test did before (its heap, and the C library's choice, made from
// the blocks given back so far, of which sizes it maps apart) stands in its way.
// The program starts itself again with VELDRAK_LOAD=game:PATH or
// library:PATH, and this runs before the tests would.
struct LoadAlone {
  LoadAlone() {
    const char *how = getenv("VELDRAK_LOAD");
    if (!how) return;
    bool game = strncmp(how, "game:", 5) == 0;
    const char *path = strchr(how, ':') + 1;
    StartHeadless();
    FILE *clear = fopen("/proc/self/clear_refs", "w");
    if (!clear || fputs("5", clear) < 0 || fclose(clear) != 0) _exit(2);
    long before = StatusKib("VmRSS:");
    timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    DATAFILE *dat = NULL;
    if (game) {
      char why[256] = "";
      if (OpenDatafile(path, &dat, why, sizeof why) != FileOk) dat = NULL;
    } else {
      dat = load_datafile(path);
    }
    clock_gettime(CLOCK_MONOTONIC, &b);
    printf("%d %f %f\n", dat != NULL, (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) * 1e-9,
           (StatusKib("VmHWM:") - before) / 1024.0);
    fflush(stdout);
    _exit(0);
  }
} loadAlone;

Cost Measure(const std::string &path, bool game) {
  Cost cost = {false, -1, -1};
  std::string how = std::string(game ? "game:" : "library:") + path;
  std::string command = "VELDRAK_LOAD='" + how + "' /proc/" + std::to_string(getpid()) + "/exe";
  FILE *child = popen(command.c_str(), "r");
  if (!child) return cost;
  int loaded = 0;
  if (fscanf(child, "%d %lf %lf", &loaded, &cost.seconds, &cost.peakMib) == 3) cost.loaded = loaded;
  if (pclose(child) != 0) cost.loaded = false;
  return cost;
}

struct Case {
  const char *name;
  std::string (*make)();  // NULL: the game's own veldrak.dat
  double seconds;         // the bound on the game's load
  double mib;             // the bound on its peak
};

// The time bounds hold on a loaded machine: on an idle one each load takes a
// fifth of its bound or less. The memory bounds are a tenth or so above what
// the loads take (docs/loading.md has the figures): the largest files' blocks
// given back late would pass a looser bound.
const Case cases[] = {
    {"veldrak.dat", NULL, 2, 8},
    {"the largest plain file", LargestPlainFile, 5, 48},
    {"the largest unpacking, compressed whole", LargestUnpackingFile, 5, 176},
    {"the largest unpacking, one compressed object", LargestUnpackingObject, 5, 160},
    {"the most objects", MostObjects, 2, 2},
};

TEST(LoadResources, TheLargestFileEachLimitLetsThroughLoadsWithinItsBounds) {
  StartHeadless();
  char dir[] = "/tmp/veldrak-resources-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  printf("%-46s %10s %10s %11s %11s\n", "file", "game MiB", "game s", "library MiB",
         "library s");
  for (const Case &c : cases) {
    std::string path = c.make ? std::string(dir) + "/large.dat" : "veldrak.dat";
    if (c.make) {
      std::string bytes = c.make();
      FILE *f = fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
      ASSERT_EQ(fclose(f), 0);
    }
    Cost game = Measure(path, true);
    Cost library = Measure(path, false);
    printf("%-46s %10.1f %10.2f %11.1f %11.2f\n", c.name, game.peakMib, game.seconds,
           library.peakMib, library.seconds);
    EXPECT_TRUE(game.loaded) << c.name;
    EXPECT_LE(game.seconds, c.seconds) << c.name;
    EXPECT_LE(game.peakMib, c.mib) << c.name;
    // Hardly above the library's own, which holds no more than what it made.
    if (library.loaded) EXPECT_LE(game.peakMib, library.peakMib * 1.1 + 1) << c.name;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
