/*
 * Tests the Peasant state machine through its public fields, one update at a time: idle, running
 * in, striking in a repeating cycle, shocked by the bolt, and home again. SentOut brings a peasant
 * to a chosen update of its trip, Strike applies a hit, and Snap turns the object into an array so
 * that a test can compare the whole state at once. Expected values are absolute update numbers
 * counted from Attack, so a change to one delay or distance moves many of them together. Each test
 * builds its own peasants and shares only constants.
 */
#include "peasant.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

// Every field, in declaration order, so one comparison covers the whole object.
using Fields = std::array<int, 14>;

// The positions matter as well as the values: tests below patch single entries by index, 3 for
// state and 13 for kills. A field moved here without those indices would make them alter the wrong
// entry.
Fields Snap(const Peasant &p) {
  return {p.x,
          p.startX,
          p.y,
          p.state,
          p.direction,
          p.frameDelay,
          p.frame,
          p.lastRunFrame,
          p.lastAttackFrame,
          p.lastShockFrame,
          p.attackPause,
          p.swinging,
          p.hitStatue,
          p.kills};
}

// The two trips are mirror images of equal length: -32 + 372 = 340 and 801 - 372 = 429. That is
// why one set of update numbers serves both sides.
struct Side {
  const char *name;
  int startX;
  int direction;
  int step;   // x change per running update
  int stopX;  // where it stands to strike
};

const Side kLeft = {"left", -32, 0, +1, 340};
const Side kRight = {"right", 801, 1, -1, 429};
const Side kSides[] = {kLeft, kRight};

// Quiet updates pass both constants. Frame 0 does not shock, and -1000 lies left of the span at
// each x of a trip, the lowest being -32.
const int kNoBolt = 0;
const int kHitFrame = 2;
const int kFarAway = -1000;

// A peasant as the spawner leaves it after `updates` quiet ticks of its trip.
Peasant SentOut(const Side &s, int updates) {
  // With `updates` 0 the peasant is already Running but has not moved, since Attack changes only
  // the state.
  Peasant p(s.startX, s.direction);
  p.Attack();
  for (int i = 0; i < updates; i++) p.UpdatePeasant(kNoBolt, kFarAway);
  return p;
}

// The bolt's hit picture right over the peasant, for one update.
void Strike(Peasant &p) { p.UpdatePeasant(kHitFrame, p.x + 1); }

// The checks run at compile time, so a broken layout stops the build. Standard layout also matters
// for the offsetof checks, which the language guarantees only for such types.
TEST(PeasantShape, PlainClassOfSignedIntsInOrder) {
  static_assert(!std::is_polymorphic<Peasant>::value, "no virtual functions");
  static_assert(std::is_standard_layout<Peasant>::value, "no base class with fields");
  static_assert(sizeof(int) == sizeof(int32_t), "fields are 32-bit");
  // Size and offsets together leave no room for padding or an extra member. A new field fails here
  // first, before the 14-entry arrays can silently miss it.
  static_assert(sizeof(Peasant) == 14 * sizeof(int), "fourteen int fields, nothing else");
  static_assert(std::is_same<decltype(Peasant::kills), int>::value, "plain int");
  static_assert(
      offsetof(Peasant, x) == 0 * sizeof(int) && offsetof(Peasant, startX) == 1 * sizeof(int) &&
          offsetof(Peasant, y) == 2 * sizeof(int) && offsetof(Peasant, state) == 3 * sizeof(int) &&
          offsetof(Peasant, direction) == 4 * sizeof(int) &&
          offsetof(Peasant, frameDelay) == 5 * sizeof(int) &&
          offsetof(Peasant, frame) == 6 * sizeof(int) &&
          offsetof(Peasant, lastRunFrame) == 7 * sizeof(int) &&
          offsetof(Peasant, lastAttackFrame) == 8 * sizeof(int) &&
          offsetof(Peasant, lastShockFrame) == 9 * sizeof(int) &&
          offsetof(Peasant, attackPause) == 10 * sizeof(int) &&
          offsetof(Peasant, swinging) == 11 * sizeof(int) &&
          offsetof(Peasant, hitStatue) == 12 * sizeof(int) &&
          offsetof(Peasant, kills) == 13 * sizeof(int),
      "field order");
}

