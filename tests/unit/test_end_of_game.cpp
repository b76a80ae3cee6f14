// Counts the heap for this whole test program, the library's calls included.
#include "alloc_counter.h"

#include <gtest/gtest.h>

#include "assets.h"
#include "headless.h"
#include "play.h"
#include "shell.h"

namespace {

class EndOfGameTest : public ::testing::Test {
 protected:
  void SetUp() override { StartGameHeadless(); }

  // The prologue's continue click has been seen: the state play begins from.
  static void EnterPlay() {
    menu->screen = Prologue;
    menu->startGame = 1;
    gameState = 1;
  }

  static void ExpectPeasantAtStart(const Peasant &p, int startX, int direction) {
    const Peasant fresh(startX, direction);
    EXPECT_EQ(p.x, fresh.x);
    EXPECT_EQ(p.startX, fresh.startX);
    EXPECT_EQ(p.y, fresh.y);
    EXPECT_EQ(p.state, fresh.state);
    EXPECT_EQ(p.direction, fresh.direction);
    EXPECT_EQ(p.frameDelay, fresh.frameDelay);
    EXPECT_EQ(p.frame, fresh.frame);
    EXPECT_EQ(p.lastRunFrame, fresh.lastRunFrame);
    EXPECT_EQ(p.lastAttackFrame, fresh.lastAttackFrame);
    EXPECT_EQ(p.lastShockFrame, fresh.lastShockFrame);
    EXPECT_EQ(p.attackPause, fresh.attackPause);
    EXPECT_EQ(p.swinging, fresh.swinging);
    EXPECT_EQ(p.hitStatue, fresh.hitStatue);
    EXPECT_EQ(p.kills, 0);
  }
};

// A game well under way: peasants out in every state, kills, a crumbling
// statue and a bolt in flight.
TEST_F(EndOfGameTest, ResetsOnlyTheStatueThePeasantsAndTheMenu) {
  EnterPlay();
  srand(5);
  for (int t = 0; t < 2500; t++) PlayFrame();
  for (int i = 0; i < numberOfPeasants; i++) peasants[i]->kills = i + 1;
  stattue->health = 0;
  for (int t = 0; t < 15; t++) PlayFrame();
  mouse_x = 200;
  mouse_b = 1;
  PlayFrame();
  PlayFrame();
  ASSERT_EQ(stattue->collapsing, 1);
  ASSERT_EQ(lightning->active, 1);
  ASSERT_LT(stattue->frameDelay, 10);

  const int progress = gameProgress, delay = enemyDelay, current = currentPeasant;
  const int shownScore = score, oldMb = mb, released = mouseReleased, still = mouseStillPressed;
  const Lightning bolt = *lightning;
  const int statueDelay = stattue->frameDelay;
  menu->quitRequested = 1;  // a quit request, once made, outlives the reset
  EndOfGame();

  EXPECT_EQ(gameState, 0);
  EXPECT_EQ(menu->screen, 2);  // the score screen, by its fixed value
  EXPECT_EQ(menu->startGame, 0);
  EXPECT_EQ(menu->quitRequested, 1);
  EXPECT_EQ(stattue->health, 100);
  EXPECT_EQ(stattue->standing, 1);
  EXPECT_EQ(stattue->frame, 0);
  EXPECT_EQ(stattue->collapsing, 0);
  EXPECT_EQ(stattue->frameDelay, statueDelay);
  for (int i = 0; i < numberOfPeasants; i++) {
    SCOPED_TRACE(i);
    ExpectPeasantAtStart(*peasants[i], i < 15 ? -32 : 801, i < 15 ? 0 : 1);
  }
  // Left for the score screen and the next game.
  EXPECT_EQ(gameProgress, progress);
  EXPECT_EQ(enemyDelay, delay);
  EXPECT_EQ(currentPeasant, current);
  EXPECT_EQ(score, shownScore);
  EXPECT_EQ(mb, oldMb);
  EXPECT_EQ(mouseReleased, released);
  EXPECT_EQ(mouseStillPressed, still);
  EXPECT_EQ(lightning->x, bolt.x);
  EXPECT_EQ(lightning->active, bolt.active);
  EXPECT_EQ(lightning->frame, bolt.frame);
  EXPECT_EQ(lightning->frameDelay, bolt.frameDelay);
  EXPECT_EQ(lightning->cooldown, bolt.cooldown);

  // The next game's status bar starts from nothing.
  mouse_b = 0;
  EnterPlay();
  PlayFrame();
  EXPECT_EQ(score, 0);
}

// A blow that lands on a game's last tick belongs to that game: the peasant
// goes home with it cleared, and the next game's statue loses nothing to it.
TEST_F(EndOfGameTest, ABlowOnTheLastTickIsNotCarriedIntoTheNextGame) {
  EnterPlay();
  enemyDelay = 500;  // nobody else goes out in either game
  BringToFirstBlow(peasants[7]);
  PlayFrame();
  ASSERT_EQ(peasants[7]->hitStatue, 1);
  ASSERT_EQ(stattue->health, 99);
  EndOfGame();
  EXPECT_EQ(peasants[7]->hitStatue, 0);

  EnterPlay();
  enemyDelay = 500;
  for (int t = 1; t <= 50; t++) {
    PlayFrame();
    ASSERT_EQ(stattue->health, 100) << "tick " << t << " of the next game";
  }
}

// The last blow starts the crumbling; play goes on for 99 more ticks, kills
// count up to the tick of the fall, and the game ends before the next tick.
TEST_F(EndOfGameTest, GameGoesOnWhileTheStatueCrumbles) {
  EnterPlay();
  Peasant *left = peasants[0], *right = peasants[15];
  left->Attack();
  right->Attack();
  for (int i = 0; i < 391; i++) {
    left->UpdatePeasant(0, -1000);
    right->UpdatePeasant(0, -1000);
  }
  stattue->health = 1;
  mouse_x = 0;

  // Tick 1 lands the last blow; a bolt started on tick 77 shows its hit
  // picture on ticks 80 and 81, first over the left striker, then the right.
  for (int t = 1; t <= 100; t++) {
    mouse_b = t >= 77 ? 1 : 0;
    if (t >= 77) mouse_x = t <= 80 ? 350 : 440;
    PlayFrame();
    ASSERT_EQ(stattue->health, 0) << "tick " << t;
    if (t < 100) ASSERT_EQ(stattue->standing, 1) << "tick " << t;
    if (t == 76) ASSERT_EQ(score, 0);
  }
  EXPECT_EQ(stattue->standing, 0);
  EXPECT_EQ(left->kills, 1);         // its shock ended on the tick of the fall
  EXPECT_EQ(right->state, Shocked);  // one tick short
  EXPECT_EQ(score, 1);

  // The fall's tick is the last: the loop runs no further tick.
  menu->quitRequested = 1;  // lets the outer loop end at its first menu frame
  const int progress = gameProgress;
  RunOuterLoopWithin(30);
  EXPECT_EQ(gameProgress, progress);
  EXPECT_EQ(score, 1);
  EXPECT_EQ(menu->screen, ScoreScreen);
  EXPECT_EQ(gameState, 0);
  for (Peasant *p : peasants) EXPECT_EQ(p->kills, 0);
}

// The loop tests Escape and the statue only before a tick: a statue one update
// from falling gets exactly that one tick.
TEST_F(EndOfGameTest, FallingStatueEndsTheGameAfterItsTick) {
  EnterPlay();
  stattue->health = 0;
  stattue->collapsing = 1;
  stattue->frame = 9;
  stattue->frameDelay = 1;
  menu->quitRequested = 1;
  RunOuterLoopWithin(30);
  EXPECT_EQ(gameProgress, 1);
  EXPECT_EQ(enemyDelay, 99);
  EXPECT_EQ(menu->screen, ScoreScreen);
  EXPECT_EQ(stattue->standing, 1);
  EXPECT_EQ(stattue->health, 100);
}

// Escape pressed during a tick is seen before the next one: nothing more moves.
TEST_F(EndOfGameTest, EscapeDuringPlayEndsTheGameBeforeTheNextTick) {
  EnterPlay();
  for (int t = 0; t < 150; t++) PlayFrame();
  mouse_b = 1;
  PlayFrame();
  ASSERT_EQ(lightning->active, 1);
  key[KEY_ESC] = 1;
  menu->quitRequested = 1;
  const int progress = gameProgress, delay = enemyDelay;
  const Lightning bolt = *lightning;
  RunOuterLoopWithin(30);
  EXPECT_EQ(gameProgress, progress);
  EXPECT_EQ(enemyDelay, delay);
  EXPECT_EQ(lightning->frame, bolt.frame);
  EXPECT_EQ(lightning->frameDelay, bolt.frameDelay);
  EXPECT_EQ(menu->screen, ScoreScreen);
  EXPECT_EQ(gameState, 0);
  for (Peasant *p : peasants) EXPECT_EQ(p->state, Idle);
}

// Two games through the real loop and the menus, the first past the ramp's wrap:
// no object is made or freed, and the shell keeps the very same objects.
TEST_F(EndOfGameTest, PlayAndTheEndOfAGameCreateNoObjects) {
  Stattue *const s = stattue;
  Lightning *const l = lightning;
  Menu *const m = menu;
  Peasant *p[numberOfPeasants];
  for (int i = 0; i < numberOfPeasants; i++) p[i] = peasants[i];

  alloc_counter::Start();
  for (int game = 0; game < 2; game++) {
    EnterPlay();
    for (int t = 0; t < (game == 0 ? 6100 : 300); t++) {
      mouse_x = 300 + t % 200;
      mouse_b = (t / 3) % 2;
      PlayFrame();
    }
    stattue->health = 0;
    stattue->collapsing = 1;
    stattue->frame = 9;
    stattue->frameDelay = 1;
    menu->quitRequested = 1;
    gameRunning = 1;
    RunOuterLoopWithin(30);
    for (int f = 0; f < 10; f++) MenuFrame();
  }
  alloc_counter::Stop();
  const long madeInPlay = alloc_counter::allocations, freedInPlay = alloc_counter::frees;

  EXPECT_EQ(madeInPlay, 0);
  EXPECT_EQ(freedInPlay, 0);
  EXPECT_EQ(stattue, s);
  EXPECT_EQ(lightning, l);
  EXPECT_EQ(menu, m);
  for (int i = 0; i < numberOfPeasants; i++) EXPECT_EQ(peasants[i], p[i]);
}

// The counter sees the objects the shell makes, so a zero above means something.
TEST_F(EndOfGameTest, AllocationCounterSeesTheShellsObjects) {
  alloc_counter::Start();
  DestroyObjects();
  CreateObjects();
  alloc_counter::Stop();
  const long made = alloc_counter::allocations, gone = alloc_counter::frees;
  EXPECT_EQ(made, 3 + numberOfPeasants);
  EXPECT_EQ(gone, 3 + numberOfPeasants);
}

}  // namespace
