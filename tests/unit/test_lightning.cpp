#include "lightning.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <random>
#include <type_traits>
#include <vector>

namespace {

// active, frame, frameDelay, cooldown
using State = std::array<int, 4>;

State Snap(const Lightning &b) { return {b.active, b.frame, b.frameDelay, b.cooldown}; }

// Drives the bolt the way a play tick does: the sound rule sees the fields
// before the update, and the press edge is kept after it.
struct Ticker {
  Lightning bolt;
  int stillPressed = 0;

  struct Result {
    int sound;
    bool started;
    int cooldownBefore;
  };

  Result Tick(int mb, float x = 400.0f, float y = 100.0f) {
    Result r;
    r.cooldownBefore = bolt.cooldown;
    const int wasActive = bolt.active;
    r.sound = StrikeSoundDue(mb, bolt, stillPressed);
    bolt.UpdateLightning(x, y, mb, stillPressed);
    stillPressed = mb;
    r.started = wasActive == 0 && bolt.active == 1;
    return r;
  }
};

TEST(LightningShape, PlainClassWithTwoFloatsThenFourInts) {
  static_assert(!std::is_polymorphic<Lightning>::value, "no virtual functions");
  static_assert(std::is_standard_layout<Lightning>::value, "no base class with fields");
  static_assert(std::is_same<decltype(Lightning::x), float>::value, "x is a float");
  static_assert(std::is_same<decltype(Lightning::y), float>::value, "y is a float");
  static_assert(std::is_same<decltype(Lightning::cooldown), int>::value, "plain int");
  static_assert(sizeof(float) == 4 && sizeof(int) == 4, "32-bit fields");
  static_assert(sizeof(Lightning) == 24, "six fields, nothing else");
  static_assert(offsetof(Lightning, x) == 0 && offsetof(Lightning, y) == 4 &&
                    offsetof(Lightning, frame) == 8 && offsetof(Lightning, active) == 12 &&
                    offsetof(Lightning, cooldown) == 16 && offsetof(Lightning, frameDelay) == 20,
                "field order");
  Lightning b;
  EXPECT_EQ(b.x, 0.0f);
  EXPECT_EQ(b.y, 0.0f);
  EXPECT_EQ(Snap(b), (State{0, 0, 2, 0}));
}

// ---- One bolt and its cooldown ----

TEST(LightningTiming, WorkedTableFromT0ToT0Plus45) {
  Ticker t;
  Ticker::Result r0 = t.Tick(1);  // t0: a single-tick click
  EXPECT_EQ(r0.sound, 1);
  EXPECT_EQ(Snap(t.bolt), (State{1, 0, 1, 0}));

  const State shown[] = {{1, 1, 2, 0}, {1, 1, 1, 0}, {1, 2, 2, 0}, {1, 2, 1, 0}, {0, 0, 2, 40}};
  for (int i = 1; i <= 5; i++) {
    Ticker::Result r = t.Tick(0);
    EXPECT_EQ(r.sound, 0) << "t0+" << i;
    EXPECT_EQ(Snap(t.bolt), shown[i - 1]) << "t0+" << i;
  }
  for (int k = 1; k <= 39; k++) {
    t.Tick(0);
    ASSERT_EQ(Snap(t.bolt), (State{0, 0, 2, 40 - k})) << "t0+" << 5 + k;
  }
  t.Tick(0);  // t0+45
  EXPECT_EQ(Snap(t.bolt), (State{0, 0, 2, 0}));
}

struct NextPress {
  const char *name;
  int pressAt;    // ticks after t0
  int holdTicks;  // how long the button stays down
  int boltAt;     // tick after t0 of the next bolt, or -1 for none
  int sound;      // whether that bolt has the strike sound
};

const NextPress kNextPress[] = {
    {"during the bolt", 2, 1, -1, 0},
    {"early in the cooldown", 10, 1, -1, 0},
    {"at t0+44", 44, 1, -1, 0},
    {"at t0+44, held past t0+45", 44, 30, -1, 0},
    {"from t0+1, held to t0+60", 1, 60, -1, 0},
    {"at t0+45: silent bolt", 45, 1, 45, 0},
    {"at t0+45, held", 45, 30, 45, 0},
    {"at t0+46", 46, 1, 46, 1},
    {"at t0+46, held", 46, 30, 46, 1},
    {"much later", 200, 1, 200, 1},
};

TEST(LightningTiming, NextFreshPressAfterABolt) {
  for (const NextPress &c : kNextPress) {
    SCOPED_TRACE(c.name);
    Ticker t;
    ASSERT_TRUE(t.Tick(1).started);  // t0
    std::vector<int> starts, sounds;
    for (int i = 1; i <= 300; i++) {
      const int mb = (i >= c.pressAt && i < c.pressAt + c.holdTicks) ? 1 : 0;
      Ticker::Result r = t.Tick(mb);
      if (r.started) starts.push_back(i);
      if (r.sound) sounds.push_back(i);
    }
    EXPECT_EQ(starts, c.boltAt < 0 ? std::vector<int>{} : std::vector<int>{c.boltAt});
    EXPECT_EQ(sounds, c.sound ? std::vector<int>{c.boltAt} : std::vector<int>{});
  }
}

TEST(LightningTiming, SilentBoltIsStillAFullBolt) {
  Ticker t;
  t.Tick(1);
  for (int i = 1; i < 45; i++) t.Tick(0);
  Ticker::Result r = t.Tick(1);  // t0+45
  EXPECT_EQ(r.cooldownBefore, 1);
  EXPECT_EQ(r.sound, 0);
  EXPECT_EQ(Snap(t.bolt), (State{1, 0, 1, 0}));
}

TEST(LightningPress, HeldButtonGivesOneBoltAndOneSound) {
  Ticker t;
  int starts = 0, sounds = 0;
  for (int i = 0; i < 500; i++) {
    Ticker::Result r = t.Tick(1);
    starts += r.started;
    sounds += r.sound;
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(sounds, 1);
  EXPECT_EQ(Snap(t.bolt), (State{0, 0, 2, 0}));
}

TEST(LightningPress, ButtonAlreadyDownOnTheFirstTickIsNoFreshPress) {
  // The click that leaves the prologue was seen by the last menu frame.
  Ticker t;
  t.stillPressed = 1;
  for (int i = 0; i < 10; i++) {
    Ticker::Result r = t.Tick(1);
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.sound, 0);
  }
}

TEST(LightningPointer, StoredOnEveryTick) {
  Ticker t;
  for (int i = 0; i < 60; i++) {
    const float x = 10.0f + 13.0f * i, y = 5.5f + 2.0f * i;
    t.Tick(i == 3 ? 1 : 0, x, y);
    ASSERT_EQ(t.bolt.x, x) << "tick " << i;
    ASSERT_EQ(t.bolt.y, y) << "tick " << i;
  }
}

TEST(LightningCooldown, NeverBelowZero) {
  Lightning b;
  for (int i = 0; i < 100; i++) {
    b.UpdateLightning(0.0f, 0.0f, 0, 0);
    ASSERT_EQ(Snap(b), (State{0, 0, 2, 0}));
  }
}

// ---- Invariants over a long run of random presses ----

TEST(LightningInvariants, HoldOverRandomPresses) {
  std::mt19937 rng(20240611u);
  std::bernoulli_distribution toggle(0.3);
  std::uniform_real_distribution<float> pos(0.0f, 800.0f);
  Ticker t;
  int mb = 0, starts = 0, silent = 0;
  for (int i = 0; i < 100000; i++) {
    if (toggle(rng)) mb = 1 - mb;
    const int fresh = mb == 1 && t.stillPressed == 0;
    const State before = Snap(t.bolt);
    Ticker::Result r = t.Tick(mb, pos(rng), pos(rng));
    const State s = Snap(t.bolt);
    SCOPED_TRACE(testing::Message() << "tick " << i);
    if (s[0] == 0) {
      ASSERT_EQ(s[1], 0);
      ASSERT_EQ(s[2], 2);
    } else {
      ASSERT_EQ(s[0], 1);
      ASSERT_EQ(s[3], 0);
    }
    ASSERT_GE(s[1], 0);
    ASSERT_LE(s[1], 2);
    ASSERT_GE(s[3], 0);
    ASSERT_LE(s[3], 40);
    // A sound always comes with a bolt; a bolt without one only on the tick
    // the cooldown runs out.
    if (r.sound) {
      ASSERT_TRUE(r.started);
    }
    if (r.started) {
      ASSERT_TRUE(fresh);
      ASSERT_EQ(before[0], 0);
      ASSERT_EQ(r.sound, r.cooldownBefore == 0 ? 1 : 0);
      if (!r.sound) {
        ASSERT_EQ(r.cooldownBefore, 1);
      }
      starts++;
      silent += !r.sound;
    } else if (fresh && before[0] == 0) {
      ASSERT_GT(r.cooldownBefore, 1);  // a ready bolt always answers a fresh press
    }
  }
  // The sequence must reach both kinds of start for the checks to mean anything.
  EXPECT_GT(starts, 500);
  EXPECT_GT(silent, 10);
}

}  // namespace