// The values a peasant's state takes, as numbers: the shared types fix them,
// and the names alone would follow any change of the declaration.
TEST(PeasantShape, StateTakesTheFixedValues) {
  Peasant shocked = SentOut(kLeft, 100);
  Strike(shocked);
  // A copy goes home, so that `shocked` itself stays in state 3 for its row in the table.
  Peasant home = shocked;
  for (int n = 0; n < 20; n++) home.UpdatePeasant(kNoBolt, kFarAway);
  const struct Row {
    const char *when;
    Peasant p;
    int state;
  } rows[] = {
      {"made", Peasant(kRight.startX, kRight.direction), 0},
      {"sent out", SentOut(kRight, 0), 1},
      {"at the statue", SentOut(kRight, 372), 2},
      {"shocked", shocked, 3},
      {"home after the shock", home, 0},
  };
  for (const Row &r : rows) EXPECT_EQ(r.p.state, r.state) << r.when;
}

TEST(PeasantShape, ConstructedValues) {
  // A list shorter than 14 would still compile, with the missing tail entries set to 0, so a
  // dropped value shifts the rest instead of causing an error.
  EXPECT_EQ(Snap(Peasant(-32, 0)), (Fields{-32, -32, 242, Idle, 0, 3, 0, 12, 2, 6, 10, 0, 0, 0}));
  EXPECT_EQ(Snap(Peasant(801, 1)), (Fields{801, 801, 242, Idle, 1, 3, 0, 12, 2, 6, 10, 0, 0, 0}));
}

// ---- The run and the stop ----

TEST(PeasantRun, FramesAndStepsUntilTheStopInUpdate372) {
  for (const Side &s : kSides) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(SentOut(s, 1).x, s.direction == 0 ? -31 : 800);
    Peasant p(s.startX, s.direction);
    p.Attack();
    // Each running picture lasts three updates and the cycle has 13: update 38 shows frame 12, and
    // update 39 gives 13 % 13 = 0. After update 371 the left peasant is at 339, one pixel short of
    // its stop.
    for (int n = 1; n <= 371; n++) {
      p.UpdatePeasant(kNoBolt, kFarAway);
      ASSERT_EQ(p.state, Running) << "update " << n;
      ASSERT_EQ(p.x, s.startX + n * s.step) << "update " << n;
      ASSERT_EQ(p.frame, (n / 3) % 13) << "update " << n;
      ASSERT_EQ(p.hitStatue, 0) << "update " << n;
    }
    // This update takes the last step and changes state together. The frame drops from 6, which is
    // (371 / 3) % 13, to 0, so the strike pictures start from their first one.
    p.UpdatePeasant(kNoBolt, kFarAway);
    // The stop update already counts the first tick of the pause.
    EXPECT_EQ(Snap(p),
              (Fields{s.stopX, s.startX, 242, Attacking, s.direction, 2, 0, 12, 2, 6, 9, 0, 0, 0}));
  }
}

// ---- Striking ----

struct AttackRow {
  int update;
  int frame, frameDelay, attackPause, swinging, hitStatue;
};

