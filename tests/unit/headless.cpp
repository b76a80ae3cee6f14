/*
 * Brings the library and the game to a known state for tests, and reads pixels back from bitmaps.
 * Assets and screen are made only when missing and outlive a test, while objects and globals are
 * renewed on each call. The ink count rests on the pixel reader, which unpacks by the bitmap's own
 * depth.
 */
#include "headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "assets.h"
#include "controls.h"
#include "play.h"
#include "shell.h"

void StartHeadless() {
  static bool started = false;
  if (started) return;
  ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
  set_color_depth(32);
  // Set last: a failed install returns above, so the next call tries again.
  started = true;
}

void StartGameHeadless() {
  StartHeadless();
  // Tests of failed loads release everything, so load again whenever needed.
  if (!data) {
    char message[600];
    ASSERT_EQ(LoadAssets(message, sizeof message), 1) << message;
  }
  if (!screen) {
    screen = create_bitmap(800, 320);
    ASSERT_NE(screen, nullptr);
  }
  if (stattue) DestroyObjects();
  CreateObjects();
  gameState = 0;
  gameRunning = 1;
  closeRequested = 0;
  mb = 0;
  mouseReleased = 1;
  mouseStillPressed = 0;
  mx = my = 0;
  score = 0;
  gameProgress = 0;
  enemyDelay = 100;
  currentPeasant = 0;
  mouse_x = mouse_y = 0;
  mouse_b = 0;
  for (int i = 0; i < KEY_MAX; i++) key[i] = 0;
  key_shifts = 0;
  num_joysticks = 0;
  joy[0] = JOYSTICK_INFO();
  ResetControls();
  // A fixed seed gives each test the same rand() sequence.
  srand(1);
}

void RunOuterLoopWithin(unsigned seconds) {
  alarm(seconds);
  RunOuterLoop();
  // Cancels the pending alarm, which would otherwise end a later test.
  alarm(0);
}

void BringToFirstBlow(Peasant *p) {
  p->Attack();
  for (int i = 0; i < 391; i++) p->UpdatePeasant(0, -1000);
  ASSERT_EQ(p->state, Attacking);
  ASSERT_EQ(p->hitStatue, 0);
}

Rgb PixelAt(BITMAP *bmp, int x, int y) {
  int c = getpixel(bmp, x, y);
  int depth = bitmap_color_depth(bmp);
  return Rgb{getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c)};
}

bool IsMask(BITMAP *bmp, int x, int y) {
  return getpixel(bmp, x, y) == (int)bitmap_mask_color(bmp);
}

Ink CountInk(BITMAP *bmp, int x0, int y0, int w, int h) {
  const Rgb black{0, 0, 0}, cell{232, 242, 151};
  Ink ink{0, 0};
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++) {
      Rgb p = PixelAt(bmp, x, y);
      // A pixel of neither colour adds to neither count, so the sum can be below w * h.
      ink.inks += p == black;
      ink.cells += p == cell;
    }
  return ink;
}
