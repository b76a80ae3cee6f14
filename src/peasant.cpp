/*
 * Moves one attacker through waiting, running, swinging and shock, one step per call. Attack sends
 * him out, UpdatePeasant does the rest, and a finished shock adds a kill and puts him back at his
 * start. The animations share frameDelay and frame, so a change to attack or shock sets both
 * afresh.
 */
#include "peasant.h"

Peasant::Peasant(int startX, int direction)
    : x(startX), startX(startX), y(242), state(Idle), direction(direction), frameDelay(3), frame(0),
      lastRunFrame(12), lastAttackFrame(2), lastShockFrame(6), attackPause(10), swinging(0),
      hitStatue(0), kills(0) {}

// A bolt holds frame 2 for two ticks; testing only runners and attackers keeps the second from
// restarting a shock.
void Peasant::UpdatePeasant(int lightningFrame, int mouseX) {
  // Every block re-reads state: a shock or a stop takes effect in the same call.
  if ((state == Running || state == Attacking) && lightningFrame == 2) TestCollision(mouseX);

  if (state == Running) {
    if (direction == 0) {
      x += 1;
      if (x > 339) {
        state = Attacking;
        frameDelay = 3;
        frame = 0;
      }
    } else {
      x -= 1;
      if (x <= 429) {
        state = Attacking;
        frameDelay = 3;
        frame = 0;
      }
    }
    // Also on the stopping step, so the first swing starts from 2.
    frameDelay -= 1;
    if (frameDelay == 0 && state == Running) {
      frame += 1;
      if (frame > lastRunFrame) frame = 0;
      frameDelay = 3;
    }
  }

  if (state == Attacking) {
    hitStatue = 0;
    if (swinging == 0) {
      attackPause -= 1;
      if (attackPause == 0) {
        swinging = 1;
        attackPause = 10;
      }
    }
    if (swinging == 1) {
      frameDelay -= 1;
      if (frameDelay == 0) {
        frame += 1;
        frameDelay = 5;
      }
      // The first blow lands on the 21st attacking call, later ones 24 apart. hitStatue lasts
      // until the next call, so it must be read after each.
      if (frame > lastAttackFrame) {
        frame = 0;
        swinging = 0;
        hitStatue = 1;
      }
    }
  }

  if (state == Shocked) {
    hitStatue = 0;
    frameDelay -= 1;
    if (frameDelay == 0) {
      frame += 1;
      frameDelay = 3;
    }
    if (frame > lastShockFrame) {
      kills += 1;
      ResetPeasant();
    }
  }
}

void Peasant::TestCollision(int mouseX) {
  // Leaves attackPause and swinging: the reset at the end of the shock restores them.
  if (x < mouseX && mouseX < x + 32) {
    state = Shocked;
    frame = 0;
    frameDelay = 3;
  }
}

void Peasant::Attack() {
  if (state == Idle) state = Running;
}

// Keeps kills, which the score is summed from; TotalReset clears them.
void Peasant::ResetPeasant() {
  x = startX;
  state = Idle;
  frameDelay = 3;
  frame = 0;
  lastRunFrame = 12;
  lastAttackFrame = 2;
  lastShockFrame = 6;
  attackPause = 10;
  swinging = 0;
  hitStatue = 0;
}

void Peasant::TotalReset() {
  ResetPeasant();
  kills = 0;
}