// Fields after each named update of the trip, counted from the first running one.
const AttackRow kAttackTimeline[] = {
    {372, 0, 2, 9, 0, 0},  {373, 0, 2, 8, 0, 0},  {380, 0, 2, 1, 0, 0},  {381, 0, 1, 10, 1, 0},
    {382, 1, 5, 10, 1, 0}, {386, 1, 1, 10, 1, 0}, {387, 2, 5, 10, 1, 0}, {391, 2, 1, 10, 1, 0},
    {392, 0, 5, 10, 0, 1}, {393, 0, 5, 9, 0, 0},  {401, 0, 5, 1, 0, 0},  {402, 0, 4, 10, 1, 0},
    {405, 0, 1, 10, 1, 0}, {406, 1, 5, 10, 1, 0}, {411, 2, 5, 10, 1, 0}, {415, 2, 1, 10, 1, 0},
    {416, 0, 5, 10, 0, 1}, {417, 0, 5, 9, 0, 0},  {426, 0, 4, 10, 1, 0}, {440, 0, 5, 10, 0, 1},
};

// A pause counts down from 10, and the update that ends it reloads attackPause and starts the
// swing at once, already using up a tick of frame 0. That is why frameDelay falls from 5 to 4 at
// update 402. The first swing starts with a delay of 2 left from the stop, so its frame 0 is
// shorter.
TEST(PeasantAttack, SwingTimeline) {
  for (const Side &s : kSides) {
    SCOPED_TRACE(s.name);
    Peasant p = SentOut(s, 0);
    int n = 0;
    for (const AttackRow &r : kAttackTimeline) {
      // The same peasant is carried from row to row and n never goes back, so the table must stay
      // in ascending order of update.
      while (n < r.update) {
        p.UpdatePeasant(kNoBolt, kFarAway);
        n++;
      }
      SCOPED_TRACE(testing::Message() << "update " << r.update);
      EXPECT_EQ(p.state, Attacking);
      EXPECT_EQ(p.x, s.stopX);
      EXPECT_EQ(p.frame, r.frame);
      EXPECT_EQ(p.frameDelay, r.frameDelay);
      EXPECT_EQ(p.attackPause, r.attackPause);
      EXPECT_EQ(p.swinging, r.swinging);
      EXPECT_EQ(p.hitStatue, r.hitStatue);
    }
  }
}

TEST(PeasantAttack, EachBlowIsReportedForExactlyOneUpdate) {
  for (const Side &s : kSides) {
    SCOPED_TRACE(s.name);
    Peasant p = SentOut(s, 0);
    std::vector<int> blows, expected;
    for (int n = 1; n <= 2000; n++) {
      p.UpdatePeasant(kNoBolt, kFarAway);
      if (p.hitStatue == 1) blows.push_back(n);
    }
    // One cycle is 24 updates: 10 until the swing starts, 4 more of frame 0, then 5 each of frames
    // 1 and 2. From the blow at 392 this gives 402, 406, 411 and the next blow at 416.
    for (int n = 392; n <= 2000; n += 24) expected.push_back(n);
    EXPECT_EQ(blows, expected);
    EXPECT_EQ(p.state, Attacking);
    EXPECT_EQ(p.x, s.stopX);
  }
}

// ---- The bolt ----

struct SpanRow {
  const Side *side;
  int mouseX;
  bool shocked;
};

// Parked at 340 and 429: the span is x < mouseX < x + 32 on both sides.
const SpanRow kSpan[] = {
    {&kLeft, 339, false}, {&kLeft, 340, false},  {&kLeft, 341, true},   {&kLeft, 356, true},
    {&kLeft, 371, true},  {&kLeft, 372, false},  {&kRight, 429, false}, {&kRight, 430, true},
    {&kRight, 460, true}, {&kRight, 461, false},
};

TEST(PeasantBolt, SpanIsStrictOnBothEdges) {
  for (const SpanRow &r : kSpan) {
    SCOPED_TRACE(testing::Message() << r.side->name << " mouseX " << r.mouseX);
    // After 372 updates the peasant stands still, so the x checked here is also the x the bolt is
    // tested against in the next update.
    Peasant p = SentOut(*r.side, 372);
    ASSERT_EQ(p.x, r.side->stopX);
    p.UpdatePeasant(kHitFrame, r.mouseX);
    EXPECT_EQ(p.state, r.shocked ? Shocked : Attacking);
  }
}

