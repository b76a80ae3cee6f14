// Start-up time as the player sees it: from just before the game's process is
// made to the first look at its window that shows the main menu.
//
//   veldrak_first_frame capture REFERENCE -- COMMAND...
//     runs the game until its window holds still, keeps that picture
//   veldrak_first_frame measure REFERENCE -- COMMAND...
//     prints the milliseconds until the window first shows that picture
//
// Both stop the game they started. DISPLAY names the X server.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game_window.h"

namespace {

const int W = gameWidth, H = gameHeight;
using Clock = std::chrono::steady_clock;
using Picture = std::vector<uint32_t>;

bool Grab(Display *d, Window w, Picture *out) {
  XImage *img = XGetImage(d, w, 0, 0, W, H, AllPlanes, ZPixmap);
  if (!img) return false;
  out->resize(W * H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) (*out)[y * W + x] = (uint32_t)XGetPixel(img, x, y) & 0xffffff;
  XDestroyImage(img);
  return true;
}

// The pointer may differ; a frame of the menu matches in all but a sliver.
bool Matches(const Picture &a, const Picture &b) {
  if (a.size() != b.size()) return false;
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); i++) differ += a[i] != b[i];
  return differ * 100 <= a.size();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 5 || strcmp(argv[3], "--") != 0) {
    fprintf(stderr, "usage: %s capture|measure REFERENCE -- COMMAND...\n", argv[0]);
    return 2;
  }
  bool capture = strcmp(argv[1], "capture") == 0;
  const char *referencePath = argv[2];
  char **command = argv + 4;

  Display *d = XOpenDisplay(nullptr);
  if (!d) {
    fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXErrors);
  if (FindGameWindow(d)) {
    fprintf(stderr, "an 800 x 320 window is already up on this display\n");
    return 2;
  }

  Picture reference;
  if (!capture) {
    FILE *f = fopen(referencePath, "rb");
    reference.resize(W * H);
    if (!f || fread(reference.data(), 4, W * H, f) != (size_t)(W * H)) {
      fprintf(stderr, "cannot read %s\n", referencePath);
      return 2;
    }
    fclose(f);
  }

  Clock::time_point start = Clock::now();
  pid_t pid = Launch(command);
  Picture seen, last;
  int still = 0;
  for (;;) {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (ms > 30000) {
      fprintf(stderr, "no main menu within 30 s\n");
      Stop(pid);
      return 1;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      fprintf(stderr, "the game ended before its menu was seen\n");
      return 1;
    }
    Window w = FindGameWindow(d);
    Clock::time_point looked = Clock::now();
    if (w && Grab(d, w, &seen)) {
      if (capture) {
        still = seen == last ? still + 1 : 0;
        last = seen;
        if (still >= 30) break;
      } else if (Matches(seen, reference)) {
        // The frame came up between the last look and this one; the time this
        // look began is within a millisecond or two of it.
        printf("%.1f\n", std::chrono::duration<double, std::milli>(looked - start).count());
        break;
      }
    }
    usleep(capture ? 50000 : 1000);
  }
  Stop(pid);
  if (capture) {
    FILE *f = fopen(referencePath, "wb");
    if (!f || fwrite(last.data(), 4, W * H, f) != (size_t)(W * H)) {
      fprintf(stderr, "cannot write %s\n", referencePath);
      return 2;
    }
    fclose(f);
  }
  XCloseDisplay(d);
  return 0;
}
