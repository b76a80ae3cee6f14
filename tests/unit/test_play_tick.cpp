#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "assets.h"
#include "headless.h"
#include "play.h"
#include "shell.h"

// Stands in for the library's play_sample in this program, so a test can see
// each strike sound the play tick asks for. No sound driver runs headless. It
// allocates nothing, so it does not disturb tests that count allocations.
namespace {
struct StrikeCall {
  const SAMPLE *sample;
  int vol, pan, freq, loop;
};
struct StrikeLog {
  StrikeCall last{};
  size_t count = 0;
  size_t size() const { return count; }
  void clear() { count = 0; }
} strikeCalls;
}  // namespace

int play_sample(const SAMPLE *spl, int vol, int pan, int freq, int loop) {
  strikeCalls.last = StrikeCall{spl, vol, pan, freq, loop};
  strikeCalls.count++;
  return -1;
}

namespace {

class PlayTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGameHeadless();
    strikeCalls.clear();
  }

  // The index the next rand() % 30 gives after srand(seed); the generator is
  // left seeded as before, so the tick draws the same number.
  static int PickAfterSeed(unsigned seed) {
    srand(seed);
    int pick = rand() % numberOfPeasants;
    srand(seed);
    return pick;
  }

  static int IdleCount() {
    int n = 0;
    for (Peasant *p : peasants) n += p->state == Idle;
    return n;
  }
};

// An attempt reloads enemyDelay, the only tick on which it goes up.
TEST_F(PlayTickTest, FirstAttemptFallsOnTick100) {
  const int pick = PickAfterSeed(1);
  for (int t = 1; t <= 99; t++) {
    PlayTick();
    ASSERT_EQ(enemyDelay, 100 - t);
    ASSERT_EQ(IdleCount(), numberOfPeasants) << "tick " << t;
  }
  PlayTick();
  EXPECT_EQ(gameProgress, 100);
  EXPECT_EQ(enemyDelay, 100);
  EXPECT_EQ(currentPeasant, pick);
  EXPECT_EQ(peasants[pick]->state, Running);
  EXPECT_EQ(IdleCount(), numberOfPeasants - 1);
}

TEST_F(PlayTickTest, AttemptLoadsTheDelayOfItsBand) {
  struct Case {
    int progressAfterTick;
    int delay;
    int progressLeft;
  };
  const Case cases[] = {
      {999, 100, 999},  {1000, 80, 1000}, {1999, 80, 1999}, {2000, 60, 2000}, {2999, 60, 2999},
      {3000, 40, 3000}, {3999, 40, 3999}, {4000, 20, 4000}, {4999, 20, 4999}, {5000, 10, 5000},
      {5999, 10, 5999}, {6000, 100, 0},   {6001, 100, 0},
  };
  unsigned seed = 7;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.progressAfterTick);
    StartGameHeadless();
    const int pick = PickAfterSeed(seed++);
    gameProgress = c.progressAfterTick - 1;
    enemyDelay = 1;
    PlayTick();
    EXPECT_EQ(enemyDelay, c.delay);
    EXPECT_EQ(gameProgress, c.progressLeft);
    // The wrap does not cost the pick.
    EXPECT_EQ(currentPeasant, pick);
    EXPECT_EQ(peasants[pick]->state, Running);
  }
}

// Two whole cycles of the ramp, watched through the reloads of enemyDelay.
TEST_F(PlayTickTest, RampTimelineRepeatsEvery6000TicksWith214Attempts) {
  struct Band {
    int first, last, step;
  };
  const Band bands[] = {{100, 1000, 100}, {1080, 2040, 80}, {2100, 3000, 60},
                        {3040, 4000, 40}, {4020, 5000, 20}, {5010, 6000, 10}};
  std::vector<int> cycle;
  for (const Band &b : bands)
    for (int t = b.first; t <= b.last; t += b.step) cycle.push_back(t);
  ASSERT_EQ(cycle.size(), 214u);

  std::vector<int> expected, seen;
  for (int c = 0; c < 2; c++)
    for (int t : cycle) expected.push_back(c * 6000 + t);
  for (int t = 1; t <= 12000; t++) {
    const int before = enemyDelay;
    PlayTick();
    if (enemyDelay > before) seen.push_back(t);
    ASSERT_GE(enemyDelay, 1);
    ASSERT_EQ(gameProgress, t % 6000) << "tick " << t;
  }
  EXPECT_EQ(seen, expected);
}