TEST(PeasantBolt, OnlyTheHitPictureShocks) {
  for (const Side &s : kSides) {
    for (int lightningFrame : {0, 1, 3, -1}) {
      SCOPED_TRACE(testing::Message() << s.name << " lightningFrame " << lightningFrame);
      Peasant quiet = SentOut(s, 0), covered = SentOut(s, 0);
      for (int n = 1; n <= 500; n++) {
        quiet.UpdatePeasant(kNoBolt, kFarAway);
        // The pointer is kept inside the span throughout, including after the stop, so only the
        // lightning frame can be what prevents the shock. Comparing with a quiet twin also shows
        // that a near miss leaves no trace in the counters.
        covered.UpdatePeasant(lightningFrame, covered.x + 1);
        ASSERT_EQ(Snap(covered), Snap(quiet)) << "update " << n;
      }
    }
  }
}

TEST(PeasantBolt, IdlePeasantIsNeverTested) {
  for (const Side &s : kSides) {
    SCOPED_TRACE(s.name);
    Peasant fresh(s.startX, s.direction);
    const Fields before = Snap(fresh);
    // The pointer lies inside the span of a peasant at startX, so only the Idle state can keep it
    // from being shocked.
    for (int n = 0; n < 50; n++) fresh.UpdatePeasant(kHitFrame, s.startX + 1);
    EXPECT_EQ(Snap(fresh), before);

    // And one back at its start after a shock, with a point to keep.
    Peasant back = SentOut(s, 100);
    Strike(back);
    for (int n = 0; n < 20; n++) back.UpdatePeasant(kNoBolt, kFarAway);
    ASSERT_EQ(back.state, Idle);
    const Fields home = Snap(back);
    for (int n = 0; n < 50; n++) back.UpdatePeasant(kHitFrame, s.startX + 1);
    // A second shock here would add to kills for a peasant that was never sent out.
    EXPECT_EQ(Snap(back), home);
  }
}

// ---- The shock ----

struct ShockCase {
  const char *name;
  int quietUpdates;  // trip updates before the one in which the bolt hits
};

// The hit lands in the update after the quiet ones, so 371 means update 372, the stop, and 391
// means update 392, the blow. The cases leave different frames and delays behind, and the shock
// must start the same way from each.
const ShockCase kShockCases[] = {
    {"running", 100},
    {"in the update it would stop", 371},
    {"in the pause", 375},
    {"mid-swing", 384},
    {"in the update its swing would end", 391},
    {"in the update after a blow", 392},
};

TEST(PeasantShock, FramesAndReturnHome) {
  for (const Side &s : kSides) {
    for (const ShockCase &c : kShockCases) {
      SCOPED_TRACE(testing::Message() << s.name << ", " << c.name);
      Peasant p = SentOut(s, c.quietUpdates);
      const int at = p.x;
      Strike(p);  // update 0
      // The shock loads its own delay of 3 and counts one tick in the same update, whatever was
      // left before, such as 1 after 391 updates.
      EXPECT_EQ(p.frameDelay, 2);
      for (int j = 0; j <= 19; j++) {
        if (j > 0) p.UpdatePeasant(kNoBolt, kFarAway);
        ASSERT_EQ(p.state, Shocked) << "update " << j;
        ASSERT_EQ(p.x, at) << "update " << j;
        ASSERT_EQ(p.frame, (j + 1) / 3) << "update " << j;  // frame k from update 3k - 1
        ASSERT_EQ(p.hitStatue, 0) << "update " << j;
      }
      // Seven pictures of three updates make 21, counting the hit itself as the first. Here the
      // frame would become 7, past lastShockFrame, so the peasant resets and the kill is counted
      // now, not at the hit.
      p.UpdatePeasant(kNoBolt, kFarAway);  // update 20
      Fields home = Snap(Peasant(s.startX, s.direction));
      home[13] = 1;
      EXPECT_EQ(Snap(p), home);
    }
  }
}

