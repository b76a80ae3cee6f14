/*
 * Runs one tick of play and draws it. The tick sends out a peasant when one is due, then moves the
 * bolt, the peasants and the statue in that order, so a bolt's third picture shocks, and a last
 * blow starts the collapse, within the same tick. Drawing only reads that state.
 */
#include "play.h"

#include <allegro.h>

#include <cstdlib>

#include "assets.h"
#include "shell.h"

int gameProgress = 0;
int enemyDelay = 100;
int currentPeasant = 0;

// Looked up only when a delay runs out: at tick 1000 the wait drops from 100 to 80. Past 5999 the
// count and the slow pace start again.
static int NextEnemyDelay() {
  if (gameProgress <= 999) return 100;
  if (gameProgress <= 1999) return 80;
  if (gameProgress <= 2999) return 60;
  if (gameProgress <= 3999) return 40;
  if (gameProgress <= 4999) return 20;
  if (gameProgress <= 5999) return 10;
  gameProgress = 0;
  return 100;
}

void PlayTick() {
  gameProgress += 1;
  enemyDelay -= 1;
  score = 0;

  if (enemyDelay == 0) {
    enemyDelay = NextEnemyDelay();
    // One pick per attempt: a busy peasant means nobody goes out this time.
    currentPeasant = rand() % numberOfPeasants;
    if (peasants[currentPeasant]->state == Idle) peasants[currentPeasant]->Attack();
  }

  SampleButton();
  if (StrikeSoundDue(mb, *lightning, mouseStillPressed)) play_sample(strikeSample, 150, 0, 700, 0);
  lightning->UpdateLightning((float)mouse_x, (float)mouse_y, mb, mouseStillPressed);
  // Comes after both readers of mouseStillPressed: updated sooner, a new press would look held and
  // start no bolt.
  KeepPressEdge();

  for (int i = 0; i < numberOfPeasants; i++) {
    peasants[i]->UpdatePeasant(lightning->frame, mouse_x);
    // Each blow lands at once, so two on one tick with 1 health left take only one.
    if (peasants[i]->hitStatue == 1 && stattue->health > 0) stattue->health -= 1;
  }

  stattue->UpdateStattue();

  for (int i = 0; i < numberOfPeasants; i++) score += peasants[i]->kills;
}

void EndOfGame() {
  gameState = 0;
  // Goes before the screen is chosen, as it sets the main menu. It also clears startGame, which
  // would otherwise skip the menu loop.
  menu->ResetMenu();
  menu->screen = ScoreScreen;
  stattue->ResetStattue();
  // score is left alone, so the score screen can still show it once the kills are gone.
  for (int i = 0; i < numberOfPeasants; i++) peasants[i]->TotalReset();
}

void DrawPlayField() {
  // Never cleared: the background repaints the whole buffer.
  draw_sprite(buffer, bg, 0, 0);
  // The fall puts frame back to 0, so without this test the first picture would reappear.
  if (stattue->standing == 1)
    draw_sprite(buffer, stattueimg[stattue->frame], stattue->x, stattue->y);
  if (lightning->active == 1)
    draw_sprite(buffer, lightningimg[lightning->frame], (int)lightning->x - 100, 0);

  for (int i = 0; i < numberOfPeasants; i++) {
    const Peasant &p = *peasants[i];
    // Right-hand peasants share the frames, mirrored.
    if (p.state == Running && p.direction == 0) draw_sprite(buffer, runningimg[p.frame], p.x, p.y);
    if (p.state == Attacking && p.direction == 0)
      draw_sprite(buffer, peasantimg[p.frame], p.x, p.y);
    if (p.state == Shocked && p.direction == 0) draw_sprite(buffer, shockedimg[p.frame], p.x, p.y);
    if (p.state == Running && p.direction == 1)
      draw_sprite_h_flip(buffer, runningimg[p.frame], p.x, p.y);
    if (p.state == Attacking && p.direction == 1)
      draw_sprite_h_flip(buffer, peasantimg[p.frame], p.x, p.y);
    if (p.state == Shocked && p.direction == 1)
      draw_sprite_h_flip(buffer, shockedimg[p.frame], p.x, p.y);
  }

  draw_sprite(buffer, statusbar, 0, 0);
}

void DrawPlayNumbers() {
  PrintNumber(728, 37, stattue->health);
  PrintNumber(45, 37, score);
}
