// The pointer as the X server shows it, read through the XFixes extension:
// whatever window it is over, and whoever drew it (a program's own cursor, or
// a cursor that wine made from a Windows one).
//
//   xpointer
//       Prints the cursor now shown on $DISPLAY, in the format that refpic
//       cursor writes for the game's picture:
//       "W H XHOT YHOT" on the first line, then one line a row of W pixels,
//       each 8 hexadecimal digits of ARGB (alpha premultiplied, as X keeps it).
//   xpointer compare REF GOT [exact|padded]
//       Compares two such files. "exact" (the default) wants them the same in
//       size, hot spot and every pixel. "padded" lets GOT be larger, as a
//       system that makes every cursor one size pads the picture: the same hot
//       spot, REF's pixels the same at the top left, and every pixel beyond
//       them fully transparent. Prints "same", or what differs; exits 0 only
//       when the same.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Pointer {
  int w = 0, h = 0, xhot = 0, yhot = 0;
  std::vector<unsigned long> argb;
};

int Fail(const char *what, const char *detail = "") {
  fprintf(stderr, "xpointer: %s%s\n", what, detail);
  return 2;
}

int Show() {
  Display *display = XOpenDisplay(NULL);
  if (!display) return Fail("cannot open the display ", getenv("DISPLAY") ? getenv("DISPLAY") : "");
  int event, error;
  if (!XFixesQueryExtension(display, &event, &error)) return Fail("the server has no XFIXES");
  XFixesCursorImage *image = XFixesGetCursorImage(display);
  if (!image) return Fail("the server gave no cursor image");
  printf("%d %d %d %d\n", image->width, image->height, image->xhot, image->yhot);
  for (int y = 0; y < image->height; y++) {
    for (int x = 0; x < image->width; x++)
      // An unsigned long each, whatever its width: ARGB in the low 32 bits.
      printf("%s%08lx", x ? " " : "", image->pixels[y * image->width + x] & 0xffffffffUL);
    printf("\n");
  }
  XFree(image);
  XCloseDisplay(display);
  return 0;
}

bool Read(const char *path, Pointer &p) {
  FILE *f = fopen(path, "r");
  if (!f) return false;
  bool ok = fscanf(f, "%d %d %d %d", &p.w, &p.h, &p.xhot, &p.yhot) == 4 && p.w > 0 && p.h > 0 &&
            p.w <= 1024 && p.h <= 1024;
  if (ok) {
    p.argb.resize((size_t)p.w * p.h);
    for (unsigned long &px : p.argb) ok = ok && fscanf(f, "%lx", &px) == 1;
  }
  fclose(f);
  return ok;
}

int Compare(int argc, char **argv) {
  if (argc < 4) return Fail("compare REF GOT [exact|padded]");
  std::string how = argc > 4 ? argv[4] : "exact";
  if (how != "exact" && how != "padded") return Fail("unknown comparison ", argv[4]);
  Pointer ref, got;
  if (!Read(argv[2], ref)) return Fail("cannot read ", argv[2]);
  if (!Read(argv[3], got)) return Fail("cannot read ", argv[3]);
  bool sized = how == "exact" ? got.w == ref.w && got.h == ref.h : got.w >= ref.w && got.h >= ref.h;
  if (!sized || ref.xhot != got.xhot || ref.yhot != got.yhot) {
    printf("%d x %d with its hot spot at %d,%d where %s%d x %d at %d,%d was expected\n", got.w,
           got.h, got.xhot, got.yhot, how == "exact" ? "" : "at least ", ref.w, ref.h, ref.xhot,
           ref.yhot);
    return 1;
  }
  long wrong = 0;
  int fx = -1, fy = -1;
  unsigned long want = 0;
  for (int y = 0; y < got.h; y++)
    for (int x = 0; x < got.w; x++) {
      bool inside = x < ref.w && y < ref.h;
      unsigned long r = inside ? ref.argb[y * ref.w + x] : 0, g = got.argb[y * got.w + x];
      if (r == g) continue;
      if (wrong++ == 0) fx = x, fy = y, want = r;
    }
  if (wrong) {
    printf("%ld pixels differ, the first at %d,%d: %08lx where %08lx was expected\n", wrong, fx, fy,
           got.argb[fy * got.w + fx], want);
    return 1;
  }
  printf("same\n");
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 1) return Show();
  if (!strcmp(argv[1], "compare")) return Compare(argc, argv);
  return Fail("usage: xpointer | xpointer compare REF GOT [exact|opaque]");
}