TEST_F(PlayTickTest, PickOfABusyPeasantSendsNobodyAndIsNotRepeated) {
  struct Case {
    unsigned seed;
    int state;
  };
  const Case cases[] = {{3, Running}, {11, Attacking}, {29, Shocked}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.state);
    StartGameHeadless();
    srand(c.seed);
    const int pick = rand() % numberOfPeasants;
    const int secondDraw = rand();
    Peasant *busy = peasants[pick];
    busy->Attack();
    const int updates = c.state == Running ? 5 : 380;
    for (int i = 0; i < updates; i++) busy->UpdatePeasant(0, -1000);
    if (c.state == Shocked) busy->TestCollision(busy->x + 1);
    ASSERT_EQ(busy->state, c.state);
    Peasant expectedBusy = *busy;
    expectedBusy.UpdatePeasant(0, 0);

    srand(c.seed);
    gameProgress = 299;
    enemyDelay = 1;
    PlayTick();
    EXPECT_EQ(currentPeasant, pick);
    EXPECT_EQ(enemyDelay, 100);
    EXPECT_EQ(busy->state, expectedBusy.state);
    EXPECT_EQ(busy->x, expectedBusy.x);
    EXPECT_EQ(busy->frame, expectedBusy.frame);
    EXPECT_EQ(rand(), secondDraw) << "a second pick was drawn";

    // Nobody goes out until the whole delay has run.
    srand(c.seed + 1000);
    for (int t = 1; t < 100; t++) {
      PlayTick();
      for (int i = 0; i < numberOfPeasants; i++)
        if (i != pick) ASSERT_EQ(peasants[i]->state, Idle) << "peasant " << i << " tick " << t;
    }
    PlayTick();
    EXPECT_EQ(gameProgress, 400);
    EXPECT_EQ(enemyDelay, 100);
  }
}

