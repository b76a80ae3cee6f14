// The end-to-end scripts' eyes and ears. It draws what the window should show
// straight from veldrak.dat with the library's own drawing (not the game's
// code, so a fault in the game's drawing is not copied into the reference),
// compares window dumps with it pixel for pixel, reads the numbers the game
// prints, and finds the sounds in a capture of the game's audio output.
//
//   refpic picture DAT SCREEN OUT.ppm [SCORE [HEALTH]]
//       SCREEN: mainmenu, prologue, scorescreen (SCORE printed), or play (the
//       field before any peasant: background, whole statue, status bar, and
//       HEALTH and SCORE printed when given).
//   refpic diff A.ppm B.ppm X Y W H [EX EY EW EH]...
//       Compares the rectangle, leaving out the EX.. rectangles (the pointer).
//       Prints "COUNT MINX MINY MAXX MAXY" of the differing pixels.
//   refpic columns A.ppm B.ppm Y H X0 X1 MINGAP
//       Prints "FIRST LAST" for each group of columns X0..X1-1 in which the
//       pictures differ within rows Y..Y+H-1; groups are MINGAP columns apart.
//   refpic number DAT SCREEN DUMP.ppm X Y MAX
//       Prints the number 0..MAX whose "%i" text, as the game prints it at
//       (X, Y) over SCREEN, matches the dump exactly there, or -1.
//   refpic pointer DAT
//       Prints the pointer picture's width and height.
//   refpic cursor DAT
//       Prints the pointer picture as the window system should show it, in
//       xpointer's format (see xpointer.cpp): the mask colour transparent,
//       every other pixel opaque, and the hot spot where the library puts it.
//   refpic playlen WAV RATE FREQ
//       Prints how many output frames at RATE one play of WAV lasts at the
//       relative frequency FREQ (1000 = as recorded).
//   refpic bursts CAPTURE GAPFRAMES
//       The capture is unsigned 16-bit stereo in the machine's byte order, the
//       library's own output. Prints one line "START END LEFTPEAK RIGHTPEAK
//       SOUNDING" (frames, peaks as distance from the silent level) for every
//       stretch of sound; stretches closer than GAPFRAMES are one. SOUNDING
//       leaves out the stretch's silent runs of DROPOUT frames or more, where
//       the sound output skipped (a mixer that fell behind), which no sound of
//       the game holds. The last line is "total FRAMES".
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  const unsigned char *At(int x, int y) const { return &rgb[3 * (y * w + x)]; }
};

int Fail(const char *what, const char *detail = "") {
  fprintf(stderr, "refpic: %s%s\n", what, detail);
  return 2;
}

// Reads a binary PPM with maxval 255, as xwdtopnm writes for a 24-bit display.
bool ReadPpm(const char *path, Image &img) {
  FILE *f = fopen(path, "rb");
  if (!f) return false;
  auto token = [f](std::string &out) {
    out.clear();
    int c = fgetc(f);
    while (c != EOF) {
      if (c == '#') {
        while (c != EOF && c != '\n') c = fgetc(f);
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        if (!out.empty()) return true;
      } else {
        out += (char)c;
      }
      c = fgetc(f);
    }
    return !out.empty();
  };
  std::string magic, w, h, maxval;
  bool ok =
      token(magic) && token(w) && token(h) && token(maxval) && magic == "P6" && maxval == "255";
  if (ok) {
    img.w = atoi(w.c_str());
    img.h = atoi(h.c_str());
    img.rgb.resize(3 * (size_t)img.w * img.h);
    ok = img.w > 0 && img.h > 0 && fread(img.rgb.data(), 1, img.rgb.size(), f) == img.rgb.size();
  }
  fclose(f);
  return ok;
}

bool WritePpm(const char *path, BITMAP *bmp) {
  FILE *f = fopen(path, "wb");
  if (!f) return false;
  fprintf(f, "P6\n%d %d\n255\n", bmp->w, bmp->h);
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++) {
      int c = getpixel(bmp, x, y);
      unsigned char px[3] = {(unsigned char)getr32(c), (unsigned char)getg32(c),
                             (unsigned char)getb32(c)};
      fwrite(px, 1, 3, f);
    }
  return fclose(f) == 0;
}

void Start() {
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);
}

DATAFILE *LoadData(const char *path) {
  DATAFILE *data = load_datafile(path);
  if (!data) return NULL;
  for (int i = 0; i < 11; i++)
    if (data[i].type == DAT_END || data[i].type != DAT_BITMAP) return NULL;
  return data;
}

BITMAP *Bmp(DATAFILE *data, int index) { return (BITMAP *)data[index].dat; }

void PrintNumber(BITMAP *target, int x, int y, int value) {
  textprintf_ex(target, font, x, y, makecol(0, 0, 0), makecol(232, 242, 151), "%i", value);
}

