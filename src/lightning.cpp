/*
 * Steps the bolt once per tick: a fresh press starts it, and its frames and cooldown must run out
 * before the next.
 */
#include "lightning.h"

Lightning::Lightning() : x(0.0f), y(0.0f), frame(0), active(0), cooldown(0), frameDelay(2) {}

void Lightning::UpdateLightning(float x, float y, int mb, int stillPressed) {
  // Stored on every tick, so a bolt being shown follows the pointer.
  this->x = x;
  this->y = y;

  cooldown -= 1;
  if (cooldown < 0) cooldown = 0;

  if (mb == 1 && active == 0 && cooldown == 0 && stillPressed == 0) active = 1;

  if (active == 1) {
    frameDelay -= 1;
    if (frameDelay == 0) {
      frame += 1;
      frameDelay = 2;
    }
    // Frame 3 comes on the bolt's sixth tick and wraps here, so callers see 0 to 2.
    if (frame > 2) {
      frame = 0;
      active = 0;
      cooldown = 40;
    }
  }
}

int StrikeSoundDue(int mb, const Lightning &bolt, int stillPressed) {
  return (mb == 1 && bolt.active == 0 && bolt.cooldown == 0 && stillPressed == 0) ? 1 : 0;
}