TEST_F(PlayTickTest, EachLandedBlowCostsOnePointDownToZero) {
  struct Case {
    const char *name;
    int health;
    std::vector<int> strikers;
    int healthAfter;
    int collapsingAfter;
  };
  const Case cases[] = {
      {"one blow", 50, {15}, 49, 0},
      {"two blows on one tick", 100, {0, 29}, 98, 0},
      {"health 1 takes only one of two", 1, {3, 17}, 0, 1},
      {"none below zero", 0, {5, 20}, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StartGameHeadless();
    enemyDelay = 50;  // no spawn in this tick
    for (int i : c.strikers) BringToFirstBlow(peasants[i]);
    stattue->health = c.health;
    PlayTick();
    for (int i : c.strikers) EXPECT_EQ(peasants[i]->hitStatue, 1) << "peasant " << i;
    EXPECT_EQ(stattue->health, c.healthAfter);
    // The statue is updated after the blows of its own tick.
    EXPECT_EQ(stattue->collapsing, c.collapsingAfter);
  }
}

// The click that leaves the prologue is still down on the first play frame; a
// bolt needs a frame that samples the button up, then one that samples it down.
// Only the left button counts (bit 0 of mouse_b): the right (2) and the middle
// (4) neither make a press nor stand in the way of one.
TEST_F(PlayTickTest, BoltStartsOnlyOnAFreshPressAfterTheContinueClick) {
  struct Case {
    const char *name;
    std::vector<int> buttons;  // mouse_b at each play frame's sample
    int boltFrame;             // first play frame showing a bolt, -1 none
  };
  const Case cases[] = {
      {"held on", {1, 1, 1, 1, 1, 1, 1, 1}, -1},
      {"released, pressed", {0, 1}, 1},
      {"held, released, pressed", {1, 1, 0, 1, 1}, 3},
      {"released long, pressed", {0, 0, 0, 1}, 3},
      {"left pressed with the right held", {2, 3}, 1},
      {"left pressed with the middle held", {4, 5}, 1},
      {"left pressed with both others held", {6, 7}, 1},
      {"left held on, the right let go", {3, 1, 1}, -1},
      {"the right alone", {0, 2, 0, 2}, -1},
      {"the middle alone", {0, 4, 0, 4}, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StartGameHeadless();
    strikeCalls.clear();
    menu->screen = Prologue;
    mouse_x = 400;
    mouse_y = 208;
    mouse_b = 1;
    MenuFrame();
    ASSERT_EQ(gameState, 1);
    ASSERT_EQ(mouseStillPressed, 1);
    int boltFrame = -1;
    for (size_t f = 0; f < c.buttons.size(); f++) {
      mouse_b = c.buttons[f];
      PlayFrame();
      if (lightning->active == 1 && boltFrame < 0) boltFrame = (int)f;
    }
    EXPECT_EQ(boltFrame, c.boltFrame);
    EXPECT_EQ(strikeCalls.size(), c.boltFrame < 0 ? 0u : 1u);
  }
}

// The sound step reads the cooldown before the bolt's update lowers it.
TEST_F(PlayTickTest, PressOnTheCooldownsLastTickGivesASilentBolt) {
  struct Case {
    int pressTick;  // counted from the tick that started the first bolt
    int bolt;
    size_t sounds;
  };
  const Case cases[] = {{44, 0, 1}, {45, 1, 1}, {46, 1, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pressTick);
    StartGameHeadless();
    strikeCalls.clear();
    mouse_x = 300;
    mouse_b = 1;
    PlayTick();
    ASSERT_EQ(lightning->active, 1);
    ASSERT_EQ(strikeCalls.size(), 1u);
    mouse_b = 0;
    for (int t = 1; t < c.pressTick; t++) PlayTick();
    mouse_b = 1;
    PlayTick();
    EXPECT_EQ(lightning->active, c.bolt);
    EXPECT_EQ(strikeCalls.size(), c.sounds);
  }
}

TEST_F(PlayTickTest, StrikeSoundIsTheLoadedSampleAtItsSettings) {
  mouse_b = 1;
  PlayTick();
  ASSERT_EQ(strikeCalls.size(), 1u);
  EXPECT_EQ(strikeCalls.last.sample, strikeSample);
  EXPECT_EQ(strikeCalls.last.vol, 150);
  EXPECT_EQ(strikeCalls.last.pan, 0);
  EXPECT_EQ(strikeCalls.last.freq, 700);
  EXPECT_EQ(strikeCalls.last.loop, 0);
}

// The bolt and the peasants see the pointer as it is at each of their updates.
TEST_F(PlayTickTest, BoltFollowsThePointerOfItsTick) {
  mouse_x = 123;
  mouse_y = 45;
  mouse_b = 1;
  PlayTick();
  EXPECT_EQ(lightning->x, 123.0f);
  EXPECT_EQ(lightning->y, 45.0f);
  mouse_x = -7;
  PlayTick();
  EXPECT_EQ(lightning->x, -7.0f);
}

// Menu frames do not move the bolt: a bolt in flight or a cooldown goes on
// from where it stood at the first tick of the next game.
TEST_F(PlayTickTest, BoltAndCooldownCarryIntoTheNextGame) {
  struct Case {
    int ticksAfterStart;  // ticks of the first game after the one starting the bolt
    int active, frame, frameDelay, cooldown;  // after the next game's first tick
  };
  const Case cases[] = {
      {0, 1, 1, 2, 0},    // t0+1
      {2, 1, 2, 2, 0},    // t0+3
      {4, 0, 0, 2, 40},   // t0+5
      {20, 0, 0, 2, 24},  // t0+21
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ticksAfterStart);
    StartGameHeadless();
    mouse_x = 600;
    mouse_b = 1;
    PlayFrame();
    ASSERT_EQ(lightning->active, 1);
    mouse_b = 0;
    for (int t = 0; t < c.ticksAfterStart; t++) PlayFrame();
    const Lightning atEnd = *lightning;
    EndOfGame();
    mouse_x = 10;  // away from every button
    mouse_y = 10;
    for (int f = 0; f < 30; f++) MenuFrame();
    EXPECT_EQ(lightning->active, atEnd.active);
    EXPECT_EQ(lightning->frame, atEnd.frame);
    EXPECT_EQ(lightning->frameDelay, atEnd.frameDelay);
    EXPECT_EQ(lightning->cooldown, atEnd.cooldown);
    gameState = 1;
    PlayFrame();
    EXPECT_EQ(lightning->active, c.active);
    EXPECT_EQ(lightning->frame, c.frame);
    EXPECT_EQ(lightning->frameDelay, c.frameDelay);
    EXPECT_EQ(lightning->cooldown, c.cooldown);
  }
}

TEST_F(PlayTickTest, NextGameAfterOneEndedAt3500StaysInTheBandOf40) {
  gameProgress = 3499;
  enemyDelay = 1;
  PlayFrame();
  ASSERT_EQ(enemyDelay, 40);
  EndOfGame();
  mouse_x = 10;
  mouse_y = 10;
  for (int f = 0; f < 500; f++) MenuFrame();
  EXPECT_EQ(gameProgress, 3500);
  EXPECT_EQ(enemyDelay, 40);
  gameState = 1;
  for (int t = 1; t <= 40; t++) PlayFrame();
  EXPECT_EQ(gameProgress, 3540);
  EXPECT_EQ(enemyDelay, 40);
  // Back to 100 only by wrapping past 5999.
  for (int t = 3541; t <= 6000; t++) PlayTick();
  EXPECT_EQ(gameProgress, 0);
  EXPECT_EQ(enemyDelay, 100);
}

// score is recomputed from the kills every tick, not carried.
TEST_F(PlayTickTest, ScoreIsTheSumOfKillsAfterTheTick) {
  score = 999;
  peasants[0]->kills = 3;
  peasants[29]->kills = 4;
  PlayTick();
  EXPECT_EQ(score, 7);
  peasants[29]->kills = 0;
  PlayTick();
  EXPECT_EQ(score, 3);
}

}  // namespace