// The screen without any number on it; NULL for an unknown name.
BITMAP *Compose(DATAFILE *data, const char *screen) {
  BITMAP *out = create_bitmap(800, 320);
  clear_to_color(out, makecol(0, 0, 0));
  draw_sprite(out, Bmp(data, 0), 0, 0);
  if (!strcmp(screen, "mainmenu")) {
    draw_sprite(out, Bmp(data, 2), 0, 0);
  } else if (!strcmp(screen, "prologue")) {
    draw_sprite(out, Bmp(data, 7), 0, 0);
  } else if (!strcmp(screen, "scorescreen")) {
    draw_sprite(out, Bmp(data, 8), 0, 0);
  } else if (!strcmp(screen, "play")) {
    // The whole statue is the sheet's first 96 x 128 frame.
    masked_blit(Bmp(data, 9), out, 0, 0, 352, 142, 96, 128);
    draw_sprite(out, Bmp(data, 10), 0, 0);
  } else {
    destroy_bitmap(out);
    return NULL;
  }
  return out;
}

int Picture(int argc, char **argv) {
  if (argc < 5) return Fail("picture DAT SCREEN OUT.ppm [SCORE [HEALTH]]");
  DATAFILE *data = LoadData(argv[2]);
  if (!data) return Fail("cannot load the pictures of ", argv[2]);
  BITMAP *out = Compose(data, argv[3]);
  if (!out) return Fail("unknown screen ", argv[3]);
  bool play = !strcmp(argv[3], "play");
  if (argc > 6 && play) PrintNumber(out, 728, 37, atoi(argv[6]));
  if (argc > 5) PrintNumber(out, play ? 45 : 384, play ? 37 : 157, atoi(argv[5]));
  if (!WritePpm(argv[4], out)) return Fail("cannot write ", argv[4]);
  return 0;
}

