#ifndef VELDRAK_TESTS_HEADLESS_H
#define VELDRAK_TESTS_HEADLESS_H

#include <allegro.h>

// The library on its SYSTEM_NONE driver at 32 bits: memory bitmaps, no window.
// Safe to call from every test; the library starts once per process.
void StartHeadless();

// The built assets and the game objects, as start-up leaves them, with a memory
// bitmap standing in for the window so whole frames can run. Everything the
// shell and the play tick keep between frames is put back to its start value,
// and the library's input globals are cleared.
void StartGameHeadless();

// RunOuterLoop, but a loop that fails to end, with or without running frames,
// ends the test program after `seconds`: the test fails instead of hanging.
void RunOuterLoopWithin(unsigned seconds);

class Peasant;
// Sends a peasant out and runs it by its own rules up to the update before its
// first blow, which then lands in the next tick.
void BringToFirstBlow(Peasant *p);

// Colour of one pixel, comparable whatever the pixel layout.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
Rgb PixelAt(BITMAP *bmp, int x, int y);
bool IsMask(BITMAP *bmp, int x, int y);

// A printed number's cells: how many pixels of the w x h area at (x, y) are
// black ink and how many the cell colour.
struct Ink {
  int inks, cells;
};
Ink CountInk(BITMAP *bmp, int x, int y, int w, int h);

#endif