// The bolt is tested before the step: the peasant keeps the x it had after update 371 and does not
// move on to 340 or 429.
TEST(PeasantShock, NoStopWhenShockedInTheStoppingUpdate) {
  struct Row {
    const Side *side;
    int shockedAt;
  } rows[] = {{&kLeft, 339}, {&kRight, 430}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.side->name);
    Peasant p = SentOut(*r.side, 371);
    Strike(p);
    EXPECT_EQ(p.state, Shocked);
    EXPECT_EQ(p.x, r.shockedAt);
    EXPECT_EQ(p.attackPause, 10);  // never reached the striking block
  }
}

TEST(PeasantShock, NoBlowWhenShockedAsTheSwingEnds) {
  Peasant p = SentOut(kLeft, 391);
  // Frame 2 with one tick left means that a quiet update would land the blow now. Without these
  // two checks the test could pass for a swing that was not about to end.
  ASSERT_EQ(p.frame, 2);
  ASSERT_EQ(p.frameDelay, 1);
  Strike(p);
  EXPECT_EQ(p.state, Shocked);
  EXPECT_EQ(p.hitStatue, 0);
}

// A blow's flag normally drops in the following update. When that update is a shock, the flag must
// still drop, or the same blow would be reported twice.
TEST(PeasantShock, ShockClearsTheBlowOfTheUpdateBefore) {
  Peasant p = SentOut(kRight, 392);
  ASSERT_EQ(p.hitStatue, 1);
  Strike(p);
  EXPECT_EQ(p.hitStatue, 0);
}

TEST(PeasantShock, ShockedPeasantIsNotTestedAgain) {
  // The bolt's hit picture stays up for two ticks; keeping it up for the whole
  // shock must not restart the animation or delay the return.
  for (const Side &s : kSides) {
    SCOPED_TRACE(s.name);
    Peasant once = SentOut(s, 380), held = SentOut(s, 380);
    Strike(once);
    Strike(held);
    // Going to 25 passes the return in update 20, so the last updates also hold the bolt over a
    // peasant that is idle at its start.
    for (int j = 1; j <= 25; j++) {
      once.UpdatePeasant(kNoBolt, kFarAway);
      held.UpdatePeasant(kHitFrame, held.x + 1);
      ASSERT_EQ(Snap(held), Snap(once)) << "update " << j;
    }
  }
}

// ---- Sending out and resets ----

TEST(PeasantAttackCall, OnlyAnIdlePeasantIsSentOut) {
  Peasant idle(-32, 0);
  Fields expected = Snap(idle);
  expected[3] = Running;
  idle.Attack();
  EXPECT_EQ(Snap(idle), expected);

  struct Busy {
    const char *name;
    int quietUpdates;
    bool shocked;
  } rows[] = {{"running", 50, false},
              {"pausing", 375, false},
              {"swinging", 385, false},
              {"just struck", 392, false},
              {"shocked", 200, true}};
  for (const Side &s : kSides) {
    for (const Busy &b : rows) {
      SCOPED_TRACE(testing::Message() << s.name << ", " << b.name);
      Peasant p = SentOut(s, b.quietUpdates);
      // Without the strike, 200 updates leave the peasant running. The shocked row therefore needs
      // its own flag and cannot be reached by a count alone.
      if (b.shocked) Strike(p);
      const Fields before = Snap(p);
      p.Attack();
      EXPECT_EQ(Snap(p), before);
    }
  }
}

// Sends the peasant out, lets it run and strike, and shocks it back home.
void ShockedTrip(Peasant &p) {
  // The peasant must be Idle on entry, since Attack does nothing otherwise. It is Idle again on
  // return, with one more kill, so calls can follow each other directly.
  p.Attack();
  for (int n = 0; n < 100; n++) p.UpdatePeasant(kNoBolt, kFarAway);
  Strike(p);
  for (int n = 0; n < 20; n++) p.UpdatePeasant(kNoBolt, kFarAway);
}