struct Rect {
  int x, y, w, h;
  bool Has(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

int Diff(int argc, char **argv) {
  if (argc < 8 || (argc - 8) % 4 != 0) return Fail("diff A.ppm B.ppm X Y W H [EX EY EW EH]...");
  Image a, b;
  if (!ReadPpm(argv[2], a)) return Fail("cannot read ", argv[2]);
  if (!ReadPpm(argv[3], b)) return Fail("cannot read ", argv[3]);
  Rect area{atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atoi(argv[7])};
  std::vector<Rect> skip;
  for (int i = 8; i + 3 < argc; i += 4)
    skip.push_back({atoi(argv[i]), atoi(argv[i + 1]), atoi(argv[i + 2]), atoi(argv[i + 3])});
  long count = 0;
  int minx = -1, miny = -1, maxx = -1, maxy = -1;
  for (int y = area.y; y < area.y + area.h; y++)
    for (int x = area.x; x < area.x + area.w; x++) {
      bool skipped = false;
      for (const Rect &r : skip) skipped = skipped || r.Has(x, y);
      if (skipped) continue;
      // Outside either picture counts as a difference: a wrong size is one.
      bool inA = x >= 0 && y >= 0 && x < a.w && y < a.h;
      bool inB = x >= 0 && y >= 0 && x < b.w && y < b.h;
      if (inA && inB && !memcmp(a.At(x, y), b.At(x, y), 3)) continue;
      if (count == 0 || x < minx) minx = x;
      if (count == 0 || x > maxx) maxx = x;
      if (count == 0 || y < miny) miny = y;
      if (count == 0 || y > maxy) maxy = y;
      count++;
    }
  printf("%ld %d %d %d %d\n", count, minx, miny, maxx, maxy);
  return 0;
}

// Columns in which A and B differ anywhere in rows Y..Y+H-1, grouped into
// figures: columns closer than MINGAP belong to one.
int Columns(int argc, char **argv) {
  if (argc < 9) return Fail("columns A.ppm B.ppm Y H X0 X1 MINGAP");
  Image a, b;
  if (!ReadPpm(argv[2], a)) return Fail("cannot read ", argv[2]);
  if (!ReadPpm(argv[3], b)) return Fail("cannot read ", argv[3]);
  int y0 = atoi(argv[4]), h = atoi(argv[5]), x0 = atoi(argv[6]), x1 = atoi(argv[7]);
  int mingap = atoi(argv[8]);
  if (a.w != b.w || a.h != b.h || y0 < 0 || y0 + h > a.h || x0 < 0 || x1 > a.w)
    return Fail("columns: the pictures differ in size or the strip lies outside them");
  int start = -1, last = -1;
  for (int x = x0; x < x1; x++) {
    bool differs = false;
    for (int y = y0; !differs && y < y0 + h; y++) differs = memcmp(a.At(x, y), b.At(x, y), 3) != 0;
    if (!differs) continue;
    if (start >= 0 && x - last >= mingap) {
      printf("%d %d\n", start, last);
      start = -1;
    }
    if (start < 0) start = x;
    last = x;
  }
  if (start >= 0) printf("%d %d\n", start, last);
  return 0;
}

int Number(int argc, char **argv) {
  if (argc < 8) return Fail("number DAT SCREEN DUMP.ppm X Y MAX");
  DATAFILE *data = LoadData(argv[2]);
  if (!data) return Fail("cannot load the pictures of ", argv[2]);
  BITMAP *base = Compose(data, argv[3]);
  if (!base) return Fail("unknown screen ", argv[3]);
  Image dump;
  if (!ReadPpm(argv[4], dump)) return Fail("cannot read ", argv[4]);
  int x0 = atoi(argv[5]), y0 = atoi(argv[6]), max = atoi(argv[7]);
  BITMAP *work = create_bitmap(800, 320);
  for (int n = 0; n <= max; n++) {
    blit(base, work, 0, 0, 0, 0, 800, 320);
    PrintNumber(work, x0, y0, n);
    // One cell past the text, so that "1" is not taken for "10".
    int cells = (int)std::to_string(n).size() + 1;
    bool same = true;
    for (int y = y0; same && y < y0 + text_height(font); y++)
      for (int x = x0; same && x < x0 + cells * text_length(font, "0"); x++) {
        if (x >= dump.w || y >= dump.h || x >= 800 || y >= 320) {
          same = false;
          break;
        }
        int c = getpixel(work, x, y);
        const unsigned char *p = dump.At(x, y);
        same = p[0] == getr32(c) && p[1] == getg32(c) && p[2] == getb32(c);
      }
    if (same) {
      printf("%d\n", n);
      return 0;
    }
  }
  printf("-1\n");
  return 0;
}

int Pointer(int argc, char **argv) {
  if (argc < 3) return Fail("pointer DAT");
  DATAFILE *data = LoadData(argv[2]);
  if (!data) return Fail("cannot load the pictures of ", argv[2]);
  printf("%d %d\n", Bmp(data, 3)->w, Bmp(data, 3)->h);
  return 0;
}

int Cursor(int argc, char **argv) {
  if (argc < 3) return Fail("cursor DAT");
  DATAFILE *data = LoadData(argv[2]);
  if (!data) return Fail("cannot load the pictures of ", argv[2]);
  BITMAP *p = Bmp(data, 3);
  // The library's focus point for a picture given none of its own.
  printf("%d %d 1 1\n", p->w, p->h);
  for (int y = 0; y < p->h; y++) {
    for (int x = 0; x < p->w; x++) {
      int c = getpixel(p, x, y);
      unsigned long argb = c == bitmap_mask_color(p)
                               ? 0
                               : 0xff000000UL | (unsigned long)getr32(c) << 16 |
                                     (unsigned long)getg32(c) << 8 | (unsigned long)getb32(c);
      printf("%s%08lx", x ? " " : "", argb);
    }
    printf("\n");
  }
  return 0;
}

int PlayLength(int argc, char **argv) {
  if (argc < 5) return Fail("playlen WAV RATE FREQ");
  SAMPLE *s = load_sample(argv[2]);
  if (!s) return Fail("cannot load ", argv[2]);
  double seconds = (double)s->len / s->freq * 1000.0 / atof(argv[4]);
  printf("%ld\n", (long)(seconds * atof(argv[3]) + 0.5));
  return 0;
}

int Bursts(int argc, char **argv) {
  if (argc < 4) return Fail("bursts CAPTURE GAPFRAMES");
  FILE *f = fopen(argv[2], "rb");
  if (!f) return Fail("cannot read ", argv[2]);
  long gap = atol(argv[3]);
  const int silent = 0x8000;
  const long dropout = 64;
  long frame = 0, start = -1, last = -1, skipped = 0;
  int lpeak = 0, rpeak = 0;
  // The library asks ALSA for U16, unsigned 16 bits in the machine's own byte
  // order, and the capture file holds them so.
  uint16_t px[2];
  auto report = [&]() {
    printf("%ld %ld %d %d %ld\n", start, last + 1, lpeak, rpeak, last + 1 - start - skipped);
  };
  while (fread(px, 2, 2, f) == 2) {
    int l = px[0], r = px[1];
    if (frame == 0 && (l != silent || r != silent)) {
      fclose(f);
      return Fail("the capture does not open on unsigned 16-bit stereo silence: ", argv[2]);
    }
    int dl = abs(l - silent), dr = abs(r - silent);
    if (dl || dr) {
      if (start >= 0 && frame - last > gap) {
        report();
        start = -1;
      }
      if (start < 0) {
        start = frame;
        lpeak = rpeak = skipped = 0;
      } else if (frame - last - 1 >= dropout) {
        skipped += frame - last - 1;
      }
      last = frame;
      if (dl > lpeak) lpeak = dl;
      if (dr > rpeak) rpeak = dr;
    }
    frame++;
  }
  fclose(f);
  if (start >= 0) report();
  printf("total %ld\n", frame);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2)
    return Fail("picture | diff | columns | number | pointer | cursor | playlen | bursts");
  std::string cmd = argv[1];
  if (cmd == "diff") return Diff(argc, argv);
  if (cmd == "bursts") return Bursts(argc, argv);
  if (cmd == "columns") return Columns(argc, argv);
  Start();
  if (cmd == "picture") return Picture(argc, argv);
  if (cmd == "number") return Number(argc, argv);
  if (cmd == "pointer") return Pointer(argc, argv);
  if (cmd == "cursor") return Cursor(argc, argv);
  if (cmd == "playlen") return PlayLength(argc, argv);
  return Fail("unknown command ", argv[1]);
}
