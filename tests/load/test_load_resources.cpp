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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "datafile.h"
#include "headless.h"
#include "lzss_zeros.h"
#include "noise.h"

namespace {

std::string Be32(uint32_t v) {
  return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}
std::string Be16(uint32_t v) { return std::string{(char)(v >> 8), (char)v}; }

std::string Chunk(const std::string &content) {
  return Be32(content.size()) + Be32(content.size()) + content;
}

std::string BitmapHead(int bits, int w, int h) { return Be16((uint16_t)bits) + Be16(w) + Be16(h); }

// A plain file of exactly MaxDatafileBytes: the largest 32-bit bitmap (3
// bytes a pixel stored) 8192 wide that fits, and plain bytes to fill it up.
std::string LargestPlainFile() {
  const int w = 8192, h = 1364;
  std::string bitmap = Chunk(BitmapHead(32, w, h) + Noise(3L * w * h));
  long rest = MaxDatafileBytes - 8 - 4 - 4 - (long)bitmap.size() - 4 - 8;
  return "slh.ALL." + Be32(2) + Be32(DAT_BITMAP) + bitmap + Be32(DAT_DATA) + Chunk(Noise(rest));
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
  return "slh!" + PackedPieces({{head, pixels}, {Be32(DAT_DATA) + Be32(rest) + Be32(rest), rest}});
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

// The deepest nesting the check takes, compressed whole: 15 datafiles within
// the file's own, the innermost holding one 24-bit bitmap of zeros as large as
// the unpacked limit allows. Every byte of it is read through every level.
std::string DeepestNesting() {
  const int w = 8192, h = 1365;
  long pixels = 3L * w * h;
  long size = 6 + pixels;
  std::string head = Be32(1) + Be32(DAT_BITMAP) + Be32(size) + Be32(size) + BitmapHead(24, w, h);
  size += 16;  // the innermost datafile: its count, the bitmap's type and sizes
  for (int i = 0; i < 15; i++) {
    head = Be32(1) + Be32(DAT_FILE) + Be32(size) + Be32(size) + head;
    size += 16;
  }
  return "slh!" + PackedPieces({{"ALL." + head, pixels}});
}

// MaxObjects 8-bit bitmaps 4 pixels wide and as high as the file's limit lets
// them be: the most a load keeps, since each row costs a line pointer beside
// its pixels, which grow fourfold at the game's depth.
std::string NarrowestBitmaps() {
  const int w = 4;
  const int h = (int)(((MaxDatafileBytes - 12) / MaxObjects - 18) / w);
  std::string bitmap = Be32(DAT_BITMAP) + Chunk(BitmapHead(8, w, h) + std::string(w * h, 'n'));
  std::string objects;
  objects.reserve(bitmap.size() * MaxObjects);
  for (long i = 0; i < MaxObjects; i++) objects += bitmap;
  return "slh.ALL." + Be32(MaxObjects) + objects;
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
  double cpu;      // seconds of the process's CPU time
  double peakMib;  // above what the process held before the load
};

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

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
    double start = CpuSeconds();
    DATAFILE *dat = NULL;
    if (game) {
      char why[256] = "";
      if (OpenDatafile(path, &dat, why, sizeof why) != FileOk) dat = NULL;
    } else {
      dat = load_datafile(path);
    }
    double cpu = CpuSeconds() - start;
    printf("%d %f %f\n", dat != NULL, cpu, (StatusKib("VmHWM:") - before) / 1024.0);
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
  if (fscanf(child, "%d %lf %lf", &loaded, &cost.cpu, &cost.peakMib) == 3) cost.loaded = loaded;
  if (pclose(child) != 0) cost.loaded = false;
  return cost;
}

struct Case {
  const char *name;
  std::string (*make)();  // NULL: the game's own veldrak.dat
  double ratio;           // the bound on the game's CPU time, against the library's
  double mib;             // the bound on its peak
};

// Time is judged against the library's own load of the same file, measured
// beside it: a busy machine slows both alike, and only ever adds time, so the
// fastest of a few tries of each is compared. Small loads get 20 ms of slack,
// as a few milliseconds of CPU vary more than their ratio could show; a
// compressed object is unpacked twice, by the check and by the load, so that
// no copy of it is kept between them. The
// memory bounds are a tenth or so above what the loads take (docs/loading.md
// has the figures): the largest files' blocks given back late would pass a
// looser bound. The narrowest bitmaps come near the most any file within the
// limits can make: their bound is what docs/loading.md works out for them,
// 192.0 MiB kept and at most a megabyte of the file and one bitmap's first
// copy beside it while it loads.
const Case cases[] = {
    {"veldrak.dat", NULL, 1.5, 8},
    {"the largest plain file", LargestPlainFile, 1.5, 48},
    {"the largest unpacking, compressed whole", LargestUnpackingFile, 1.5, 176},
    {"the largest unpacking, one compressed object", LargestUnpackingObject, 2.5, 160},
    {"the deepest nesting, compressed whole", DeepestNesting, 1.5, 82},
    {"the narrowest bitmaps", NarrowestBitmaps, 1.5, 194},
    {"the most objects", MostObjects, 1.5, 2},
};

const int Tries = 5;
const double SlackSeconds = 0.02;

TEST(LoadResources, TheLargestFileEachLimitLetsThroughLoadsWithinItsBounds) {
  StartHeadless();
  char dir[] = "/tmp/veldrak-resources-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  printf("%-46s %10s %10s %11s %11s\n", "file", "game MiB", "game CPU s", "library MiB",
         "library CPU s");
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
    for (int i = 1; i < Tries && game.cpu > library.cpu * c.ratio + SlackSeconds; i++) {
      game.cpu = std::min(game.cpu, Measure(path, true).cpu);
      library.cpu = std::min(library.cpu, Measure(path, false).cpu);
    }
    printf("%-46s %10.1f %10.2f %11.1f %11.2f\n", c.name, game.peakMib, game.cpu, library.peakMib,
           library.cpu);
    EXPECT_TRUE(game.loaded) << c.name;
    EXPECT_LE(game.peakMib, c.mib) << c.name;
    // Hardly above the library's own, which holds no more than what it made.
    if (library.loaded) {
      EXPECT_LE(game.peakMib, library.peakMib * 1.1 + 1) << c.name;
      EXPECT_LE(game.cpu, library.cpu * c.ratio + SlackSeconds) << c.name;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