TEST(PeasantReset, ResetPeasantKeepsKillsTotalResetClearsThem) {
  for (const Side &s : kSides) {
    SCOPED_TRACE(s.name);
    const Fields constructed = Snap(Peasant(s.startX, s.direction));
    Peasant p(s.startX, s.direction);
    ShockedTrip(p);
    ShockedTrip(p);
    EXPECT_EQ(p.kills, 2);

    // Mid-swing, so that every counter is away from its start value.
    p.Attack();
    for (int n = 0; n < 385; n++) p.UpdatePeasant(kNoBolt, kFarAway);
    p.ResetPeasant();
    Fields keptTally = constructed;
    keptTally[13] = 2;
    EXPECT_EQ(Snap(p), keptTally);

    // This second trip starts only because ResetPeasant left the peasant Idle. It also carries the
    // two kills into TotalReset, which has to clear them.
    p.Attack();
    for (int n = 0; n < 385; n++) p.UpdatePeasant(kNoBolt, kFarAway);
    p.TotalReset();
    EXPECT_EQ(Snap(p), constructed);
  }
}

TEST(PeasantReset, TotalResetDuringAShockAddsNoPoint) {
  Peasant p(801, 1);
  ShockedTrip(p);
  p.Attack();
  for (int n = 0; n < 50; n++) p.UpdatePeasant(kNoBolt, kFarAway);
  Strike(p);
  // Nineteen updates reach the last one of the shock; a twentieth would send the peasant home and
  // raise kills to 2 before the reset could be tested.
  for (int n = 0; n < 19; n++) p.UpdatePeasant(kNoBolt, kFarAway);
  ASSERT_EQ(p.state, Shocked);
  ASSERT_EQ(p.kills, 1);
  p.TotalReset();
  EXPECT_EQ(Snap(p), Snap(Peasant(801, 1)));
}

// One trip out and back, the fields recorded after every update.
std::vector<Fields> RecordTrip(Peasant &p, int shockUpdate) {
  std::vector<Fields> trip;
  p.Attack();
  int n = 0;
  // The peasant goes home only after a shock, so a shockUpdate that never hits would loop forever
  // without the cap of 10000. The hit is applied in place of a quiet update, which keeps entry i
  // equal to update i + 1.
  do {
    n++;
    if (n == shockUpdate)
      Strike(p);
    else
      p.UpdatePeasant(kNoBolt, kFarAway);
    trip.push_back(Snap(p));
  } while (p.state != Idle && n < 10000);
  return trip;
}

TEST(PeasantReset, SecondTripRepeatsTheFirst) {
  // Shocked in a pause (attackPause half counted) or mid-swing (swinging 1):
  // the reset has to restore whichever counter was left mid-way.
  struct Row {
    const char *name;
    int shockUpdate;
  } rows[] = {{"running", 200}, {"in a pause", 397}, {"mid-swing", 409}};
  for (const Side &s : kSides) {
    for (const Row &r : rows) {
      SCOPED_TRACE(testing::Message() << s.name << ", " << r.name);
      Peasant p(s.startX, s.direction);
      std::vector<Fields> first = RecordTrip(p, r.shockUpdate);
      std::vector<Fields> second = RecordTrip(p, r.shockUpdate);
      // The hit is update 0 of the shock and the return is update 20, so a hit in update 200 gives
      // 220 entries. Checking both sizes first keeps the loop below from reading past the end of
      // `second`.
      ASSERT_EQ(first.size(), static_cast<size_t>(r.shockUpdate + 20));
      ASSERT_EQ(second.size(), first.size());
      for (size_t i = 0; i < first.size(); i++) {
        Fields expected = first[i];
        expected[13] += 1;  // the first trip's point
        ASSERT_EQ(second[i], expected) << "update " << i + 1;
      }
    }
  }
}

}  // namespace
