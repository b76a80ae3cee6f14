/*
 * Turns lost health into a timed collapse; standing goes to 0 only at its end.
 */
#include "stattue.h"

Stattue::Stattue()
    : x(352), y(142), frameDelay(10), frame(0), lastFrame(9), health(100), standing(1),
      collapsing(0) {}

void Stattue::UpdateStattue() {
  if (health <= 0) collapsing = 1;
  if (collapsing == 1) {
    frameDelay -= 1;
    if (frameDelay == 0) {
      frameDelay = 10;
      frame += 1;
    }
    // From frameDelay 10, ten frames of ten ticks take 100 ticks.
    if (frame > lastFrame) {
      frame = 0;
      standing = 0;
      collapsing = 0;
    }
  }
}

void Stattue::ResetStattue() {
  frame = 0;
  collapsing = 0;
  health = 100;
  standing = 1;
}
