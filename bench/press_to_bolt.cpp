// Press to bolt on screen, as a player's hand makes it: the real game in its
// window, played through the X server's test input, each kind of press timed
// from the moment it is sent to the first look at the window that shows the
// bolt beside the pointer.
//
//   veldrak_press_to_bolt RUNS -- COMMAND...
//
// Starts the game, takes it into play through Start and Continue, then makes
// RUNS rounds of one press of each kind, a second apart (the bolt ready
// again), each round in a fresh game, and prints each kind's median, least
// and most in milliseconds. A press
// shorter than a frame counts only since the game latches presses. A pad
// cannot be had here (no joystick device); DISPLAY names the X server.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// A patch of sky beside the pointer, which only the bolt changes.
const int aimX = 150, aimY = 90;
const int patchX = aimX - 4, patchY = aimY - 20, patchW = 8, patchH = 40;

std::vector<uint32_t> Patch(Display *d, Window w) {
  std::vector<uint32_t> out;
  XImage *img = XGetImage(d, w, patchX, patchY, patchW, patchH, AllPlanes, ZPixmap);
  if (!img) return out;
  for (int y = 0; y < patchH; y++)
    for (int x = 0; x < patchW; x++) out.push_back((uint32_t)XGetPixel(img, x, y) & 0xffffff);
  XDestroyImage(img);
  return out;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Pause(int ms) { usleep(ms * 1000); }

void MoveTo(Display *d, Window w, int x, int y) {
  XWarpPointer(d, None, w, 0, 0, 0, 0, x, y);
  XSync(d, False);
}

void Button(Display *d, bool down) {
  XTestFakeButtonEvent(d, 1, down, 0);
  XSync(d, False);
}

void Key(Display *d, KeySym sym, bool down) {
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down, 0);
  XSync(d, False);
}

void Click(Display *d, Window w, int x, int y) {
  MoveTo(d, w, x, y);
  Pause(300);
  Button(d, true);
  Pause(100);
  Button(d, false);
  Pause(500);
}

// A fresh game, from the main menu or from play: so the statue stands
// through every round of presses.
void IntoPlay(Display *d, Window w, bool playing) {
  if (playing) {
    Key(d, XK_Escape, true);
    Pause(100);
    Key(d, XK_Escape, false);
    Pause(500);
    Click(d, w, 400, 208);
  }
  Click(d, w, 400, 128);
  Click(d, w, 400, 208);
  MoveTo(d, w, aimX, aimY);
  Pause(1000);
}

struct Kind {
  const char *name;
  void (*press)(Display *, bool down);
  int heldMs;
  std::vector<double> ms;
};

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4 || strcmp(argv[2], "--") != 0) {
    fprintf(stderr, "usage: %s RUNS -- COMMAND...\n", argv[0]);
    return 2;
  }
  const int runs = atoi(argv[1]);
  Display *d = XOpenDisplay(nullptr);
  if (!d) {
    fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXErrors);
  int event, error, major, minor;
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
    fprintf(stderr, "the X server has no XTEST\n");
    return 2;
  }
  pid_t pid = Launch(argv + 3);
  Window w = 0;
  for (int i = 0; i < 3000 && !w; i++, Pause(10)) w = FindGameWindow(d);
  if (!w) {
    fprintf(stderr, "no game window within 30 s\n");
    Stop(pid);
    return 1;
  }
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  // The library reads its first moves against the middle of the window.
  Pause(1000);
  MoveTo(d, w, 400, 160);
  Pause(300);
  IntoPlay(d, w, false);

  auto button = [](Display *x, bool down) { Button(x, down); };
  Kind kinds[] = {
      {"click held 80 ms", button, 80, {}},
      {"click, instant", button, 0, {}},
      {"Space, instant", [](Display *x, bool down) { Key(x, XK_space, down); }, 0, {}},
      {"Enter held 80 ms", [](Display *x, bool down) { Key(x, XK_Return, down); }, 80, {}},
  };
  for (int r = 0; r < runs; r++) {
    if (r > 0) IntoPlay(d, w, true);
    for (Kind &k : kinds) {
      std::vector<uint32_t> before = Patch(d, w);
      Clock::time_point sent = Clock::now();
      k.press(d, true);
      bool down = true, seen = false;
      if (k.heldMs == 0) k.press(d, false), down = false;
      while (Ms(Clock::now() - sent) < 2000 && (!seen || down)) {
        Clock::time_point looked = Clock::now();
        if (down && Ms(looked - sent) >= k.heldMs) k.press(d, false), down = false;
        if (seen) continue;
        std::vector<uint32_t> now = Patch(d, w);
        if (!now.empty() && now != before) {
          k.ms.push_back(Ms(looked - sent));
          seen = true;
        }
      }
      if (down) k.press(d, false);
      if (!seen) fprintf(stderr, "%s: no bolt within 2 s\n", k.name);
      Pause(1000);
    }
  }
  Stop(pid);
  XCloseDisplay(d);
  for (Kind &k : kinds) {
    std::sort(k.ms.begin(), k.ms.end());
    if (k.ms.empty()) {
      printf("  %-20s no bolt seen\n", k.name);
      continue;
    }
    printf("  %-20s %5.1f ms (%.1f-%.1f), %zu of %d seen\n", k.name, k.ms[k.ms.size() / 2],
           k.ms.front(), k.ms.back(), k.ms.size(), runs);
  }
  return 0;
}
