#include "stattue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <type_traits>

namespace {

// Every field, in declaration order.
using Fields = std::array<int, 8>;

Fields Snap(const Stattue &s) {
  return {s.x, s.y, s.frameDelay, s.frame, s.lastFrame, s.health, s.standing, s.collapsing};
}

const Fields kConstructed = {352, 142, 10, 0, 9, 100, 1, 0};

TEST(StattueShape, PlainClassOfEightIntsInOrder) {
  static_assert(!std::is_polymorphic<Stattue>::value, "no virtual functions");
  static_assert(std::is_standard_layout<Stattue>::value, "no base class with fields");
  static_assert(sizeof(int) == 4 && sizeof(Stattue) == 8 * sizeof(int),
                "eight 32-bit fields, nothing else");
  static_assert(std::is_same<decltype(Stattue::health), int>::value, "plain int");
  static_assert(offsetof(Stattue, x) == 0 && offsetof(Stattue, y) == 4 &&
                    offsetof(Stattue, frameDelay) == 8 && offsetof(Stattue, frame) == 12 &&
                    offsetof(Stattue, lastFrame) == 16 && offsetof(Stattue, health) == 20 &&
                    offsetof(Stattue, standing) == 24 && offsetof(Stattue, collapsing) == 28,
                "field order");
  EXPECT_EQ(Snap(Stattue()), kConstructed);
}

// After every update, not only after whole turns of a ten-tick count that a
// standing statue must not run.
TEST(StattueStanding, NothingChangesWhileHealthIsAboveZero) {
  for (int health : {100, 37, 1}) {
    for (int frameDelay : {10, 4}) {
      SCOPED_TRACE(testing::Message() << "health " << health << ", frameDelay " << frameDelay);
      Stattue s;
      s.health = health;
      s.frameDelay = frameDelay;
      const Fields before = Snap(s);
      for (int i = 1; i <= 500; i++) {
        s.UpdateStattue();
        ASSERT_EQ(Snap(s), before) << "update " << i;
      }
    }
  }
}

// Runs a collapse from the update that first finds no health, checking that
// frame k shows from update firstAdvance + 10(k - 1) and the fall comes in
// update firstAdvance + 90.
void ExpectCollapse(Stattue &s, int firstAdvance) {
  const int fall = firstAdvance + 90;
  for (int u = 1; u < fall; u++) {
    s.UpdateStattue();
    const int frame = u < firstAdvance ? 0 : 1 + (u - firstAdvance) / 10;
    ASSERT_EQ(s.frame, frame) << "update " << u;
    ASSERT_EQ(s.standing, 1) << "update " << u;
    ASSERT_EQ(s.collapsing, 1) << "update " << u;
  }
  s.UpdateStattue();
  EXPECT_EQ(s.frame, 0) << "fall, update " << fall;
  EXPECT_EQ(s.standing, 0) << "fall, update " << fall;
  EXPECT_EQ(s.collapsing, 0) << "fall, update " << fall;
  EXPECT_EQ(s.frameDelay, 10) << "fall, update " << fall;
}

TEST(StattueCollapse, FrameKFromUpdate10KFallInUpdate100) {
  for (int health : {0, -1}) {
    SCOPED_TRACE(testing::Message() << "health " << health);
    Stattue s;
    s.health = health;
    ExpectCollapse(s, 10);
    EXPECT_EQ(s.health, health);  // the statue never writes its own health down
  }
}

TEST(StattueCollapse, GoesOnIfHealthComesBackMidway) {
  // Once begun, only ResetStattue ends a collapse.
  Stattue s;
  s.health = 0;
  for (int u = 0; u < 5; u++) s.UpdateStattue();
  s.health = 3;
  for (int u = 5; u < 100; u++) s.UpdateStattue();
  EXPECT_EQ(s.standing, 0);
}

TEST(StattueReset, EveryFieldBackAfterAFullCollapse) {
  Stattue s;
  s.health = 0;
  for (int u = 0; u < 100; u++) s.UpdateStattue();
  ASSERT_EQ(s.standing, 0);
  s.ResetStattue();
  EXPECT_EQ(Snap(s), kConstructed);
}

TEST(StattueReset, ACutShortCollapseHandsItsCountOn) {
  // Interrupted after `cutAfter` updates (frameDelay d left); the next
  // collapse shows frame 1 in update d and falls in update 90 + d.
  struct Row {
    int cutAfter;
    int d;
  } rows[] = {{1, 9}, {5, 5}, {9, 1}, {10, 10}, {23, 7}, {58, 2}, {99, 1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "cut after " << r.cutAfter << " updates");
    Stattue s;
    s.health = 0;
    for (int u = 0; u < r.cutAfter; u++) s.UpdateStattue();
    ASSERT_EQ(s.frameDelay, r.d);
    s.ResetStattue();
    Fields whole = kConstructed;
    whole[2] = r.d;
    EXPECT_EQ(Snap(s), whole);
    for (int u = 0; u < 300; u++) s.UpdateStattue();  // whole again: nothing moves
    EXPECT_EQ(Snap(s), whole);

    s.health = 0;
    ExpectCollapse(s, r.d);
  }
}

}  // namespace
